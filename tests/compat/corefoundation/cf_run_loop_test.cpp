#include "CFRunLoop.h"

#include "CFArray.h"

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ManualClock.h"

namespace
{

struct TickLog
{
  std::vector<std::string> ticks;
  ManualClock* clock = nullptr;
  CFTimeInterval workTime = 0;  // how long each tick "takes"
};

struct NamedTimer
{
  std::string name;
  TickLog* log;
};

void RecordTick(CFRunLoopTimerRef, void* info)
{
  auto* timer = static_cast<NamedTimer*>(info);
  timer->log->ticks.push_back(timer->name);
  if (timer->log->clock)
    timer->log->clock->Advance(timer->log->workTime);
}

class RunLoopTest : public testing::Test
{
protected:
  CFRunLoopTimerRef MakeTimer(NamedTimer& named, CFAbsoluteTime first, CFTimeInterval interval)
  {
    CFRunLoopTimerContext context{0, &named, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(nullptr, first, interval, 0, 0, RecordTick, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
    return timer;
  }
  void Finish(CFRunLoopTimerRef timer)
  {
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
  CFIndex Run() { return CFCompatRunLoopRunDueTimers(CFRunLoopGetMain()); }

  ManualClock clock{1000.0};
  TickLog log;
};

TEST_F(RunLoopTest, RepeatingTimerFiresOncePerPassWhenDue)
{
  NamedTimer idle{"idle", &log};
  CFRunLoopTimerRef timer = MakeTimer(idle, 1000.0, 0.02);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Run(), 0);  // not due again yet
  clock.Advance(0.019);
  EXPECT_EQ(Run(), 0);
  clock.Advance(0.001);
  EXPECT_EQ(Run(), 1);
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(timer), 1000.04);
  Finish(timer);
}

TEST_F(RunLoopTest, MissedTicksAreSkippedNotBunched)
{
  NamedTimer idle{"idle", &log};
  CFRunLoopTimerRef timer = MakeTimer(idle, 1000.0, 0.02);
  clock.Advance(0.105);  // five ticks missed while the loop did not run
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Run(), 0);
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(timer), 1000.12);  // stays on its grid
  Finish(timer);
}

TEST_F(RunLoopTest, LongTickDelaysTheNextInsteadOfQueueing)
{
  log.clock = &clock;
  log.workTime = 0.05;  // longer than two intervals
  NamedTimer idle{"idle", &log};
  CFRunLoopTimerRef timer = MakeTimer(idle, 1000.0, 0.02);
  EXPECT_EQ(Run(), 1);
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(timer), 1000.06);
  EXPECT_EQ(Run(), 0);
  Finish(timer);
}

TEST_F(RunLoopTest, DueTimersFireEarliestFirstAndOneShotsOnce)
{
  NamedTimer late{"late", &log}, early{"early", &log}, once{"once", &log}, future{"future", &log};
  CFRunLoopTimerRef a = MakeTimer(late, 1000.0, 1.0);
  CFRunLoopTimerRef b = MakeTimer(early, 999.0, 1.0);
  CFRunLoopTimerRef c = MakeTimer(once, 999.5, 0.0);
  CFRunLoopTimerRef d = MakeTimer(future, 1000.5, 1.0);
  EXPECT_EQ(CFCompatRunLoopNextFireDate(CFRunLoopGetMain()), 999.0);
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(log.ticks, (std::vector<std::string>{"early", "once", "late"}));
  EXPECT_FALSE(CFRunLoopTimerIsValid(c));
  clock.Advance(5.0);
  log.ticks.clear();
  EXPECT_EQ(Run(), 3);
  // future is due since 1000.5; late and early both since 1001: ties keep the order of adding
  EXPECT_EQ(log.ticks, (std::vector<std::string>{"future", "late", "early"}));
  for (CFRunLoopTimerRef t : {a, b, c, d})
    Finish(t);
  EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), 0);
}

void InvalidateSelf(CFRunLoopTimerRef timer, void* info)
{
  ++*static_cast<int*>(info);
  CFRunLoopTimerInvalidate(timer);
}

TEST_F(RunLoopTest, InvalidateIsFinalIdempotentAndReleasesTheLoopsReference)
{
  const CFIndex liveBefore = CFCompatLiveObjectCount();
  NamedTimer idle{"idle", &log};
  CFRunLoopTimerRef timer = MakeTimer(idle, 1000.0, 0.02);
  EXPECT_EQ(CFGetRetainCount(timer), 2);  // ours and the run loop's
  CFRunLoopTimerInvalidate(timer);
  CFRunLoopTimerInvalidate(timer);
  EXPECT_EQ(CFGetRetainCount(timer), 1);
  EXPECT_EQ(Run(), 0);
  CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);  // too late: ignored
  EXPECT_EQ(Run(), 0);
  CFRelease(timer);
  EXPECT_EQ(CFCompatLiveObjectCount(), liveBefore);

  // A callback may invalidate its own timer; the run loop keeps it alive until the pass ends.
  int ticks = 0;
  CFRunLoopTimerContext context{0, &ticks, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef self =
      CFRunLoopTimerCreate(nullptr, 1000.0, 0.02, 0, 0, InvalidateSelf, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), self, kCFRunLoopCommonModes);
  CFRelease(self);  // only the run loop holds it now
  EXPECT_EQ(Run(), 1);
  clock.Advance(1.0);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(CFCompatLiveObjectCount(), liveBefore);
}

// A callback that runs the loop again, as a modal loop inside it would.
struct Nesting
{
  int modal = 0, others = 0;
};
void RunNestedPass(CFRunLoopTimerRef, void* info)
{
  ++static_cast<Nesting*>(info)->modal;
  CFCompatRunLoopRunDueTimers(CFRunLoopGetMain());
}
void CountOther(CFRunLoopTimerRef, void* info) { ++static_cast<Nesting*>(info)->others; }

TEST_F(RunLoopTest, ANestedPassFiresOtherDueTimersOnceAndNeverTheRunningOne)
{
  Nesting nesting;
  CFRunLoopTimerContext context{0, &nesting, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef once = CFRunLoopTimerCreate(nullptr, 998.0, 0.0, 0, 0, CountOther, &context);
  CFRunLoopTimerRef modal =
      CFRunLoopTimerCreate(nullptr, 999.0, 0.02, 0, 0, RunNestedPass, &context);
  CFRunLoopTimerRef other = CFRunLoopTimerCreate(nullptr, 1000.0, 0.02, 0, 0, CountOther, &context);
  for (CFRunLoopTimerRef t : {once, modal, other})
    CFRunLoopAddTimer(CFRunLoopGetMain(), t, kCFRunLoopCommonModes);

  // The outer pass fires the one-shot, then the modal timer, whose nested pass fires only the
  // other timer: neither the running modal timer nor the finished one-shot again.
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(nesting.modal, 1);
  EXPECT_EQ(nesting.others, 2);
  EXPECT_FALSE(CFRunLoopTimerIsValid(once));
  for (CFRunLoopTimerRef t : {once, modal, other})
    Finish(t);
}

// One timer fired on its own, as a driver with a main-loop source per timer fires them: only when
// due, never inside its own callback, the next tick on its grid, a finished one-shot out of the
// loop; the loop's timers listed for such a driver.
struct FiresItself
{
  int calls = 0;
  bool nestedFired = true;
};

void FireSelf(CFRunLoopTimerRef timer, void* info)
{
  auto* self = static_cast<FiresItself*>(info);
  ++self->calls;
  self->nestedFired = CFCompatRunLoopFireTimer(CFRunLoopGetMain(), timer);
}

TEST_F(RunLoopTest, OneTimerFiredAloneKeepsTheLoopsRules)
{
  NamedTimer a{"a", &log};
  NamedTimer once{"once", &log};
  CFRunLoopTimerRef repeating = MakeTimer(a, 1000.5, 0.1);
  CFRunLoopTimerRef oneShot = MakeTimer(once, 1000.0, 0.0);
  CFArrayRef listed = CFCompatRunLoopCopyTimers(CFRunLoopGetMain());
  EXPECT_EQ(CFArrayGetCount(listed), 2);
  CFRelease(listed);

  EXPECT_FALSE(CFCompatRunLoopFireTimer(CFRunLoopGetMain(), repeating)) << "not due yet";
  clock.Advance(0.75);  // two ticks of the repeating timer missed
  EXPECT_TRUE(CFCompatRunLoopFireTimer(CFRunLoopGetMain(), repeating));
  EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(repeating), 1000.8);
  EXPECT_TRUE(CFCompatRunLoopFireTimer(CFRunLoopGetMain(), oneShot));
  EXPECT_FALSE(CFRunLoopTimerIsValid(oneShot));
  EXPECT_FALSE(CFCompatRunLoopFireTimer(CFRunLoopGetMain(), oneShot));
  EXPECT_EQ(log.ticks, (std::vector<std::string>{"a", "once"}));
  EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), 1);

  FiresItself self;
  CFRunLoopTimerContext context{0, &self, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef reentrant =
      CFRunLoopTimerCreate(nullptr, 1000.0, 1.0, 0, 0, FireSelf, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), reentrant, kCFRunLoopCommonModes);
  EXPECT_TRUE(CFCompatRunLoopFireTimer(CFRunLoopGetMain(), reentrant));
  EXPECT_EQ(self.calls, 1);
  EXPECT_FALSE(self.nestedFired);
  for (CFRunLoopTimerRef t : {repeating, oneShot, reentrant})
    Finish(t);
}

TEST_F(RunLoopTest, RefusesTimersWithoutCallbackOrWithNonFiniteTimes)
{
  EXPECT_EQ(CFRunLoopTimerCreate(nullptr, 0, 1, 0, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(CFRunLoopTimerCreate(nullptr, 0.0 / 0.0, 1, 0, 0, RecordTick, nullptr), nullptr);
  EXPECT_EQ(CFGetTypeID(CFRunLoopGetMain()), CFRunLoopGetTypeID());
}

TEST(RunLoopClock, WallClockCountsFrom2001)
{
  const double unixNow = static_cast<double>(std::time(nullptr));
  EXPECT_NEAR(CFAbsoluteTimeGetCurrent(), unixNow - 978307200.0, 5.0);
}

}  // namespace

TEST(SteadyClock, FollowsAnInstalledClockAndRisesWithoutOne)
{
  {
    ManualClock clock(1000.0);
    EXPECT_DOUBLE_EQ(CFCompatSteadyMilliseconds(), 1000000.0);
    clock.Advance(0.1);
    EXPECT_NEAR(CFCompatSteadyMilliseconds(), 1000100.0, 1e-6);
  }
  const double first = CFCompatSteadyMilliseconds();
  EXPECT_GE(CFCompatSteadyMilliseconds(), first);
}
