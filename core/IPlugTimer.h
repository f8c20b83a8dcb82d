#pragma once
// A repeating timer that calls a function on the main thread at a fixed interval, on a run-loop
// timer of the main run loop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "CFRunLoop.h"

namespace iplug
{

class Timer
{
public:
  using ITimerFunction = std::function<void(Timer&)>;

  // [main-thread] A timer whose first tick comes on the next pass of the main run loop, then
  // every periodMs milliseconds. Null without a tick function or with a period of 0.
  static std::unique_ptr<Timer> StartNew(ITimerFunction tickHandler, uint32_t periodMs);

  // Destroying a timer cancels it first.
  virtual ~Timer() = default;

  // [any-thread] Stops the ticks; safe to call more than once. When it returns no tick runs and
  // none will (a tick running on the main thread is waited for, unless Cancel is called from it).
  virtual void Cancel() = 0;
};

class Timer_impl final : public Timer
{
public:
  // [main-thread] Adds a run-loop timer to the main run loop; IsRunning tells whether that worked.
  Timer_impl(ITimerFunction tickHandler, uint32_t periodMs);
  ~Timer_impl() override;  // [main-thread] cancels first
  void Cancel() override;  // [any-thread]

  bool IsRunning() const { return mRunLoopTimer.load() != nullptr; }  // [any-thread]

private:
  // [main-thread] Called by the run loop on every tick.
  static void OnRunLoopFire(CFRunLoopTimerRef runLoopTimer, void* info);

  std::atomic<CFRunLoopTimerRef> mRunLoopTimer{nullptr};  // null once cancelled
  ITimerFunction mTickHandler;
  uint32_t mPeriodMs;
};

}  // namespace iplug
