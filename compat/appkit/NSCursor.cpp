/*
 * Hands out one shared cursor object per shape and passes pointer requests on to the driver. Named
 * makes each cursor on first request, and set sends only its shape. classRespondsToSelector tells
 * a caller whether the driver has a private shape before the caller uses it. The display functions
 * hide, show and warp the pointer through the same driver, with one process-wide hide count
 * between them.
 */
#include "NSCursor.h"

#include <cstring>
#include <map>

#include "NSScreen.h"

using compat::ECursorShape;

namespace
{
// Hides not yet matched by a show, whichever display was named. It never drops below zero.
int gHideCount = 0;
constexpr CGDirectDisplayID kMainDisplay = 1;

// Each shape must match the one its method below passes to Named, or the answer would describe a
// different cursor from the one handed out.
constexpr struct
{
  const char* selector;
  ECursorShape shape;
} kPrivateCursors[] = {
    {"_windowResizeNorthCursor", ECursorShape::kResizeNorth},
    {"_windowResizeNorthWestSouthEastCursor", ECursorShape::kResizeNorthWestSouthEast},
    {"_windowResizeNorthEastSouthWestCursor", ECursorShape::kResizeNorthEastSouthWest},
    {"_windowResizeEastWestCursor", ECursorShape::kResizeEastWest},
    {"_windowResizeNorthSouthCursor", ECursorShape::kResizeNorthSouth},
    {"_helpCursor", ECursorShape::kHelp},
};
}  // namespace

NSCursor* NSCursor::Named(ECursorShape shape)
{
  static auto* cursors = new std::map<ECursorShape, NSCursor*>;
  // Indexing inserts a null entry for a new shape, and the reference lets the code below fill it
  // in place.
  NSCursor*& cursor = (*cursors)[shape];
  if (!cursor)
  {
    cursor = new NSCursor(shape);
    cursor->MakeImmortal();
  }
  return cursor;
}

NSCursor* NSCursor::arrowCursor() { return Named(ECursorShape::kArrow); }
NSCursor* NSCursor::IBeamCursor() { return Named(ECursorShape::kIBeam); }
NSCursor* NSCursor::crosshairCursor() { return Named(ECursorShape::kCrosshair); }
NSCursor* NSCursor::pointingHandCursor() { return Named(ECursorShape::kPointingHand); }
NSCursor* NSCursor::operationNotAllowedCursor() { return Named(ECursorShape::kNotAllowed); }
NSCursor* NSCursor::resizeUpCursor() { return Named(ECursorShape::kResizeUp); }
NSCursor* NSCursor::resizeLeftRightCursor() { return Named(ECursorShape::kResizeLeftRight); }
NSCursor* NSCursor::resizeUpDownCursor() { return Named(ECursorShape::kResizeUpDown); }
NSCursor* NSCursor::busyButClickableCursor() { return Named(ECursorShape::kBusyButClickable); }
NSCursor* NSCursor::_windowResizeNorthCursor() { return Named(ECursorShape::kResizeNorth); }
NSCursor* NSCursor::_windowResizeNorthWestSouthEastCursor()
{
  return Named(ECursorShape::kResizeNorthWestSouthEast);
}
NSCursor* NSCursor::_windowResizeNorthEastSouthWestCursor()
{
  return Named(ECursorShape::kResizeNorthEastSouthWest);
}
NSCursor* NSCursor::_windowResizeEastWestCursor() { return Named(ECursorShape::kResizeEastWest); }
NSCursor* NSCursor::_windowResizeNorthSouthCursor()
{
  return Named(ECursorShape::kResizeNorthSouth);
}
NSCursor* NSCursor::_helpCursor() { return Named(ECursorShape::kHelp); }
NSCursor* NSCursor::compatMoveCursor() { return Named(ECursorShape::kMove); }

bool NSCursor::classRespondsToSelector(SEL selector)
{
  const char* name = sel_getName(selector);
  // Only names in the table can give true; arrowCursor and the other public ones answer false
  // here.
  for (const auto& cursor : kPrivateCursors)
    if (std::strcmp(name, cursor.selector) == 0)
      return compat::Driver().HasCursor(cursor.shape);
  return false;
}

void NSCursor::set() { compat::Driver().SetCursor(mShape); }

CGDirectDisplayID CGMainDisplayID(void) { return kMainDisplay; }

CGError CGDisplayHideCursor(CGDirectDisplayID)
{
  // The driver hears only of the first hide and the last show: hide, hide, show, show counts 1, 2,
  // 1, 0 and makes two driver calls.
  if (gHideCount++ == 0)
    compat::Driver().SetCursorHidden(true);
  return kCGErrorSuccess;
}

CGError CGDisplayShowCursor(CGDirectDisplayID)
{
  if (gHideCount == 0)
    return kCGErrorSuccess;  // more shows than hides leave it shown
  if (--gHideCount == 0)
    compat::Driver().SetCursorHidden(false);
  return kCGErrorSuccess;
}

CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point)
{
  // Unlike hide and show, which ignore the display, a warp is refused for any display but the main
  // one.
  if (display != kMainDisplay)
    return kCGErrorIllegalArgument;
  compat::Driver().WarpPointer(point);
  return kCGErrorSuccess;
}

CGError CGAssociateMouseAndMouseCursorPosition(bool) { return kCGErrorSuccess; }

size_t CGDisplayPixelsHigh(CGDirectDisplayID)
{
  // Needs at least one screen. The cast drops a fraction, so 900.5 points gives 900.
  return static_cast<size_t>(NSScreen::screens().front()->frame().size.height);
}

namespace compat
{
int CursorHideCount() { return gHideCount; }
}  // namespace compat
