/*
 * Checks the idle timer on the main run loop against a clock that the test moves by hand. Nothing
 * ticks until RunMainLoop makes a pass, so each case sets the time, runs a pass and then reads its
 * counter. The live object count shows whether the underlying run loop timer was released.
 */
#include "IPlugTimer.h"

#include <gtest/gtest.h>

#include "compat/corefoundation/ManualClock.h"

namespace
{

using iplug::Timer;

CFIndex RunMainLoop() { return CFCompatRunLoopRunDueTimers(CFRunLoopGetMain()); }

TEST(IdleTimer, TicksOnTheNextPassThenEveryPeriod)
{
  ManualClock clock(500.0);
  int ticks = 0;
  std::unique_ptr<Timer> timer = Timer::StartNew([&](Timer&) { ++ticks; }, 20);
  ASSERT_TRUE(timer);
  RunMainLoop();
  EXPECT_EQ(ticks, 1);
  for (int i = 0; i < 10; ++i)
  {
    clock.Advance(0.010);
    RunMainLoop();
  }
  // The first tick came at once, then 10 steps of 10 ms cover five periods of 20 ms: 1 + 5.
  EXPECT_EQ(ticks, 6);  // 100 ms more: five periods
  clock.Advance(1.0);   // a stall: missed ticks are not made up
  RunMainLoop();
  RunMainLoop();
  EXPECT_EQ(ticks, 7);
}

TEST(IdleTimer, RefusesAMissingFunctionOrAZeroPeriod)
{
  EXPECT_EQ(Timer::StartNew(nullptr, 20), nullptr);
  EXPECT_EQ(Timer::StartNew([](Timer&) {}, 0), nullptr);
}

TEST(IdleTimer, CancelIsIdempotentAndReleasesTheRunLoopTimerOnce)
{
  ManualClock clock(500.0);
  const CFIndex liveBefore = CFCompatLiveObjectCount();
  int ticks = 0;
  std::unique_ptr<Timer> timer = Timer::StartNew([&](Timer&) { ++ticks; }, 20);
  EXPECT_EQ(CFCompatLiveObjectCount(), liveBefore + 1);
  timer->Cancel();
  // A second cancel must not release the run loop timer again, which would push the count below
  // liveBefore.
  timer->Cancel();
  EXPECT_EQ(CFCompatLiveObjectCount(), liveBefore);
  RunMainLoop();
  EXPECT_EQ(ticks, 0);
  timer.reset();  // destruction cancels again: nothing left to release
  EXPECT_EQ(CFCompatLiveObjectCount(), liveBefore);
  EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), 0);
}

TEST(IdleTimer, ATickMayCancelItsOwnTimer)
{
  ManualClock clock(500.0);
  const CFIndex liveBefore = CFCompatLiveObjectCount();
  int ticks = 0;
  std::unique_ptr<Timer> timer = Timer::StartNew(
      [&](Timer& self)
      {
        ++ticks;
        // Cancels while the timer's own callback is still running.
        self.Cancel();
      },
      20);
  RunMainLoop();
  clock.Advance(0.1);
  RunMainLoop();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(CFCompatLiveObjectCount(), liveBefore);
}

TEST(IdleTimer, DestructionStopsTheTicks)
{
  ManualClock clock(500.0);
  int ticks = 0;
  // Destroyed before any pass, so even the first tick is lost.
  Timer::StartNew([&](Timer&) { ++ticks; }, 20).reset();
  RunMainLoop();
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), 0);
}

}  // namespace
