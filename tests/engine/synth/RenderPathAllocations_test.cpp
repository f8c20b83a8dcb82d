// The render path allocates nothing: this executable's operator new counts its calls while armed,
// and so do malloc, calloc and realloc, which the link routes through the wrappers below for every
// object of this executable (the engine's and the core's static libraries among them).
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "MidiMessageQueue.h"
#include "MidiVoiceDriver.h"
#include "TestVoices.h"
#include "WDLHeapBuf.h"

namespace
{
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void Count()
{
  if (gCounting.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C"
{
  void* __real_malloc(std::size_t size);
  void* __real_calloc(std::size_t count, std::size_t size);
  void* __real_realloc(void* p, std::size_t size);

  void* __wrap_malloc(std::size_t size)
  {
    Count();
    return __real_malloc(size);
  }
  void* __wrap_calloc(std::size_t count, std::size_t size)
  {
    Count();
    return __real_calloc(count, size);
  }
  void* __wrap_realloc(void* p, std::size_t size)
  {
    Count();
    return __real_realloc(p, size);
  }
}

namespace
{
void* CountedAllocation(std::size_t size)
{
  Count();
  return __real_malloc(size ? size : 1);
}

// Out of line, so the compiler does not mistake the pairing of malloc and free for a mismatch.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size)
{
  if (void* p = CountedAllocation(size))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  return CountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return CountedAllocation(size);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace
{

using namespace iplug;

// Allocations made by fn while the counter is armed.
template <typename Fn>
long AllocationsDuring(Fn&& fn)
{
  const long before = gAllocations.load();
  gCounting = true;
  fn();
  gCounting = false;
  return gAllocations.load() - before;
}

TEST(RenderPath, CounterSeesAllocations)
{
  static int* volatile sink = nullptr;  // escapes, so the allocation cannot be elided
  EXPECT_EQ(AllocationsDuring([] { sink = new int(1); }), 1);
  delete sink;
  // A growable buffer of the core library reallocates through C, out of operator new's sight.
  WDL_TypedBuf<IMidiMsg> buffer;
  buffer.Resize(16);
  EXPECT_GE(AllocationsDuring([&] { buffer.Resize(100000); }), 1);
  EXPECT_EQ(buffer.GetSize(), 100000);
}

// A full queue refuses the message and keeps its buffer: queueing happens on the render thread.
TEST(RenderPath, AFullMidiQueueDropsWithoutAllocating)
{
  MidiMessageQueue queue(512);
  int accepted = 0;
  const long allocations = AllocationsDuring(
      [&]
      {
        for (int i = 0; i < 2000; ++i)
          accepted += queue.Add({i % 64, 0x90, 60, 100});
      });
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(accepted, 512);
  EXPECT_EQ(queue.Count(), 512);
  EXPECT_EQ(queue.Capacity(), 512);
  // What was accepted is still in offset order.
  for (int i = 1; i < queue.Count(); ++i)
    ASSERT_LE(queue.At(i - 1).mFrameOffset, queue.At(i).mFrameOffset) << i;
}

TEST(RenderPath, QueueingAndProcessingMidiAllocateNothing)
{
  for (const auto mode : {VoiceAllocator::kModePolyphonic, VoiceAllocator::kModeMonoLegato})
  {
    MidiVoiceDriver driver(mode, 32);
    synth_test::SineVoice voices[8];
    for (int i = 0; i < 8; ++i)
      driver.Allocator().RegisterVoice(&voices[i], static_cast<uint8_t>(i % 2));
    ASSERT_TRUE(driver.Allocator().SetGlideTime(0.005));
    const double detune = 0.01;  // a capture, so the function is not a plain pointer
    driver.Allocator().SetKeyToPitchFn([detune](int key) { return (key - 69) / 12. + detune; });
    ASSERT_TRUE(driver.Reset(256, 48000.));
    std::vector<double> left(256), right(256);
    double* outputs[2] = {left.data(), right.data()};

    double energy = 0.;
    int refused = 0;
    const long allocations = AllocationsDuring(
        [&]
        {
          for (int block = 0; block < 400; ++block)
          {
            const uint8_t key = static_cast<uint8_t>(40 + block % 48);
            const uint8_t channel = static_cast<uint8_t>(block % 16);
            const IMidiMsg traffic[] = {
                {block % 256, static_cast<uint8_t>(0x90 | channel), key, 100},
                {(block * 7) % 256, static_cast<uint8_t>(0x80 | channel),
                 static_cast<uint8_t>(key - 5), 0},
                {3, static_cast<uint8_t>(0xE0 | channel), 0x12, static_cast<uint8_t>(block % 128)},
                {5, static_cast<uint8_t>(0xD0 | channel), 200, 0},
                {9, static_cast<uint8_t>(0xA0 | channel), key, 255},
                {11, static_cast<uint8_t>(0xB0 | channel), 74, 64},
                {13, static_cast<uint8_t>(0xB0 | channel), 1, 90},
                {17, static_cast<uint8_t>(0xC0 | channel), 3, 0},
                {-4, 0x3C, 0x90, 0x90},
                {300, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key + 3), 80},
            };
            for (const IMidiMsg& m : traffic)
              driver.AddMidiMsgToQueue(m);
            if (block % 97 == 96)
              driver.AddMidiMsgToQueue({0, 0xB0, 123, 0});
            // A burst of more messages than a block's worth: the queue is full and says so.
            if (block % 50 == 25)
            {
              for (int i = 0; i < 700; ++i)
                refused += !driver.AddMidiMsgToQueue({i % 256, static_cast<uint8_t>(0xB0 | channel),
                                                      1, static_cast<uint8_t>(i % 128)});
            }
            std::fill(left.begin(), left.end(), 0.);
            std::fill(right.begin(), right.end(), 0.);
            driver.ProcessBlock(nullptr, outputs, 0, 2, 256);
            for (double s : left)
              energy += s * s;
          }
        });
    EXPECT_EQ(allocations, 0) << "mode " << mode;
    EXPECT_GT(refused, 0) << "mode " << mode;
    EXPECT_GT(energy, 0.) << "mode " << mode;
  }
}

}  // namespace
