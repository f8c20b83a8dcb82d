#pragma once
// AppKit's window as a host uses it to show a plug-in's view: a content view, a first responder,
// a backing scale from its screen, and the routing of events. Here a window has no title bar: its
// frame is its content rectangle, placed on the screen by the driver.
// Calls not marked otherwise are [main-thread].
//
// Event routing (sendEvent): a press goes to the deepest view under the pointer (made first
// responder when it accepts), the drags and the release of that press to the same view, moves
// (when accepted) and wheel events to the view under the pointer, keys to the first responder.
// Tracking areas hear the pointer enter and leave before each mouse event is routed.
#include <vector>

#include "CGGeometry.h"
#include "NSResponder.h"

class NSView;
class NSScreen;
class NSText;
class NSTrackingArea;

enum NSWindowStyleMask : NSUInteger
{
  NSWindowStyleMaskBorderless = 0,
  NSWindowStyleMaskTitled = 1 << 0,
  NSWindowStyleMaskClosable = 1 << 1,
};

enum NSBackingStoreType : NSUInteger
{
  NSBackingStoreBuffered = 2,
};

class NSWindow : public NSResponder
{
public:
  // [main-thread] Initialises a window made with new (one reference, owned by the caller), with
  // an empty content view of the rectangle's size. The driver learns of it at once.
  NSWindow* initWithContentRect(NSRect contentRect, NSUInteger styleMask,
                                NSBackingStoreType backing, bool defer);

  // ---- Content --------------------------------------------------------------------------------
  NSView* contentView() const { return mContentView; }  // [main-thread] borrowed
  void setContentView(NSView* view);                    // [main-thread] retained
  void setContentSize(NSSize size);                     // [main-thread]
  NSRect frame() const;                                 // [main-thread] on the screen, y up

  // ---- Showing and closing --------------------------------------------------------------------
  void makeKeyAndOrderFront(NSObject* sender);  // [main-thread]
  bool isKeyWindow() const { return mKey; }
  // [main-thread] Takes the window off the screen: its views leave it (the content view stays
  // its content view, without a window). The caller still releases the window.
  void close();

  // ---- Responders -----------------------------------------------------------------------------
  // [main-thread] The current first responder resigns (false when it refuses), the new one
  // accepts and becomes it; null makes the window itself first responder.
  bool makeFirstResponder(NSResponder* responder);
  NSResponder* firstResponder() const { return mFirstResponder; }  // [main-thread] borrowed
  // [main-thread] The window's field editor, made on first use (borrowed).
  NSText* fieldEditor(bool createWhenNeeded, NSObject* forObject);

  // ---- Screen ---------------------------------------------------------------------------------
  NSScreen* screen() const;                         // [main-thread] borrowed
  CGFloat backingScaleFactor() const;               // [main-thread]
  NSRect convertRectFromScreen(NSRect rect) const;  // [main-thread] screen -> window
  NSRect convertRectToScreen(NSRect rect) const;    // [main-thread] window -> screen
  void setAcceptsMouseMovedEvents(bool accepts) { mAcceptsMouseMoved = accepts; }

  // ---- Events ---------------------------------------------------------------------------------
  // [main-thread] Routes an event made by the driver to its view (see the top of this file).
  void sendEvent(NSEvent* event);

  // ---- Not platform calls ---------------------------------------------------------------------
  // [main-thread] Called by the driver when the window's screen or its backing scale changed,
  // or the system appearance changed: every view of the window hears of it.
  void compatBackingPropertiesChanged();
  void compatAppearanceChanged();
  // [main-thread] A view leaves the window: it stops being first responder, press target or
  // inside a tracked area.
  void compatViewLeaving(NSView* view);
  void compatTrackingAreaRemoved(NSTrackingArea* area);

  const char* className() const override { return "NSWindow"; }

protected:
  void dealloc() override;

private:
  void UpdateTrackingAreas(NSEvent* event, bool buttonHeld);
  void CollectAreasUnder(NSView* view, NSPoint windowPoint, bool buttonHeld,
                         std::vector<NSTrackingArea*>& out) const;

  NSView* mContentView = nullptr;        // retained
  NSResponder* mFirstResponder = this;   // not retained: a view in this window, or the window
  NSView* mPressedView = nullptr;        // retained from a press to its release
  std::vector<NSTrackingArea*> mInside;  // areas the pointer is in, each retained
  NSText* mFieldEditor = nullptr;        // retained
  bool mKey = false;
  bool mOpen = false;
  bool mAcceptsMouseMoved = false;
};
