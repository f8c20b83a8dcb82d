#pragma once
// AppKit's cursors and the CoreGraphics display calls that hide and move the pointer.
// The named cursors live as long as the process. The private cursors (window resizing, help)
// exist when the driver has their shapes; a caller asks respondsToSelector first.
#include "CGGeometry.h"
#include "CocoaDriver.h"
#include "NSObject.h"

class NSCursor : public NSObject
{
public:
  // [main-thread] Named cursors (borrowed).
  static NSCursor* arrowCursor();
  static NSCursor* IBeamCursor();
  static NSCursor* crosshairCursor();
  static NSCursor* pointingHandCursor();
  static NSCursor* operationNotAllowedCursor();
  static NSCursor* resizeUpCursor();
  static NSCursor* resizeLeftRightCursor();
  static NSCursor* resizeUpDownCursor();
  static NSCursor* busyButClickableCursor();
  static NSCursor* _windowResizeNorthCursor();
  static NSCursor* _windowResizeNorthWestSouthEastCursor();
  static NSCursor* _windowResizeNorthEastSouthWestCursor();
  static NSCursor* _windowResizeEastWestCursor();
  static NSCursor* _windowResizeNorthSouthCursor();
  static NSCursor* _helpCursor();
  // [main-thread] The class answers for its own (class) selectors: the private cursors above
  // when the driver has them; "helpCursorShown" and "_setHelpCursor:" never (no help mode here).
  static bool classRespondsToSelector(SEL selector);
  // [main-thread] There is no help mode here: never shown, and turning it off does nothing.
  static bool helpCursorShown() { return false; }
  static void _setHelpCursor(bool) {}
  // Not a platform call: the move cursor, which the platform builds from a system image file
  // that does not exist here.
  static NSCursor* compatMoveCursor();

  void set();  // [main-thread] makes it the current cursor
  const char* className() const override { return "NSCursor"; }

private:
  explicit NSCursor(compat::ECursorShape shape) : mShape(shape) {}
  static NSCursor* Named(compat::ECursorShape shape);
  compat::ECursorShape mShape;
};

// ---- CoreGraphics: the display and the pointer ------------------------------------------------
typedef uint32_t CGDirectDisplayID;
typedef int32_t CGError;
enum : CGError
{
  kCGErrorSuccess = 0,
  kCGErrorIllegalArgument = 1001,
};

CGDirectDisplayID CGMainDisplayID(void);  // [any-thread]
// [main-thread] Hides are counted: the pointer shows again after as many shows.
CGError CGDisplayHideCursor(CGDirectDisplayID display);
CGError CGDisplayShowCursor(CGDirectDisplayID display);
// [main-thread] Moves the pointer to a point of the display (points, origin top-left, y down)
// without making a mouse event.
CGError CGDisplayMoveCursorToPoint(CGDirectDisplayID display, CGPoint point);
// [main-thread] Accepted and ignored: warping never turns into motion here.
CGError CGAssociateMouseAndMouseCursorPosition(bool connected);
size_t CGDisplayPixelsHigh(CGDirectDisplayID display);  // [main-thread] height in points

namespace compat
{
int CursorHideCount();  // [main-thread] not a platform call: for tests and drivers
}
