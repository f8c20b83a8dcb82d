// Threads sharing the engine: MIDI from one thread (the note ring's one producer), rendering on
// another, parameters from two more. Run under ThreadSanitizer by `make tsan`.
#include <atomic>
#include <numeric>
#include <thread>

#include "SynthTestUtil.h"

namespace
{
TEST(SynthNoteQueueThreads, ConsumerSeesEveryEventOnceInOrder)
{
  static SpscRing<SynthNoteEvent, 64> ring;
  constexpr int kEvents = 100000;
  std::atomic<bool> finished{false};
  std::thread producer(
      [&]
      {
        for (int i = 0; i < kEvents; ++i)
        {
          SynthNoteEvent event;
          event.mSampleTime = i;
          while (!ring.Push(event))  // full: this test wants every event through
            std::this_thread::yield();
        }
        finished.store(true, std::memory_order_release);
      });
  int received = 0;
  for (bool done = false; !done;)
  {
    done = finished.load(std::memory_order_acquire);  // everything pushed before is visible below
    SynthNoteEvent event;
    while (ring.Pop(event))
    {
      ASSERT_EQ(event.mSampleTime, received);
      ++received;
    }
  }
  producer.join();
  EXPECT_EQ(received, kEvents);
}

TEST(SynthEngineThreads, MidiParametersAndRenderRunTogether)
{
  auto e = MakeEngine();
  SynthEngine* engine = e.get();
  std::atomic<bool> stop{false};
  std::thread midi(
      [&]
      {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
        {
          SynthEngine::QueueMidi(engine, i % 512, static_cast<uint8_t>(i % 2 ? 0x90 : 0x80),
                                 static_cast<uint8_t>(48 + i % 24), 100);
          SynthEngine::QueueMidi(engine, 0, 0xE0, static_cast<uint8_t>(i % 128), 64);
          std::this_thread::yield();
        }
      });
  auto automation = [&](int first)
  {
    for (int i = 0; !stop.load(std::memory_order_relaxed); ++i)
    {
      SynthEngine::SetParam(engine, (first + i) % kNumInstrumentParams, (i % 100) / 100.);
      SynthEngine::SetParam(engine, i % 2 ? kParamFmDivider : kParamFmMultiplier,
                            i % 16);  // FM multiplier and divider from both threads
    }
  };
  std::thread host(automation, 0);
  std::thread editor(automation, 40);
  std::vector<double> left(256), right(256);
  for (int block = 0; block < 400; ++block)
  {
    SynthEngine::SetParam(engine, kParamAmpMasterVolume,
                          (block % 10) / 10.);  // sample-accurate automation
    ASSERT_TRUE(SynthEngine::Render(engine, left.data(), right.data(), 256));
    for (int i = 0; i < 256; ++i)
      ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
    const FmRatio fm = e->LoadFmRatio();
    ASSERT_EQ(fm.mPeriod, fm.mDivider / std::gcd(fm.mMultiplier, fm.mDivider));  // never torn
  }
  stop = true;
  midi.join();
  host.join();
  editor.join();
}
}  // namespace
