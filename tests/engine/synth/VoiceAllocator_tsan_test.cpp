// Commands pushed on one thread while the render thread processes blocks.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "TestVoices.h"
#include "VoiceAllocator.h"

namespace
{

using namespace iplug;

TEST(VoiceAllocatorThreads, CommandsFromAnotherThreadArriveInOrderAndComplete)
{
  VoiceAllocator allocator;
  synth_test::RecordingVoice voices[4];
  for (auto& v : voices)
    allocator.RegisterVoice(&v, 0);

  constexpr int kNotes = 5000;
  std::atomic<bool> done{false};
  std::thread producer(
      [&]
      {
        for (int i = 0; i < kNotes; ++i)
        {
          const uint8_t key = static_cast<uint8_t>(i % 128);
          // A full queue drops: the producer waits for room instead, so that every note counts.
          while (!allocator.PushCommand({{0, 0, key, 0}, kVoiceNoteOn, 0, 1.f, i % 64}))
            std::this_thread::yield();
          while (!allocator.PushCommand({{0, 0, key, 0}, kVoiceNoteOff, 0, 0.f, i % 64}))
            std::this_thread::yield();
        }
        done = true;
      });

  int64_t time = 0;
  while (!done)
  {
    allocator.ProcessCommands(64, time);
    time += 64;
  }
  producer.join();
  allocator.ProcessCommands(64, time);

  size_t starts = 0;
  int stops = 0;
  for (const auto& v : voices)
  {
    starts += v.mStarts.size();
    stops += v.mStops;
    // Each note-off follows its own note-on, so nothing is left sounding.
    EXPECT_EQ(v.mKey, kVoiceAny);
  }
  EXPECT_EQ(starts, size_t{kNotes});
  EXPECT_EQ(stops, kNotes);
}

}  // namespace
