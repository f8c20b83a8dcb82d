#include "IPlugTimer.h"

namespace iplug
{

std::unique_ptr<Timer> Timer::StartNew(ITimerFunction tickHandler, uint32_t periodMs)
{
  if (!tickHandler || periodMs == 0)
    return nullptr;
  auto timer = std::make_unique<Timer_impl>(std::move(tickHandler), periodMs);
  if (!timer->IsRunning())
    return nullptr;
  return timer;
}

Timer_impl::Timer_impl(ITimerFunction tickHandler, uint32_t periodMs)
    : mTickHandler(std::move(tickHandler)), mPeriodMs(periodMs)
{
  // The first fire date is now, so the first tick comes on the next run-loop pass. The common
  // modes keep it firing while the host runs modal loops.
  CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef runLoopTimer =
      CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), mPeriodMs / 1000.0, 0,
                           0, OnRunLoopFire, &context);
  if (!runLoopTimer)
    return;
  mRunLoopTimer.store(runLoopTimer);
  CFRunLoopAddTimer(CFRunLoopGetMain(), runLoopTimer, kCFRunLoopCommonModes);
}

Timer_impl::~Timer_impl() { Cancel(); }

void Timer_impl::Cancel()
{
  // Exchanged first, so a second Cancel (also one from inside a tick or another thread) finds
  // nothing to release.
  CFRunLoopTimerRef runLoopTimer = mRunLoopTimer.exchange(nullptr);
  if (!runLoopTimer)
    return;
  CFRunLoopTimerInvalidate(runLoopTimer);
  CFRelease(runLoopTimer);
}

void Timer_impl::OnRunLoopFire(CFRunLoopTimerRef, void* info)
{
  auto* timer = static_cast<Timer_impl*>(info);
  timer->mTickHandler(*timer);
}

}  // namespace iplug
