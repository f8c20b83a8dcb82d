// Threads sharing the engine as a host drives it: MIDI on one thread, rendering on another,
// parameters from two more. Run under ThreadSanitizer by `make tsan`.
#include <atomic>
#include <numeric>
#include <thread>

#include "SynthTestUtil.h"

namespace
{
TEST(SynthNoteQueueThreads, ConsumerSeesEveryEventOnceInEachProducersOrder)
{
  // Host MIDI on one thread, editor MIDI on another, the render thread consuming.
  static MpscRing<SynthNoteEvent, 64> ring;
  constexpr int kEvents = 50000;
  std::atomic<int> finished{0};
  auto produce = [&](int producer)
  {
    for (int i = 0; i < kEvents; ++i)
    {
      SynthNoteEvent event;
      event.mKey = producer;
      event.mSampleTime = i;
      while (!ring.Push(event))  // full: this test wants every event through
        std::this_thread::yield();
    }
    finished.fetch_add(1, std::memory_order_release);
  };
  std::thread host(produce, 0), editor(produce, 1);
  int received[2] = {0, 0};
  int64_t last[2] = {-1, -1};
  for (bool done = false; !done;)
  {
    done =
        finished.load(std::memory_order_acquire) == 2;  // everything pushed before is visible below
    SynthNoteEvent event;
    while (ring.Pop(event))
    {
      ASSERT_TRUE(event.mKey == 0 || event.mKey == 1);
      ASSERT_GT(event.mSampleTime, last[event.mKey]);
      last[event.mKey] = event.mSampleTime;
      ++received[event.mKey];
    }
  }
  host.join();
  editor.join();
  EXPECT_EQ(received[0], kEvents);
  EXPECT_EQ(received[1], kEvents);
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
    NoteOn(engine, 40 + block % 30);            // editor MIDI, handed over in the render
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
