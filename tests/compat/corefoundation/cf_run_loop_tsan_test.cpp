// The run loop on its own thread while other threads invalidate timers; run under ThreadSanitizer.
#include "CFRunLoop.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace
{

struct SlowTick
{
  std::atomic<bool> entered{false};
  int finishedWork = 0;  // plain on purpose: the invalidating thread reads it afterwards
};

void WorkSlowly(CFRunLoopTimerRef, void* info)
{
  auto* tick = static_cast<SlowTick*>(info);
  tick->entered.store(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  tick->finishedWork = 1;
}

TEST(RunLoopThreads, InvalidateWaitsForTheRunningCallback)
{
  SlowTick tick;
  CFRunLoopTimerContext context{0, &tick, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0.02, 0, 0, WorkSlowly, &context);
  CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);

  std::thread mainLoop([] { CFCompatRunLoopRunDueTimers(CFRunLoopGetMain()); });
  while (!tick.entered.load())
    std::this_thread::yield();
  CFRunLoopTimerInvalidate(timer);
  EXPECT_EQ(tick.finishedWork, 1);  // the callback was over before Invalidate returned
  CFRelease(timer);
  mainLoop.join();
}

}  // namespace
