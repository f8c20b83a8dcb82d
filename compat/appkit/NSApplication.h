#pragma once
// What AppKit offers a plug-in inside a host that may not be a Cocoa application: loading
// AppKit, its version, the system version, and animation grouping (immediate here).
#include "MacTypes.h"
#include "NSObject.h"

// [main-thread] Makes AppKit usable: a driver is in place afterwards. Always true here.
bool NSApplicationLoad(void);

// AppKit's version number: this model stands for AppKit of macOS 10.14 (so dark mode exists).
extern const double NSAppKitVersionNumber;
constexpr double NSAppKitVersionNumber10_14 = 1671;

// [any-thread] Gestalt: the system version (selector 'sysv') as 0x10E0 for 10.14; any other
// selector answers gestaltUndefSelectorErr.
constexpr OSType gestaltSystemVersion = FourCC("sysv");
constexpr OSErr gestaltUndefSelectorErr = -5551;
OSErr Gestalt(OSType selector, SInt32* response);

// Animation groups: frame changes inside a group happen at once here, whatever the duration.
class NSAnimationContext : public NSObject
{
public:
  static void beginGrouping() {}                // [main-thread]
  static void endGrouping() {}                  // [main-thread]
  static NSAnimationContext* currentContext();  // [main-thread] borrowed
  void setDuration(double seconds) { mDuration = seconds; }
  double duration() const { return mDuration; }
  const char* className() const override { return "NSAnimationContext"; }

private:
  double mDuration = 0;
};
