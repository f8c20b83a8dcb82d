#include "CFRunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CFArray.h"
#include "CFObject.h"
#include "CFString.h"

using compat::CFObject;

namespace
{

CFTypeID RunLoopTypeID()
{
  static const CFTypeID id = compat::NewTypeID();
  return id;
}

CFTypeID TimerTypeID()
{
  static const CFTypeID id = compat::NewTypeID();
  return id;
}

// Seconds between the Unix epoch and 1 January 2001.
constexpr double kUnixToAbsoluteTime = 978307200.0;

CFAbsoluteTime WallClock(void*)
{
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count() - kUnixToAbsoluteTime;
}

std::atomic<CFCompatClock> gClock{WallClock};
std::atomic<void*> gClockContext{nullptr};
std::atomic<CFCompatRunLoopWakeUp> gWakeUp{nullptr};
std::atomic<void*> gWakeUpContext{nullptr};

}  // namespace

struct CFRunLoopTimerImpl : CFObject
{
  CFRunLoopTimerImpl(CFAbsoluteTime fireDate, CFTimeInterval interval,
                     CFRunLoopTimerCallBack callout, const CFRunLoopTimerContext& context)
      : CFObject(TimerTypeID()), mNextFire(fireDate), mInterval(interval), mCallout(callout),
        mContext(context)
  {
    if (mContext.retain)
      mContext.retain(mContext.info);
  }
  ~CFRunLoopTimerImpl() override
  {
    if (mContext.release)
      mContext.release(mContext.info);
  }

  // Guarded by the run loop's mutex once the timer is added.
  CFAbsoluteTime mNextFire;
  bool mValid = true;
  bool mAdded = false;
  bool mInCallout = false;         // its callback runs now (a nested pass skips it)
  std::thread::id mCalloutThread;  // the thread running it

  const CFTimeInterval mInterval;
  const CFRunLoopTimerCallBack mCallout;
  const CFRunLoopTimerContext mContext;
};

struct CFRunLoopImpl : CFObject
{
  CFRunLoopImpl() : CFObject(RunLoopTypeID()) { MakeImmortal(); }

  std::mutex mMutex;
  std::condition_variable mCallbackDone;
  std::vector<CFRunLoopTimerImpl*> mTimers;  // each holds one reference
};

namespace
{

CFRunLoopImpl& MainRunLoop()
{
  static CFRunLoopImpl* runLoop = new CFRunLoopImpl;  // never freed: outlives every static user
  return *runLoop;
}

CFRunLoopTimerImpl* TimerOf(CFRunLoopTimerRef timer)
{
  return compat::As<CFRunLoopTimerImpl>(timer, TimerTypeID());
}

CFRunLoopImpl* RunLoopOf(CFRunLoopRef runLoop)
{
  return compat::As<CFRunLoopImpl>(runLoop, RunLoopTypeID());
}

// The first fire date after `now` on the timer's grid, so missed ticks are skipped.
CFAbsoluteTime NextFireAfter(CFAbsoluteTime lastFire, CFTimeInterval interval, CFAbsoluteTime now)
{
  const double missed = std::floor((now - lastFire) / interval);
  return lastFire + (std::max(missed, 0.0) + 1.0) * interval;
}

// With the loop's mutex held: the timer stops for good and leaves the loop. True when the loop
// held a reference, which the caller releases once the mutex is free.
bool DetachLocked(CFRunLoopImpl& loop, CFRunLoopTimerImpl* t)
{
  t->mValid = false;
  const bool wasAdded = t->mAdded;
  t->mAdded = false;
  std::erase(loop.mTimers, t);
  return wasAdded;
}

// With the loop's mutex held (and the caller holding a reference to the timer): fires the timer
// when it is due at `now`, valid and not in its callback already (an earlier callback of this pass
// may have invalidated it, or run a nested pass that fired it). A finished one-shot timer leaves
// the loop at once, so a nested pass of a later callback skips it; the loop's reference goes to
// `finished`, for the caller to release once the mutex is free.
bool FireLocked(CFRunLoopImpl& loop, CFRunLoopTimerImpl* t, CFAbsoluteTime now,
                std::unique_lock<std::mutex>& lock, std::vector<CFRunLoopTimerImpl*>& finished)
{
  if (!t->mValid || !t->mAdded || t->mInCallout || t->mNextFire > now)
    return false;
  t->mInCallout = true;
  t->mCalloutThread = std::this_thread::get_id();
  lock.unlock();
  t->mCallout(t, t->mContext.info);
  lock.lock();
  t->mInCallout = false;
  t->mCalloutThread = {};
  loop.mCallbackDone.notify_all();
  if (!t->mValid)
    return true;
  if (t->mInterval > 0)
    t->mNextFire = NextFireAfter(t->mNextFire, t->mInterval, CFAbsoluteTimeGetCurrent());
  else if (DetachLocked(loop, t))
    finished.push_back(t);
  return true;
}

}  // namespace

const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");
const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");

CFTypeID CFRunLoopGetTypeID(void) { return RunLoopTypeID(); }

CFRunLoopRef CFRunLoopGetMain(void) { return &MainRunLoop(); }

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) { return gClock.load()(gClockContext.load()); }

double CFCompatSteadyMilliseconds(void)
{
  const CFCompatClock clock = gClock.load();
  if (clock != WallClock)
    return clock(gClockContext.load()) * 1000.0;
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(sinceStart).count();
}

void CFCompatSetClock(CFCompatClock clock, void* context)
{
  gClockContext.store(context);
  gClock.store(clock ? clock : WallClock);
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags, CFIndex,
                                       CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context)
{
  if (!callout || !std::isfinite(fireDate) || !std::isfinite(interval))
    return nullptr;
  const CFRunLoopTimerContext noContext{0, nullptr, nullptr, nullptr, nullptr};
  return new CFRunLoopTimerImpl(fireDate, interval, callout, context ? *context : noContext);
}

void CFRunLoopAddTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFStringRef)
{
  CFRunLoopImpl* loop = RunLoopOf(runLoop);
  CFRunLoopTimerImpl* t = TimerOf(timer);
  if (!loop || !t)
    return;
  {
    std::lock_guard lock(loop->mMutex);
    if (!t->mValid || t->mAdded)
      return;
    t->Retain();
    t->mAdded = true;
    loop->mTimers.push_back(t);
  }
  if (const CFCompatRunLoopWakeUp wakeUp = gWakeUp.load())
    wakeUp(gWakeUpContext.load());
}

void CFCompatSetRunLoopWakeUp(CFCompatRunLoopWakeUp wakeUp, void* context)
{
  gWakeUpContext.store(context);
  gWakeUp.store(wakeUp);
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
  CFRunLoopTimerImpl* t = TimerOf(timer);
  if (!t)
    return;
  CFRunLoopImpl& loop = MainRunLoop();
  bool wasAdded = false;
  {
    std::unique_lock lock(loop.mMutex);
    if (!t->mValid)
      return;
    wasAdded = DetachLocked(loop, t);
    // The callback itself may invalidate its timer; any other thread waits until it returned.
    if (std::this_thread::get_id() != t->mCalloutThread)
      loop.mCallbackDone.wait(lock, [&] { return !t->mInCallout; });
  }
  if (wasAdded)
    CFRelease(t);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
  CFRunLoopTimerImpl* t = TimerOf(timer);
  if (!t)
    return false;
  std::lock_guard lock(MainRunLoop().mMutex);
  return t->mValid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
  CFRunLoopTimerImpl* t = TimerOf(timer);
  if (!t)
    return 0;
  std::lock_guard lock(MainRunLoop().mMutex);
  return t->mNextFire;
}

CFIndex CFCompatRunLoopRunDueTimers(CFRunLoopRef runLoop)
{
  CFRunLoopImpl* loop = RunLoopOf(runLoop);
  if (!loop)
    return 0;
  std::unique_lock lock(loop->mMutex);
  const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
  std::vector<CFRunLoopTimerImpl*> due;
  // A timer whose callback is still running (this pass was started from inside it) is not
  // fired again: callbacks of one timer never overlap.
  for (CFRunLoopTimerImpl* t : loop->mTimers)
    if (t->mNextFire <= now && !t->mInCallout)
    {
      t->Retain();  // a callback may invalidate and release its own timer
      due.push_back(t);
    }
  std::stable_sort(due.begin(), due.end(),
                   [](auto* a, auto* b) { return a->mNextFire < b->mNextFire; });

  CFIndex fired = 0;
  std::vector<CFRunLoopTimerImpl*> finished;  // the loop's references to finished one-shot timers
  for (CFRunLoopTimerImpl* t : due)
    fired += FireLocked(*loop, t, now, lock, finished) ? 1 : 0;
  lock.unlock();
  for (CFRunLoopTimerImpl* t : finished)
    CFRelease(t);
  for (CFRunLoopTimerImpl* t : due)
    CFRelease(t);
  return fired;
}

CFAbsoluteTime CFCompatRunLoopNextFireDate(CFRunLoopRef runLoop)
{
  CFRunLoopImpl* loop = RunLoopOf(runLoop);
  if (!loop)
    return 0;
  std::lock_guard lock(loop->mMutex);
  if (loop->mTimers.empty())
    return 0;
  CFAbsoluteTime earliest = loop->mTimers.front()->mNextFire;
  for (CFRunLoopTimerImpl* t : loop->mTimers)
    earliest = std::min(earliest, t->mNextFire);
  return earliest;
}

CFIndex CFCompatRunLoopTimerCount(CFRunLoopRef runLoop)
{
  CFRunLoopImpl* loop = RunLoopOf(runLoop);
  if (!loop)
    return 0;
  std::lock_guard lock(loop->mMutex);
  return static_cast<CFIndex>(loop->mTimers.size());
}

Boolean CFCompatRunLoopFireTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer)
{
  CFRunLoopImpl* loop = RunLoopOf(runLoop);
  CFRunLoopTimerImpl* t = TimerOf(timer);
  if (!loop || !t)
    return false;
  t->Retain();  // its callback may invalidate and release it
  std::vector<CFRunLoopTimerImpl*> finished;
  std::unique_lock lock(loop->mMutex);
  const bool fired = FireLocked(*loop, t, CFAbsoluteTimeGetCurrent(), lock, finished);
  lock.unlock();
  for (CFRunLoopTimerImpl* done : finished)
    CFRelease(done);
  CFRelease(t);
  return fired;
}

CFArrayRef CFCompatRunLoopCopyTimers(CFRunLoopRef runLoop)
{
  CFRunLoopImpl* loop = RunLoopOf(runLoop);
  std::vector<const void*> timers;
  if (loop)
  {
    std::lock_guard lock(loop->mMutex);
    timers.assign(loop->mTimers.begin(), loop->mTimers.end());
    // The array retains them below; until then the loop's mutex keeps them alive.
    return CFArrayCreate(nullptr, timers.data(), static_cast<CFIndex>(timers.size()),
                         &kCFTypeArrayCallBacks);
  }
  return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
}
