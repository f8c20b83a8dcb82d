/*
 * Connects a tree of views to the driver and turns the driver's events into calls on responders.
 * The open flag decides how much reaches the driver: before initialisation and after closing, size
 * and content changes touch only the views. sendEvent hit-tests the content view, brings the
 * tracking areas up to date and then calls the handler. Handlers may re-enter the window, so the
 * routing holds references and changes its own state before calling out. Views that leave the
 * window are taken out of the responder, press and tracking state.
 */
#include "NSWindow.h"

#include <algorithm>

#include "CocoaDriver.h"
#include "NSEvent.h"
#include "NSScreen.h"
#include "NSTextField.h"
#include "NSTrackingArea.h"
#include "NSView.h"

// Only the size of contentRect is used. The window is marked open and announced to the driver
// before the content view is attached, because setContentView gives a view its window only while
// the window is open.
NSWindow* NSWindow::initWithContentRect(NSRect contentRect, NSUInteger, NSBackingStoreType, bool)
{
  mOpen = true;
  compat::Driver().WindowCreated(this);
  NSView* content =
      (new NSView)
          ->initWithFrame(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height));
  setContentView(content);
  // setContentView took its own reference, so the creation reference is dropped and the window's
  // is the one left.
  content->release();
  return this;
}

void NSWindow::setContentView(NSView* view)
{
  if (view == mContentView)
    return;
  if (mContentView)
  {
    // The old view is detached while the window still holds it, since replacing the reference
    // below may free it.
    mContentView->compatSetWindow(nullptr);
    mContentView->setNextResponder(nullptr);
  }
  compat::SetRetained(mContentView, view);
  if (!mContentView)
    return;
  mContentView->setFrameOrigin(NSMakePoint(0, 0));
  mContentView->setNextResponder(this);
  if (mOpen)
    mContentView->compatSetWindow(this);
}

void NSWindow::setContentSize(NSSize size)
{
  if (mContentView)
    mContentView->setFrameSize(size);
  if (mOpen)
    compat::Driver().WindowResized(this);
}

NSRect NSWindow::frame() const
{
  // Without a driver window the content view's frame stands in, whose origin setContentView put at
  // 0,0; with no content view either, the result is an empty rectangle.
  if (!mOpen)
    return mContentView ? mContentView->frame() : NSRect{};
  return compat::Driver().WindowContentRect(const_cast<NSWindow*>(this));
}

void NSWindow::makeKeyAndOrderFront(NSObject*)
{
  if (!mOpen)
    return;
  mKey = true;
  NSScreen::compatSetKeyWindow(this);
  compat::Driver().WindowShown(this);
}

void NSWindow::close()
{
  if (!mOpen)
    return;
  // The views leave first, while the driver still knows the window, because a departing first
  // responder makes compatViewLeaving call the driver.
  if (mContentView)
    mContentView->compatSetWindow(nullptr);
  mOpen = false;
  mKey = false;
  NSScreen::compatForgetWindow(this);
  compat::Driver().WindowClosed(this);
}

bool NSWindow::makeFirstResponder(NSResponder* responder)
{
  if (!responder)
    responder = this;
  if (responder == mFirstResponder)
    return true;
  // The window is never asked to resign, so leaving it as first responder cannot be refused.
  if (mFirstResponder != this && !mFirstResponder->resignFirstResponder())
    return false;
  // A resigning field ends its editing, and whoever hears of that may already have made the
  // same choice: it is not asked to become first responder twice.
  if (mFirstResponder == responder)
    return true;
  if (responder != this &&
      (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()))
  {
    // The old responder has already resigned and cannot simply be put back, so after a refusal the
    // window takes over. Going from field A to a view B that declines returns false and leaves
    // neither of them first responder.
    mFirstResponder = this;
    compat::Driver().FirstResponderChanged(this, this);
    return false;
  }
  mFirstResponder = responder;
  compat::Driver().FirstResponderChanged(this, responder);
  return true;
}

NSText* NSWindow::fieldEditor(bool createWhenNeeded, NSObject*)
{
  if (!mFieldEditor && createWhenNeeded)
    mFieldEditor = static_cast<NSText*>((new NSText)->initWithFrame(NSRect{}));
  return mFieldEditor;
}

NSScreen* NSWindow::screen() const
{
  const std::vector<NSScreen*>& screens = NSScreen::screens();
  if (!mOpen)
    return screens.front();
  const int index = compat::Driver().WindowScreen(const_cast<NSWindow*>(this));
  // An index outside the list falls back to the first screen: with two screens, -1 and 2 both give
  // screen 0. The list must not be empty.
  return index >= 0 && index < static_cast<int>(screens.size()) ? screens[index] : screens.front();
}

CGFloat NSWindow::backingScaleFactor() const { return screen()->backingScaleFactor(); }

NSRect NSWindow::convertRectFromScreen(NSRect rect) const
{
  // Only the origin moves. With the content at 100,50 on the screen, a rectangle at 130,70 becomes
  // 30,20 in the window.
  const NSRect content = frame();
  rect.origin.x -= content.origin.x;
  rect.origin.y -= content.origin.y;
  return rect;
}

NSRect NSWindow::convertRectToScreen(NSRect rect) const
{
  const NSRect content = frame();
  rect.origin.x += content.origin.x;
  rect.origin.y += content.origin.y;
  return rect;
}

void NSWindow::sendEvent(NSEvent* event)
{
  if (!event || !mContentView || !mOpen)
    return;
  retain();  // a handler may close and release the window
  const NSPoint point = event->locationInWindow();
  // Held for the routing: a handler heard first (a tracking area's owner) may remove the view.
  NSView* hit = compat::Retain(mContentView->hitTest(point));
  switch (event->type())
  {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeRightMouseDown:
      UpdateTrackingAreas(event, false);
      if (hit)
      {
        // The press target is recorded before any handler runs, so a view that leaves the window
        // during its own mouseDown can be cleared from it by compatViewLeaving.
        compat::SetRetained(mPressedView, hit);
        if (hit->acceptsFirstResponder())
          makeFirstResponder(hit);
        if (event->type() == NSEventTypeLeftMouseDown)
          hit->mouseDown(event);
        else
          hit->rightMouseDown(event);
      }
      break;
    case NSEventTypeLeftMouseDragged:
    case NSEventTypeRightMouseDragged:
      UpdateTrackingAreas(event, true);
      // The press target gets the drag even when the pointer is outside it; without one, the view
      // under the pointer does.
      if (NSView* target = mPressedView ? mPressedView : hit)
      {
        if (event->type() == NSEventTypeLeftMouseDragged)
          target->mouseDragged(event);
        else
          target->rightMouseDragged(event);
      }
      break;
    case NSEventTypeLeftMouseUp:
    case NSEventTypeRightMouseUp:
    {
      NSView* target = mPressedView ? compat::Retain(mPressedView) : compat::Retain(hit);
      // The press ends before the handler is called, and the separate reference keeps the target
      // alive through mouseUp.
      compat::SetRetained(mPressedView, static_cast<NSView*>(nullptr));
      if (target)
      {
        if (event->type() == NSEventTypeLeftMouseUp)
          target->mouseUp(event);
        else
          target->rightMouseUp(event);
        target->release();
      }
      // With the button up, areas that kept their state during the drag catch up, so the exits and
      // entries held back are sent after mouseUp.
      UpdateTrackingAreas(event, false);
      break;
    }
    case NSEventTypeMouseMoved:
      UpdateTrackingAreas(event, false);
      if (hit && mAcceptsMouseMoved)
        hit->mouseMoved(event);
      break;
    case NSEventTypeScrollWheel:
      if (hit)
        hit->scrollWheel(event);
      break;
    case NSEventTypeKeyDown:
      mFirstResponder->keyDown(event);
      break;
    case NSEventTypeKeyUp:
      mFirstResponder->keyUp(event);
      break;
    case NSEventTypeMouseEntered:
    case NSEventTypeMouseExited:
      break;  // made here from the mouse events, not taken from drivers
  }
  if (hit)
    hit->release();
  release();
}

// Walks the whole subtree, a view's own areas before those of its subviews. Each area is judged by
// its rectangle alone, so overlapping views can both be tracked. With the button held, an area
// without the drag option that was entered before the drag stays listed even if the pointer is now
// far outside it.
void NSWindow::CollectAreasUnder(NSView* view, NSPoint windowPoint, bool buttonHeld,
                                 std::vector<NSTrackingArea*>& out) const
{
  const NSPoint local = view->convertPointFromView(windowPoint, nullptr);
  for (NSTrackingArea* area : view->trackingAreas())
  {
    const bool tracked = area->options() & NSTrackingMouseEnteredAndExited;
    const bool active = !buttonHeld || (area->options() & NSTrackingEnabledDuringMouseDrag);
    const bool wasInside = std::find(mInside.begin(), mInside.end(), area) != mInside.end();
    // While a button is held an area without the drag option keeps its state.
    if (tracked && (active ? NSPointInRect(local, area->rect()) : wasInside))
      out.push_back(area);
  }
  for (NSView* subview : view->subviews())
    CollectAreasUnder(subview, windowPoint, buttonHeld, out);
}

void NSWindow::UpdateTrackingAreas(NSEvent* event, bool buttonHeld)
{
  std::vector<NSTrackingArea*> now;
  CollectAreasUnder(mContentView, event->locationInWindow(), buttonHeld, now);
  auto makeEvent = [&](NSEventType type, NSTrackingArea* area)
  {
    compat::EventRecord record;
    record.type = type;
    record.locationInWindow = event->locationInWindow();
    record.modifierFlags = event->modifierFlags();
    record.timestamp = event->timestamp();
    record.window = this;
    record.trackingArea = area;
    return NSEvent::compatEventWith(record);
  };
  // Exits first, then entries; owners may add or remove areas while they hear of it.
  for (NSTrackingArea* area : std::vector<NSTrackingArea*>(mInside))
    if (std::find(now.begin(), now.end(), area) == now.end())
    {
      // Taken off the list before the owner hears, so removing the area from within mouseExited
      // does not find it and release it a second time. The list's reference is kept until the call
      // returns.
      std::erase(mInside, area);
      if (area->owner())
        area->owner()->mouseExited(makeEvent(NSEventTypeMouseExited, area));
      area->release();
    }
  for (NSTrackingArea* area : now)
    if (std::find(mInside.begin(), mInside.end(), area) == mInside.end())
    {
      mInside.push_back(compat::Retain(area));
      if (area->owner())
        area->owner()->mouseEntered(makeEvent(NSEventTypeMouseEntered, area));
    }
}

void NSWindow::compatBackingPropertiesChanged()
{
  if (mContentView && mOpen)
    mContentView->compatBackingPropertiesChanged();
}

void NSWindow::compatAppearanceChanged()
{
  if (mContentView && mOpen)
    mContentView->compatAppearanceChanged();
}

void NSWindow::compatViewLeaving(NSView* view)
{
  if (mFirstResponder == view)
  {
    // The answer is ignored: a view that is leaving cannot refuse to resign.
    mFirstResponder->resignFirstResponder();
    mFirstResponder = this;
    compat::Driver().FirstResponderChanged(this, this);
  }
  if (mPressedView == view)
    compat::SetRetained(mPressedView, static_cast<NSView*>(nullptr));
  for (NSTrackingArea* area : view->trackingAreas())
    compatTrackingAreaRemoved(area);
}

// Drops the window's reference without sending mouseExited; an area the pointer is not in is left
// alone.
void NSWindow::compatTrackingAreaRemoved(NSTrackingArea* area)
{
  const auto it = std::find(mInside.begin(), mInside.end(), area);
  if (it == mInside.end())
    return;
  mInside.erase(it);
  area->release();
}

void NSWindow::dealloc()
{
  // Closing comes first, while the content view still exists to be detached; it does nothing if
  // the window was closed earlier.
  close();
  for (NSTrackingArea* area : mInside)
    area->release();
  mInside.clear();
  compat::SetRetained(mPressedView, static_cast<NSView*>(nullptr));
  // Someone else may still hold the content view, so its link back to this window is cut.
  if (mContentView)
    mContentView->setNextResponder(nullptr);
  compat::SetRetained(mContentView, static_cast<NSView*>(nullptr));
  compat::SetRetained(mFieldEditor, static_cast<NSText*>(nullptr));
  NSResponder::dealloc();
}
