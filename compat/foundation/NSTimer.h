#pragma once
// Foundation's timer and run loop over the CoreFoundation run loop (CFRunLoop.h): a timer fires
// on the main run loop, each firing inside an autorelease pool, and performs its selector on its
// target with the timer as argument. A timer retains its target until it is invalidated (a
// repeating timer's owner therefore invalidates it before it can go away); a one-shot timer
// invalidates itself after firing. Modes are accepted and ignored: every timer fires in all.
#include <string>

#include "CFRunLoop.h"
#include "NSObject.h"

typedef double NSTimeInterval;

class NSTimer : public NSObject
{
public:
  // [any-thread] A new autoreleased timer, first due `interval` seconds from now; not yet
  // scheduled (add it to a run loop).
  static NSTimer* timerWithTimeInterval(NSTimeInterval interval, NSObject* target, SEL selector,
                                        NSObject* userInfo, bool repeats);
  // [main-thread] The same, scheduled on the current run loop.
  static NSTimer* scheduledTimerWithTimeInterval(NSTimeInterval interval, NSObject* target,
                                                 SEL selector, NSObject* userInfo, bool repeats);

  // [main-thread] Stops it for good and releases the target; safe to repeat.
  void invalidate();
  bool isValid() const;                             // [any-thread]
  NSObject* userInfo() const { return mUserInfo; }  // borrowed
  void fire();                                      // [main-thread] once, now, off schedule

  const char* className() const override { return "NSTimer"; }

protected:
  void dealloc() override;

private:
  NSTimer(NSTimeInterval interval, NSObject* target, SEL selector, NSObject* userInfo,
          bool repeats);
  static void Fired(CFRunLoopTimerRef timer, void* info);

  friend class NSRunLoop;
  CFRunLoopTimerRef mTimer;  // owned
  NSTimeInterval mInterval;
  NSObject* mTarget;  // retained until invalidated
  SEL mSelector;
  NSObject* mUserInfo;  // retained
  bool mRepeats;
  bool mScheduled = false;  // the run loop holds a reference to this timer while scheduled
};

extern const std::string NSRunLoopCommonModes;
extern const std::string NSDefaultRunLoopMode;

class NSRunLoop : public NSObject
{
public:
  static NSRunLoop* currentRunLoop();  // [any-thread] the main run loop: there is only one
  static NSRunLoop* mainRunLoop();     // [any-thread]
  // [any-thread] Schedules the timer (retained until it is invalidated).
  void addTimer(NSTimer* timer, const std::string& mode);
  const char* className() const override { return "NSRunLoop"; }
};
