#pragma once
// The CoreFoundation run loop and its timers, as far as the plug-in uses them: the main run loop,
// absolute time, repeating timers, invalidation.
//
// Where this differs from the platform: there is one run loop, the main one, and it holds only
// timers (no sources, observers or per-mode lists: a timer added in any mode fires in all). It
// runs when the host calls CFCompatRunLoopRunDueTimers on its main thread, between render calls;
// tests step it the same way after moving an injected clock (CFCompatSetClock). Each pass fires a
// due timer once; ticks missed while the loop did not run, or while a tick ran long, are skipped,
// never bunched. A pass run from inside a callback (a nested run, as a modal loop would make)
// fires the other due timers but never the one whose callback is running, so a timer's
// callbacks never overlap. Invalidating a timer from another thread while its callback runs
// waits for that callback to return, so its owner may free what the callback uses as soon as
// the call returns.
#include "CFBase.h"

typedef double CFTimeInterval;
typedef double CFAbsoluteTime;  // seconds since 1 January 2001, 00:00:00 UTC

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

struct CFRunLoopTimerContext
{
  CFIndex version;                                   // 0
  void* info;                                        // handed to the callback
  const void* (*retain)(const void* info);           // optional: called once at creation
  void (*release)(const void* info);                 // optional: called when the timer is freed
  CFStringRef (*copyDescription)(const void* info);  // optional, unused here
};

CF_EXTERN_C_BEGIN

extern const CFStringRef kCFRunLoopCommonModes;
extern const CFStringRef kCFRunLoopDefaultMode;

CFTypeID CFRunLoopGetTypeID(void);  // [any-thread]

// [any-thread] The main run loop (borrowed; it lives as long as the process).
CFRunLoopRef CFRunLoopGetMain(void);

// [any-thread] The current time from the installed clock (the wall clock unless a test set one).
CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);

// [any-thread] A timer first due at fireDate, then every interval seconds (an interval of 0 or
// below fires once). Flags and order are ignored. NULL without a callback. The caller owns it.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                       CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);

// [any-thread] The run loop keeps a reference until the timer is invalidated. Adding an
// invalidated timer or one already added does nothing.
void CFRunLoopAddTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFStringRef mode);

// [any-thread] Stops the timer for good and drops the run loop's reference; safe to repeat.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);                 // [any-thread]
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);  // [any-thread]

// Not platform calls.

// [main-thread] Fires every timer of the run loop that is due now, once each, earliest first;
// returns how many fired.
CFIndex CFCompatRunLoopRunDueTimers(CFRunLoopRef runLoop);

// [any-thread] The earliest next fire date among the run loop's timers, or 0 when it has none;
// a host sleeps until then.
CFAbsoluteTime CFCompatRunLoopNextFireDate(CFRunLoopRef runLoop);

// [main-thread] Fires one timer of the run loop when it is due now, still in the loop and not in
// its callback already, then schedules its next tick as a pass does; true when it fired. For a
// driver that gives every timer a source of its own in another main loop.
Boolean CFCompatRunLoopFireTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer);

// [any-thread] The timers the run loop holds, in an array that retains them (owned by the caller).
CFArrayRef CFCompatRunLoopCopyTimers(CFRunLoopRef runLoop);

// [any-thread] Number of timers the run loop holds.
CFIndex CFCompatRunLoopTimerCount(CFRunLoopRef runLoop);

// [main-thread] Replaces the clock behind CFAbsoluteTimeGetCurrent; NULL restores the wall clock.
// The clock and its context are switched one after the other, so call it only while no other
// thread reads the time (a test installs its clock before it starts threads).
typedef CFAbsoluteTime (*CFCompatClock)(void* context);
void CFCompatSetClock(CFCompatClock clock, void* context);

// [main-thread] Sets the function told, on whatever thread adds it, that a timer was added to a
// run loop: whoever sleeps until CFCompatRunLoopNextFireDate wakes to look again. NULL: none.
typedef void (*CFCompatRunLoopWakeUp)(void* context);
void CFCompatSetRunLoopWakeUp(CFCompatRunLoopWakeUp wakeUp, void* context);

// [any-thread] The steady clock of frame times and animations, in milliseconds from an arbitrary
// start: the monotonic system clock, or the injected clock while one is installed, so a test or a
// scripted editor that steps the run loop's time steps animations by the same amount.
double CFCompatSteadyMilliseconds(void);

CF_EXTERN_C_END
