/*
 * Answers AppKit's load, version and animation calls: loading asks for the driver so that one
 * exists afterwards, and a single immortal context, made on first use, serves every caller.
 */
#include "NSApplication.h"

#include "CocoaDriver.h"

const double NSAppKitVersionNumber = NSAppKitVersionNumber10_14;

bool NSApplicationLoad(void)
{
  compat::Driver();
  return true;
}

OSErr Gestalt(OSType selector, SInt32* response)
{
  if (selector != gestaltSystemVersion || !response)
    return gestaltUndefSelectorErr;
  *response = 0x10E0;
  return 0;
}

NSAnimationContext* NSAnimationContext::currentContext()
{
  static NSAnimationContext* const context = []
  {
    auto* c = new NSAnimationContext;
    c->MakeImmortal();
    return c;
  }();
  return context;
}
