/*
 * Wraps a CoreFoundation timer in a reference-counted object that performs a selector on its
 * target. A timer is created, then added to the one run loop, which takes a reference to it;
 * CoreFoundation calls Fired, which goes through fire to the target. invalidate undoes both holds,
 * the timer's on its target and the run loop's on the timer, and fire calls it itself for a
 * one-shot timer.
 */
#include "NSTimer.h"

const std::string NSRunLoopCommonModes = "kCFRunLoopCommonModes";
const std::string NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";

// CoreFoundation takes an interval of 0 as one-shot, so for a repeating timer 0 and less are
// raised to 0.0001 seconds.
NSTimer::NSTimer(NSTimeInterval interval, NSObject* target, SEL selector, NSObject* userInfo,
                 bool repeats)
    : mInterval(interval > 0 ? interval : 0.0001), mTarget(compat::Retain(target)),
      mSelector(selector), mUserInfo(compat::Retain(userInfo)), mRepeats(repeats)
{
  // The context has no retain callback, so the CoreFoundation timer holds a bare pointer to this
  // object; the reference taken in addTimer keeps it alive while scheduled.
  CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
  mTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + mInterval,
                                repeats ? mInterval : 0, 0, 0, &NSTimer::Fired, &context);
}

NSTimer* NSTimer::timerWithTimeInterval(NSTimeInterval interval, NSObject* target, SEL selector,
                                        NSObject* userInfo, bool repeats)
{
  return compat::Autorelease(new NSTimer(interval, target, selector, userInfo, repeats));
}

NSTimer* NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, NSObject* target,
                                                 SEL selector, NSObject* userInfo, bool repeats)
{
  NSTimer* timer = timerWithTimeInterval(interval, target, selector, userInfo, repeats);
  NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
  return timer;
}

void NSTimer::Fired(CFRunLoopTimerRef, void* info)
{
  NSAutoreleasePool pool;
  static_cast<NSTimer*>(info)->fire();
}

void NSTimer::fire()
{
  if (!mTarget)
    return;
  // The action may invalidate this timer, which releases it and its target: both stay until
  // the action returned.
  retain();
  NSObject* target = compat::Retain(mTarget);
  target->performSelector(mSelector, this);
  if (!mRepeats)
    invalidate();
  target->release();
  release();
}

void NSTimer::invalidate()
{
  CFRunLoopTimerInvalidate(mTimer);
  // The member is cleared before the release, so that a call coming back here from the target's
  // release finds no target to release twice.
  NSObject* target = mTarget;
  mTarget = nullptr;
  if (target)
    target->release();
  if (mScheduled)
  {
    mScheduled = false;
    release();  // the run loop's reference: this may free the timer
  }
}

bool NSTimer::isValid() const { return CFRunLoopTimerIsValid(mTimer); }

void NSTimer::dealloc()
{
  // Invalidated before it is released, because the run loop may hold its own reference and would
  // otherwise fire with a pointer to a freed object.
  CFRunLoopTimerInvalidate(mTimer);
  CFRelease(mTimer);
  compat::SetRetained(mTarget, static_cast<NSObject*>(nullptr));
  compat::SetRetained(mUserInfo, static_cast<NSObject*>(nullptr));
  NSObject::dealloc();
}

NSRunLoop* NSRunLoop::currentRunLoop() { return mainRunLoop(); }

NSRunLoop* NSRunLoop::mainRunLoop()
{
  static NSRunLoop* const loop = []
  {
    auto* l = new NSRunLoop;
    l->MakeImmortal();
    return l;
  }();
  return loop;
}

void NSRunLoop::addTimer(NSTimer* timer, const std::string&)
{
  // A timer added twice is retained once, matching the single release in invalidate; an
  // invalidated timer cannot be scheduled again.
  if (!timer || timer->mScheduled || !timer->isValid())
    return;
  timer->mScheduled = true;
  timer->retain();
  CFRunLoopAddTimer(CFRunLoopGetMain(), timer->mTimer, kCFRunLoopCommonModes);
}
