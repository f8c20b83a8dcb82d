/*
 * Stresses reference counting and event listeners from several threads at once. In the first test
 * four threads retain and release the same objects, and the counts are checked after they are
 * joined. In the second, one thread creates and disposes listeners while the main thread posts
 * events to a listener that stays registered throughout.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AudioToolbox.h"
#include "CoreFoundation.h"

namespace
{

// Objects made on one thread are retained and released on others, as across a plug-in boundary.
TEST(CFThreads, RetainAndReleaseFromManyThreadsFreeExactlyOnce)
{
  const CFIndex baseline = CFCompatLiveObjectCount();
  std::vector<CFTypeRef> objects;
  for (int i = 0; i < 16; ++i)
  {
    objects.push_back(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("object %d"), i));
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
  {
    // The vector itself is not changed while the threads run, so they can share it without a lock;
    // only the reference counts are contended.
    threads.emplace_back(
        [&objects]
        {
          for (int round = 0; round < 2000; ++round)
          {
            // Each thread walks the same sequence (round 17 takes object 1), which makes them meet
            // on the same objects.
            CFTypeRef object = objects[static_cast<size_t>(round) % objects.size()];
            CFRetain(object);
            CFRelease(object);
          }
        });
  }
  for (auto& thread : threads)
    thread.join();
  for (CFTypeRef object : objects)
  {
    EXPECT_EQ(CFGetRetainCount(object), 1);
    CFRelease(object);
  }
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

// Atomic because the callback may run while another thread is also delivering or reading.
std::atomic<int> gHeard{0};
void Count(void*, void*, const AudioUnitEvent*, UInt64, AudioUnitParameterValue) { ++gHeard; }

// Hosts post gestures from the main thread while other listeners come and go.
TEST(CFThreads, EventsPostedWhileListenersComeAndGo)
{
  AudioUnitEvent gesture{};
  gesture.mEventType = kAudioUnitEvent_BeginParameterChangeGesture;
  gesture.mArgument.mParameter = {nullptr, 3, kAudioUnitScope_Global, 0};
  AUEventListenerRef steady = nullptr;
  ASSERT_EQ(AUEventListenerCreate(Count, nullptr, nullptr, nullptr, 0, 0, &steady), noErr);
  AUEventListenerAddEventType(steady, nullptr, &gesture);

  std::atomic<bool> done{false};
  std::thread churn(
      [&]
      {
        while (!done)
        {
          AUEventListenerRef passing = nullptr;
          AUEventListenerCreate(Count, nullptr, nullptr, nullptr, 0, 0, &passing);
          AUEventListenerAddEventType(passing, nullptr, &gesture);
          AUListenerDispose(passing);
        }
      });
  for (int i = 0; i < 2000; ++i)
    AUEventListenerNotify(nullptr, nullptr, &gesture);
  // Must come before the join, since the other thread loops until it sees this flag.
  done = true;
  churn.join();
  // The steady listener accounts for 2000 calls; passing listeners may add more, so only a lower
  // bound holds.
  EXPECT_GE(gHeard.load(), 2000);
  AUListenerDispose(steady);
}

}  // namespace
