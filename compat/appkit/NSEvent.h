#pragma once
// AppKit's input event: type, position in window points (origin bottom-left, y up), modifier
// flags, click count, Mac virtual key code and characters (UTF-16), wheel delta, subtype.
// Events are made by a driver (compat::EventRecord) and handed to NSWindow::sendEvent.
// Calls not marked otherwise are [main-thread].
#include <string>

#include "CGGeometry.h"
#include "NSObject.h"

class NSWindow;
class NSTrackingArea;

enum NSEventType : NSUInteger
{
  NSEventTypeLeftMouseDown = 1,
  NSEventTypeLeftMouseUp = 2,
  NSEventTypeRightMouseDown = 3,
  NSEventTypeRightMouseUp = 4,
  NSEventTypeMouseMoved = 5,
  NSEventTypeLeftMouseDragged = 6,
  NSEventTypeRightMouseDragged = 7,
  NSEventTypeMouseEntered = 8,
  NSEventTypeMouseExited = 9,
  NSEventTypeKeyDown = 10,
  NSEventTypeKeyUp = 11,
  NSEventTypeScrollWheel = 22,
};

enum NSEventModifierFlags : NSUInteger
{
  NSEventModifierFlagShift = 1UL << 17,
  NSEventModifierFlagControl = 1UL << 18,
  NSEventModifierFlagOption = 1UL << 19,
  NSEventModifierFlagCommand = 1UL << 20,
};

enum NSEventSubtype : short
{
  NSEventSubtypeMouseEvent = 0,
  NSEventSubtypeTabletPoint = 1,
};

namespace compat
{
// What a driver fills in to make an event.
struct EventRecord
{
  NSEventType type = NSEventTypeMouseMoved;
  NSPoint locationInWindow{0, 0};  // window-content points, y up
  NSUInteger modifierFlags = 0;
  NSInteger clickCount = 0;  // presses: 1, 2, 3...; 0 for other events
  unsigned short keyCode = 0;
  std::u16string characters;
  std::u16string charactersIgnoringModifiers;
  CGFloat deltaY = 0;  // wheel: positive is up (away from the user)
  NSEventSubtype subtype = NSEventSubtypeMouseEvent;
  double timestamp = 0;                    // seconds
  NSWindow* window = nullptr;              // borrowed
  NSTrackingArea* trackingArea = nullptr;  // enter and exit events; borrowed
};
}  // namespace compat

class NSEvent : public NSObject
{
public:
  // [main-thread] A new autoreleased event.
  static NSEvent* compatEventWith(const compat::EventRecord& record);

  // [main-thread] The pointer's position on the screen (points, origin at the bottom-left of the
  // primary screen, y up), from the driver.
  static NSPoint mouseLocation();

  // [main-thread] Plain accessors.
  NSEventType type() const { return mRecord.type; }
  NSPoint locationInWindow() const { return mRecord.locationInWindow; }
  NSUInteger modifierFlags() const { return mRecord.modifierFlags; }
  NSInteger clickCount() const { return mRecord.clickCount; }
  unsigned short keyCode() const { return mRecord.keyCode; }
  const std::u16string& characters() const { return mRecord.characters; }
  const std::u16string& charactersIgnoringModifiers() const
  {
    return mRecord.charactersIgnoringModifiers;
  }
  CGFloat deltaY() const { return mRecord.deltaY; }
  NSEventSubtype subtype() const { return mRecord.subtype; }
  double timestamp() const { return mRecord.timestamp; }
  NSWindow* window() const { return mRecord.window; }
  NSTrackingArea* trackingArea() const { return mRecord.trackingArea; }

  const char* className() const override { return "NSEvent"; }

private:
  explicit NSEvent(const compat::EventRecord& record) : mRecord(record) {}
  compat::EventRecord mRecord;
};
