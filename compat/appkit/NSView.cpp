/*
 * Keeps the view tree and, for a view in a window, reports its changes to the driver. A superview
 * owns one reference to each subview, while the links up to superview, window and next responder
 * are plain pointers that have to be cleared when a view leaves or its superview dies. Adding and
 * removing go through compatSetWindow, which carries the window down the subtree; points are
 * converted by climbing to the top of the tree and back down.
 */
#include "NSView.h"

#include <algorithm>

#include "CocoaDriver.h"
#include "NSNotificationCenter.h"
#include "NSScreen.h"
#include "NSTrackingArea.h"
#include "NSWindow.h"
#include "QuartzCore.h"

NSTrackingArea* NSTrackingArea::initWithRect(NSRect rect, NSUInteger options, NSResponder* owner,
                                             void* userInfo)
{
  mRect = rect;
  mOptions = options;
  mOwner = owner;
  mUserInfo = userInfo;
  return this;
}

NSView* NSView::initWithFrame(NSRect frame)
{
  mFrame = frame;
  return this;
}

NSRect NSView::bounds() const { return NSMakeRect(0, 0, mFrame.size.width, mFrame.size.height); }

void NSView::setFrame(NSRect frame)
{
  // An equal frame posts nothing, so an observer that sets the same frame again does not loop.
  if (CGRectEqualToRect(frame, mFrame))
    return;
  const bool resized = !CGSizeEqualToSize(frame.size, mFrame.size);
  mFrame = frame;
  if (mWindow)
  {
    compat::Driver().ViewFrameChanged(this);
    if (resized)
      updateTrackingAreas();
  }
  NSNotificationCenter::defaultCenter()->postNotificationName(NSViewFrameDidChangeNotification,
                                                              this);
}

void NSView::setFrameSize(NSSize size) { setFrame(NSRect{mFrame.origin, size}); }

void NSView::setFrameOrigin(NSPoint origin) { setFrame(NSRect{origin, mFrame.size}); }

bool NSView::SuperviewIsFlipped() const { return mSuperview && mSuperview->isFlipped(); }

NSPoint NSView::ToSuperview(NSPoint p) const
{
  // Where the two y axes point opposite ways, y is measured from the frame's far edge: with origin
  // 10 and height 100, 30 becomes 10 + 100 - 30 = 80, and FromSuperview turns 80 back into 30.
  const CGFloat y = isFlipped() == SuperviewIsFlipped()
                        ? mFrame.origin.y + p.y
                        : mFrame.origin.y + mFrame.size.height - p.y;
  return NSMakePoint(mFrame.origin.x + p.x, y);
}

NSPoint NSView::FromSuperview(NSPoint p) const
{
  const CGFloat y = isFlipped() == SuperviewIsFlipped()
                        ? p.y - mFrame.origin.y
                        : mFrame.origin.y + mFrame.size.height - p.y;
  return NSMakePoint(p.x - mFrame.origin.x, y);
}

NSPoint NSView::convertPointToView(NSPoint point, const NSView* view) const
{
  for (const NSView* v = this; v; v = v->mSuperview)
    point = v->ToSuperview(point);
  // The inner calls pass a null view, which stands for the coordinates above the topmost view, so
  // the two conversions do not call each other endlessly.
  return view ? view->convertPointFromView(point, nullptr) : point;
}

NSPoint NSView::convertPointFromView(NSPoint point, const NSView* view) const
{
  if (view)
    point = view->convertPointToView(point, nullptr);
  std::vector<const NSView*> chain;
  for (const NSView* v = this; v; v = v->mSuperview)
    chain.push_back(v);
  // Goes from the topmost view down, since each step needs a point in its superview's coordinates.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    point = (*it)->FromSuperview(point);
  return point;
}

NSView* NSView::hitTest(NSPoint pointInSuperview)
{
  if (!NSPointInRect(pointInSuperview, mFrame))
    return nullptr;
  const NSPoint local = FromSuperview(pointInSuperview);
  // Later subviews lie in front, so they are asked first. A part of a subview outside this view's
  // frame is not hit, because the test above has already failed there.
  for (auto it = mSubviews.rbegin(); it != mSubviews.rend(); ++it)
    if (NSView* hit = (*it)->hitTest(local))
      return hit;
  return this;
}

void NSView::addSubview(NSView* view)
{
  if (!view || view == this)
    return;
  // Taken before the move: the old superview may hold the only reference, and the removal would
  // then free the view.
  view->retain();
  if (view->mSuperview)
    view->NSView::removeFromSuperview();  // only the move: a subclass's removal is not run
  mSubviews.push_back(view);              // keeps the reference taken above
  view->mSuperview = this;
  view->setNextResponder(this);
  view->compatSetWindow(mWindow);
}

void NSView::removeFromSuperview()
{
  NSView* superview = mSuperview;
  if (!superview)
    return;
  compatSetWindow(nullptr);
  std::erase(superview->mSubviews, this);
  mSuperview = nullptr;
  setNextResponder(nullptr);
  release();  // the superview's reference; this may free the view: nothing follows
}

void NSView::compatSetWindow(NSWindow* window)
{
  if (window == mWindow)
    return;
  if (mWindow)
  {
    // Subviews leave before their parent and, below, arrive after it. The window and the driver
    // are told while mWindow is still set.
    for (NSView* subview : mSubviews)
      subview->compatSetWindow(nullptr);
    mWindow->compatViewLeaving(this);
    compat::Driver().ViewDetached(this);
    mWindow = nullptr;
    // On a direct move to another window this view is told once, on arrival; its subviews, taken
    // through null above, are told twice.
    if (!window)
      viewDidMoveToWindow();
  }
  if (!window)
    return;
  mWindow = window;
  compat::Driver().ViewAttached(this);
  for (NSView* subview : mSubviews)
    subview->compatSetWindow(window);
  viewDidMoveToWindow();
  updateTrackingAreas();
}

void NSView::compatBackingPropertiesChanged()
{
  viewDidChangeBackingProperties();
  // Loops over a copy, so an override that adds a subview does not invalidate the iteration.
  for (NSView* subview : std::vector<NSView*>(mSubviews))
    subview->compatBackingPropertiesChanged();
}

void NSView::compatAppearanceChanged()
{
  viewDidChangeEffectiveAppearance();
  for (NSView* subview : std::vector<NSView*>(mSubviews))
    subview->compatAppearanceChanged();
}

void NSView::setWantsLayer(bool wants)
{
  mWantsLayer = wants;
  if (wants && !mLayer)
  {
    // makeBackingLayer hands over a reference and setLayer takes another, so the release leaves
    // just the view's own. A later call with false keeps the layer.
    CALayer* layer = makeBackingLayer();
    setLayer(layer);
    if (layer)
      layer->release();
  }
}

CALayer* NSView::makeBackingLayer() { return new CALayer; }

void NSView::setLayer(CALayer* layer)
{
  if (layer == mLayer)
    return;
  // The back pointer is cut first: the next step may free the old layer, and one held elsewhere
  // must not keep pointing here.
  if (mLayer)
    mLayer->compatSetView(nullptr);
  compat::SetRetained(mLayer, layer);
  if (mLayer)
    mLayer->compatSetView(this);
}

void NSView::addTrackingArea(NSTrackingArea* area)
{
  if (!area ||
      std::find(mTrackingAreas.begin(), mTrackingAreas.end(), area) != mTrackingAreas.end())
    return;
  mTrackingAreas.push_back(compat::Retain(area));
}

void NSView::removeTrackingArea(NSTrackingArea* area)
{
  const auto it = std::find(mTrackingAreas.begin(), mTrackingAreas.end(), area);
  if (it == mTrackingAreas.end())
    return;
  mTrackingAreas.erase(it);
  // The window hears of it before the release, which may free the area.
  if (mWindow)
    mWindow->compatTrackingAreaRemoved(area);
  area->release();
}

NSToolTipTag NSView::addToolTipRect(NSRect rect, NSViewToolTipOwner* owner, void* userData)
{
  const NSToolTipTag tag = mNextToolTipTag++;
  mToolTips.push_back({tag, rect, owner, userData});
  if (mWindow)
    compat::Driver().ToolTipsChanged(this);
  return tag;
}

void NSView::removeAllToolTips()
{
  if (mToolTips.empty())
    return;
  mToolTips.clear();
  if (mWindow)
    compat::Driver().ToolTipsChanged(this);
}

std::string NSView::compatToolTipAt(NSPoint point)
{
  // The most recently added rectangle wins where rectangles overlap.
  for (auto it = mToolTips.rbegin(); it != mToolTips.rend(); ++it)
    if (NSPointInRect(point, it->rect) && it->owner)
      return it->owner->viewStringForToolTip(this, it->tag, point, it->userData);
  return "";
}

void NSView::registerForDraggedTypes(const std::vector<std::string>& types)
{
  // Adds to the types registered earlier; it does not replace them.
  for (const std::string& type : types)
    if (std::find(mDraggedTypes.begin(), mDraggedTypes.end(), type) == mDraggedTypes.end())
      mDraggedTypes.push_back(type);
}

NSAppearance* NSView::effectiveAppearance() const { return NSAppearance::compatSystemAppearance(); }

void NSView::dealloc()
{
  // Only a view no superview or window holds gets here; its subviews go with it.
  for (NSView* subview : mSubviews)
  {
    // A subview held elsewhere outlives this view, so its pointers up to it must be cleared before
    // the release.
    subview->mSuperview = nullptr;
    subview->setNextResponder(nullptr);
    subview->release();
  }
  mSubviews.clear();
  setLayer(nullptr);
  for (NSTrackingArea* area : mTrackingAreas)
    area->release();
  mTrackingAreas.clear();
  mToolTips.clear();
  NSResponder::dealloc();
}
