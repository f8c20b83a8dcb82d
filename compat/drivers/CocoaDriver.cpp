#include "CocoaDriver.h"

#include <algorithm>
#include <atomic>

#include "CFRunLoop.h"
#include "HeadlessDriver.h"

namespace compat
{
namespace
{
std::atomic<CocoaDriver*> gDriver{nullptr};  // borrowed from whoever installed it

CocoaDriver& DefaultDriver()
{
  // A plug-in in a host that chose no driver still works: headless, on the wall clock (so
  // nothing else's sense of time changes), keeping no records.
  static HeadlessDriver* const driver = new HeadlessDriver(HeadlessDriver::EMode::kFallback);
  return *driver;
}
// A timer added on any thread wakes the driver's loop, which may be asleep until the old date.
void WakeDriver(void*) { Driver().Wake(); }
const bool gWakesDriver = (CFCompatSetRunLoopWakeUp(&WakeDriver, nullptr), true);

}  // namespace

CocoaDriver& Driver()
{
  CocoaDriver* driver = gDriver.load();
  return driver ? *driver : DefaultDriver();
}

void InstallCocoaDriver(CocoaDriver* driver) { gDriver.store(driver); }

double HeldBackingScale(double reported)
{
  if (!(reported > 0))  // not a number too
    return 1.0;
  return std::min(reported, kMaxBackingScale);
}

const char* CursorShapeName(ECursorShape shape)
{
  switch (shape)
  {
    case ECursorShape::kArrow:
      return "default";
    case ECursorShape::kIBeam:
      return "text";
    case ECursorShape::kBusyButClickable:
      return "progress";
    case ECursorShape::kCrosshair:
      return "crosshair";
    case ECursorShape::kResizeUp:
      return "n-resize";
    case ECursorShape::kResizeLeftRight:
      return "ew-resize";
    case ECursorShape::kResizeUpDown:
      return "ns-resize";
    case ECursorShape::kResizeNorth:
      return "n-resize";
    case ECursorShape::kResizeNorthWestSouthEast:
      return "nwse-resize";
    case ECursorShape::kResizeNorthEastSouthWest:
      return "nesw-resize";
    case ECursorShape::kResizeEastWest:
      return "ew-resize";
    case ECursorShape::kResizeNorthSouth:
      return "ns-resize";
    case ECursorShape::kMove:
      return "move";
    case ECursorShape::kNotAllowed:
      return "not-allowed";
    case ECursorShape::kPointingHand:
      return "pointer";
    case ECursorShape::kHelp:
      return "help";
  }
  return "default";
}

}  // namespace compat
