// The wall-clock loop of the fallback driver wakes for work handed to it from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "CFRunLoop.h"
#include "HeadlessDriver.h"

namespace
{

struct StopWhenFired
{
  compat::HeadlessDriver* driver;
  std::atomic<int> fired{0};
};

void Fire(CFRunLoopTimerRef, void* info)
{
  auto* state = static_cast<StopWhenFired*>(info);
  ++state->fired;
  state->driver->Stop();
}

TEST(FallbackDriverLoop, ATimerAddedFromAnotherThreadWakesTheLoopWhichStopsFromIt)
{
  compat::HeadlessDriver driver(compat::HeadlessDriver::EMode::kFallback);
  compat::InstallCocoaDriver(&driver);
  StopWhenFired state{&driver};
  CFRunLoopTimerContext context{0, &state, nullptr, nullptr, nullptr};
  // Due at once, but only added once the loop sleeps with nothing to do: without the wake-up the
  // loop would sleep for an hour and the test would time out.
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0, &Fire, &context);
  std::thread other(
      [&]
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);  // wakes the loop
      });
  driver.Run();
  other.join();
  compat::InstallCocoaDriver(nullptr);
  EXPECT_EQ(state.fired.load(), 1);
  CFRunLoopTimerInvalidate(timer);
  CFRelease(timer);
}

TEST(FallbackDriverLoop, StopFromAnotherThreadEndsRun)
{
  compat::HeadlessDriver driver(compat::HeadlessDriver::EMode::kFallback);
  std::thread other(
      [&]
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        driver.Stop();
      });
  driver.Run();
  other.join();
  SUCCEED();
}

}  // namespace
