#pragma once
// AppKit's view: a rectangle in its superview, a tree of retained subviews, an optional layer,
// tracking areas, tooltip rectangles, dragged types and the coordinate conversions between views
// and the window. A view reaches the driver only while it is in a window.
// Calls not marked otherwise are [main-thread].
//
// Coordinates: a view's frame is in its superview's coordinates; a view's own coordinates have
// their origin at the bottom-left, y up, unless isFlipped says top-left, y down. The window's
// coordinates (nil in the conversions) are its content's, bottom-left, y up.
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "NSResponder.h"

class NSWindow;
class NSView;
class CALayer;
class NSTrackingArea;
class NSAppearance;
class NSPasteboard;

typedef NSInteger NSToolTipTag;

// The owner of a tooltip rectangle: asked for the text when the window system wants to show it.
class NSViewToolTipOwner
{
public:
  // [main-thread] The tooltip text ("" for none) for the rectangle `tag` at `point` of `view`.
  virtual std::string viewStringForToolTip(NSView* view, NSToolTipTag tag, NSPoint point,
                                           void* userData) = 0;

protected:
  ~NSViewToolTipOwner() = default;
};

enum NSDragOperation : NSUInteger
{
  NSDragOperationNone = 0,
  NSDragOperationCopy = 1,
  NSDragOperationGeneric = 4,
};

// What a drop carries: its pasteboard and where it is, in window coordinates.
class NSDraggingInfo
{
public:
  virtual NSPasteboard* draggingPasteboard() = 0;  // [main-thread] borrowed
  virtual NSPoint draggingLocation() = 0;          // [main-thread]

protected:
  ~NSDraggingInfo() = default;
};

enum NSViewLayerContentsRedrawPolicy : NSInteger
{
  NSViewLayerContentsRedrawNever = 0,
  NSViewLayerContentsRedrawOnSetNeedsDisplay = 1,
  NSViewLayerContentsRedrawDuringViewResize = 2,
};

class NSView : public NSResponder
{
public:
  // ---- Creation -------------------------------------------------------------------------------
  // [main-thread] Initialises a view made with new (one reference, owned by the caller).
  virtual NSView* initWithFrame(NSRect frame);

  // ---- Geometry -------------------------------------------------------------------------------
  NSRect frame() const { return mFrame; }  // [main-thread]
  NSRect bounds() const;                   // [main-thread] origin 0, the frame's size
  // [main-thread] Posts NSViewFrameDidChangeNotification when the frame changes.
  void setFrame(NSRect frame);
  void setFrameSize(NSSize size);
  void setFrameOrigin(NSPoint origin);
  virtual bool isFlipped() const { return false; }  // [main-thread]
  virtual bool isOpaque() const { return false; }   // [main-thread]
  // [main-thread] A point of `view` (nil: the window) in this view's coordinates, and back.
  NSPoint convertPointFromView(NSPoint point, const NSView* view) const;
  NSPoint convertPointToView(NSPoint point, const NSView* view) const;
  // [main-thread] The deepest visible subview (or this view) containing a point given in the
  // superview's coordinates; null when outside.
  NSView* hitTest(NSPoint pointInSuperview);

  // ---- Tree -----------------------------------------------------------------------------------
  // [main-thread] Retains the subview (taking it from its old superview first).
  void addSubview(NSView* view);
  // [main-thread] Leaves the superview, which releases the view: it may be freed by this call,
  // so a caller that still needs it retains it first.
  virtual void removeFromSuperview();
  NSView* superview() const { return mSuperview; }                    // [main-thread] borrowed
  const std::vector<NSView*>& subviews() const { return mSubviews; }  // [main-thread]
  NSWindow* window() const { return mWindow; }                        // [main-thread] borrowed

  // ---- Notifications from AppKit (override) ---------------------------------------------------
  virtual void viewDidMoveToWindow() {}               // [main-thread] window set or cleared
  virtual void viewDidChangeBackingProperties() {}    // [main-thread] backing scale changed
  virtual void viewDidChangeEffectiveAppearance() {}  // [main-thread]
  virtual void updateTrackingAreas() {}               // [main-thread] frame or window changed
  virtual bool acceptsFirstMouse(NSEvent*) { return false; }  // [main-thread]

  // ---- Layer ----------------------------------------------------------------------------------
  // A view that wants a layer and has none gets a plain CALayer at once (makeBackingLayer).
  void setWantsLayer(bool wants);
  virtual CALayer* makeBackingLayer();       // a new layer, owned by the caller
  void setLayer(CALayer* layer);             // [main-thread] retained; the layer learns its view
  CALayer* layer() const { return mLayer; }  // [main-thread] borrowed
  // [main-thread] Accepted and ignored: a layer here is redrawn only when its view asks.
  void setLayerContentsRedrawPolicy(NSViewLayerContentsRedrawPolicy) {}

  // ---- Tracking areas, tooltips, drops, appearance --------------------------------------------
  void addTrackingArea(NSTrackingArea* area);     // [main-thread] retained
  void removeTrackingArea(NSTrackingArea* area);  // [main-thread] released
  const std::vector<NSTrackingArea*>& trackingAreas() const { return mTrackingAreas; }
  // [main-thread] Rectangle in this view's coordinates; the owner is not retained.
  NSToolTipTag addToolTipRect(NSRect rect, NSViewToolTipOwner* owner, void* userData);
  void removeAllToolTips();                                             // [main-thread]
  void registerForDraggedTypes(const std::vector<std::string>& types);  // [main-thread]
  const std::vector<std::string>& registeredDraggedTypes() const { return mDraggedTypes; }
  // [main-thread] NSDraggingDestination: a drop enters the view, a drop is released on it.
  virtual NSDragOperation draggingEntered(NSDraggingInfo*) { return NSDragOperationNone; }
  virtual bool performDragOperation(NSDraggingInfo*) { return false; }
  NSAppearance* effectiveAppearance() const;  // [main-thread] borrowed

  // ---- Not platform calls ---------------------------------------------------------------------
  struct ToolTipRect
  {
    NSToolTipTag tag;
    NSRect rect;
    NSViewToolTipOwner* owner;
    void* userData;
  };
  const std::vector<ToolTipRect>& compatToolTipRects() const { return mToolTips; }
  // [main-thread] The tooltip text at a point of this view, asked of the owner ("" for none).
  std::string compatToolTipAt(NSPoint point);
  // [main-thread] Called by the window for each view of its tree.
  void compatSetWindow(NSWindow* window);
  void compatBackingPropertiesChanged();
  void compatAppearanceChanged();

  const char* className() const override { return "NSView"; }

protected:
  void dealloc() override;

private:
  // A point of this view in the superview's coordinates, and back.
  NSPoint ToSuperview(NSPoint point) const;
  NSPoint FromSuperview(NSPoint point) const;
  bool SuperviewIsFlipped() const;

  NSRect mFrame{};
  NSView* mSuperview = nullptr;    // not retained: it retains this view
  NSWindow* mWindow = nullptr;     // not retained
  std::vector<NSView*> mSubviews;  // each retained
  bool mWantsLayer = false;
  CALayer* mLayer = nullptr;                    // retained
  std::vector<NSTrackingArea*> mTrackingAreas;  // each retained
  std::vector<ToolTipRect> mToolTips;
  NSToolTipTag mNextToolTipTag = 1;
  std::vector<std::string> mDraggedTypes;
};
