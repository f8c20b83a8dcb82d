#pragma once
// A clock that tests move by hand, installed behind CFAbsoluteTimeGetCurrent for a test's lifetime.
#include <atomic>

#include "CFRunLoop.h"

class ManualClock
{
public:
  explicit ManualClock(CFAbsoluteTime start) : mNow(start) { CFCompatSetClock(&Read, this); }
  ~ManualClock() { CFCompatSetClock(nullptr, nullptr); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Set(CFAbsoluteTime now) { mNow.store(now); }
  void Advance(CFTimeInterval by) { mNow.store(mNow.load() + by); }
  CFAbsoluteTime Now() const { return mNow.load(); }

private:
  static CFAbsoluteTime Read(void* self) { return static_cast<ManualClock*>(self)->Now(); }
  std::atomic<CFAbsoluteTime> mNow;
};
