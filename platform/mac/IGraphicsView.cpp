// The editor view: lifecycle, frames, window and scale bookkeeping, cursors, tooltips, drops and
// the colour panel. Events are in IGraphicsViewInput.cpp, menus and the text field in their own
// files.

#include "IGraphicsView.h"

#include <cmath>
#include <utility>

#include "IControl.h"
#include "IGEditorDelegate.h"
#include "IGraphicsMac.h"
#include "IGraphicsTextField.h"

namespace iplug::igraphics
{

namespace
{

NSObject* MakeView() { return new IGraphicsView; }
const compat::ClassRegistration gViewClass({IGraphicsView::kClassName, "NSView", &MakeView, {}});

// A selector name always registers to the same SEL, so performSelector and respondsToSelector can
// compare these with ==.
SEL OnTimerSelector() { return sel_registerName("onTimer:"); }
SEL OnColorPickedSelector() { return sel_registerName("onColorPicked:"); }
SEL FrameDidChangeSelector() { return sel_registerName("frameDidChange:"); }

// Tracking options: mouse entered and exited, active always, enabled during mouse drag.
constexpr NSUInteger kTrackingOptions = 0x481;

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------------

IGraphicsView* IGraphicsView::initWithIGraphics(IGraphicsMac* graphics)
{
  // Set before setTimer is called at the end, which starts nothing without a graphics object.
  mGraphics = graphics;
  const NSSize size = graphics->EditorViewSize();
  initWithFrame(NSMakeRect(0, 0, size.width, size.height));
  mMouseOutDuringDrag = false;
  setWantsLayer(true);
  setLayerContentsRedrawPolicy(NSViewLayerContentsRedrawDuringViewResize);
  // Only registered types are offered to the view, so draggingEntered depends on this.
  registerForDraggedTypes({NSFilenamesPboardType});
  auto* layer = new CAMetalLayer;
  layer->init();
  layer->setPixelFormat(MTLPixelFormatBGRA8Unorm);
  layer->setDevice(MTLCreateSystemDefaultDevice());
  layer->setOpaque(true);
  setLayer(layer);
  // The view holds the layer now, so the creation reference is given up.
  layer->release();
  setTimer();
  return this;
}

// Cuts every path by which the timer, tooltips, text field or colour panel could still reach the
// graphics object. A second call returns at once.
void IGraphicsView::detachFromGraphics()
{
  if (!mGraphics)
    return;
  removeAllToolTips();
  killTimer();
  // Ended without applying: the controls it would answer to are about to go.
  if (mTextFieldView)
    endUserInput();
  // Asking for the shared panel would create it, so its existence is tested first. The panel
  // belongs to the whole process and is closed only if it still reports to this view.
  if (NSColorPanel::sharedColorPanelExists())
  {
    NSColorPanel* panel = NSColorPanel::sharedColorPanel();
    if (panel->target() == this)
    {
      panel->setTarget(nullptr);
      panel->close();
    }
  }
  mColorPickerFunc = nullptr;
  // Cleared last, because endUserInput above still needs it to reset the entry target.
  mGraphics = nullptr;
}

// Removal by the host closes the editor. Inside a CallScope the closing is put off until the
// outermost scope ends, but the view leaves its superview right away.
void IGraphicsView::removeFromSuperview()
{
  // The delegate's close releases the graphics object's reference to this view: stay alive until
  // the superclass has run.
  retain();
  if (mGraphics)
  {
    if (mCallDepth > 0)
      mClosePending = true;
    else
      closeEditor();
  }
  NSView::removeFromSuperview();
  release();
}

void IGraphicsView::closeEditor()
{
  // Kept in a local because closing detaches this view and clears the member.
  IGraphicsMac* graphics = mGraphics;
  if (!graphics)
    return;
  if (mTextFieldView)
    endUserInput();
  // The graphics object tears this view down, detaching it first.
  graphics->EndUserInput();
  // The last step, as the view may have been released by the time it returns.
  graphics->GetDelegate()->CloseEditorView();
}

IGraphicsView::CallScope::CallScope(IGraphicsView* view) : mView(view)
{
  if (!mView)
    return;
  // The reference keeps the view in memory, while the depth makes removeFromSuperview put off
  // closing. Scopes nest: a menu opened from within render brings the depth to 2.
  mView->retain();
  ++mView->mCallDepth;
}

IGraphicsView::CallScope::~CallScope()
{
  if (!mView)
    return;
  // Only the outermost scope does the postponed work: going from 2 to 1 leaves it pending, going
  // from 1 to 0 carries it out.
  if (--mView->mCallDepth == 0)
  {
    if (mView->mClosePending)
    {
      mView->mClosePending = false;
      // Unless the host put it back meanwhile.
      if (!mView->superview())
        mView->closeEditor();
    }
    // The member is emptied before the call, so the function runs once, and one it stores for
    // later is not wiped out. It comes after any postponed close.
    if (std::function<void()> then = std::exchange(mView->mAfterCalls, nullptr))
      then();
  }
  // This may free the view, so nothing may touch it afterwards.
  mView->release();
}

void IGraphicsView::dealloc()
{
  detachFromGraphics();
  // Repeated here because detachFromGraphics returns early for a view already detached, while
  // promptForColor sets the target without asking for a graphics object.
  if (NSColorPanel::sharedColorPanelExists() && NSColorPanel::sharedColorPanel()->target() == this)
    NSColorPanel::sharedColorPanel()->setTarget(nullptr);
  killTimer();
  if (mTrackingArea)
  {
    removeTrackingArea(mTrackingArea);
    mTrackingArea->release();
    mTrackingArea = nullptr;
  }
  // The notification centre does not retain its observers and would otherwise go on messaging a
  // freed view.
  if (mObservingFrame)
    NSNotificationCenter::defaultCenter()->removeObserver(this);
  NSView::dealloc();
}

// ---- Frames -------------------------------------------------------------------------------------

void IGraphicsView::setTimer()
{
  if (mTimer || !mGraphics)
    return;
  // A frame rate of zero or less counts as 1, which avoids a division by zero. At 60 the interval
  // is about 16.7 ms.
  const double interval = 1.0 / std::max(1, mGraphics->mFrameRate);
  NSTimer* timer = NSTimer::timerWithTimeInterval(interval, this, OnTimerSelector(), nullptr, true);
  // The common modes keep the frames coming while a menu is tracked, the window is resized or a
  // modal panel runs.
  NSRunLoop::currentRunLoop()->addTimer(timer, NSRunLoopCommonModes);
  mTimer = compat::Retain(timer);
}

void IGraphicsView::killTimer()
{
  if (!mTimer)
    return;
  NSTimer* timer = mTimer;
  // Cleared before the timer is invalidated: that may drop the last reference to this view, and
  // dealloc then calls here again and must find no timer.
  mTimer = nullptr;
  timer->invalidate();  // releases this view, its target
  timer->release();
}

// Runs at each timer tick and draws only if something is dirty.
void IGraphicsView::render()
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  mDirtyRects.Clear();
  // A control's animation may open a menu, inside which the host may dispose of the plug-in: the
  // view is detached then.
  if (mGraphics->IsDirty(mDirtyRects) && mGraphics)
  {
    // Marked clean before drawing, so that a control which becomes dirty while being drawn is
    // picked up at the next tick.
    mGraphics->MarkAllControlsClean();
    mGraphics->DrawDirtyRects(mDirtyRects);
  }
}

// The timer, the colour panel and the frame notification all arrive here. A selector added here
// must be added to respondsToSelector as well.
bool IGraphicsView::performSelector(SEL selector, NSObject* argument)
{
  if (selector == OnTimerSelector())
    render();
  else if (selector == OnColorPickedSelector())
    onColorPicked(static_cast<NSColorPanel*>(argument));
  else if (selector == FrameDidChangeSelector())
    frameDidChange();
  else
    return NSView::performSelector(selector, argument);
  return true;
}

bool IGraphicsView::respondsToSelector(SEL selector) const
{
  return selector == OnTimerSelector() || selector == OnColorPickedSelector() ||
         selector == FrameDidChangeSelector() || NSView::respondsToSelector(selector);
}

// ---- Window and scale ---------------------------------------------------------------------------

void IGraphicsView::viewDidMoveToWindow()
{
  NSWindow* win = window();
  // The method is also called when the view leaves its window, and the window is then null.
  if (!win || !mGraphics)
    return;
  win->makeFirstResponder(this);
  // A window does not deliver mouse-moved events unless asked to.
  win->setAcceptsMouseMovedEvents(true);
  mGraphics->ApplyScreenScale(static_cast<float>(win->backingScaleFactor()));
  // The view may enter a window more than once; the flag keeps it from being registered twice and
  // getting each notification twice.
  if (!mObservingFrame)
  {
    NSNotificationCenter::defaultCenter()->addObserver(this, FrameDidChangeSelector(),
                                                       NSViewFrameDidChangeNotification, this);
    mObservingFrame = true;
  }
}

void IGraphicsView::updateDrawableSize()
{
  auto* metal = dynamic_cast<CAMetalLayer*>(layer());
  if (!metal || !mGraphics)
    return;
  const NSSize size = mGraphics->EditorViewSize();
  const CGFloat backing = mGraphics->GetScreenScale();
  // The drawable is measured in pixels: a 600 by 400 view at a backing scale of 2 needs 1200 by
  // 800.
  metal->setDrawableSize(CGSizeMake(size.width * backing, size.height * backing));
}

void IGraphicsView::viewDidChangeBackingProperties()
{
  NSWindow* win = window();
  if (!win || !mGraphics)
    return;
  const CGFloat backing = win->backingScaleFactor();
  // Compared as floats, the type the graphics object stores, so an unchanged scale is not applied
  // again.
  if (static_cast<float>(backing) != mGraphics->GetScreenScale())
    mGraphics->ApplyScreenScale(static_cast<float>(backing));
  // Comes after the new scale is applied, since it reads the scale back from the graphics object.
  updateDrawableSize();
}

void IGraphicsView::frameDidChange()
{
  if (!window())
    return;
  // The editor's own resizes arrive at its size; any other frame is the host's.
  if (mGraphics && !CGSizeEqualToSize(frame().size, mGraphics->EditorViewSize()))
  {
    const CallScope call(this);
    mGraphics->ResizeToViewFrame(frame().size);
  }
  // Needed for the editor's own resizes as well, which skip the branch above.
  updateDrawableSize();
}

void IGraphicsView::viewDidChangeEffectiveAppearance()
{
  // The dark appearance exists only from macOS 10.14 on, so earlier systems report nothing.
  if (!mGraphics || NSAppKitVersionNumber < NSAppKitVersionNumber10_14)
    return;
  NSAppearance* appearance = effectiveAppearance();
  mGraphics->NotifyAppearanceChange(
      appearance && appearance->name() == NSAppearanceNameDarkAqua ? 1 : 0);
}

void IGraphicsView::updateTrackingAreas()
{
  NSView::updateTrackingAreas();
  // A tracking area keeps the rectangle it was made with, so a change of bounds needs a new one.
  // The old one is removed and its reference released first.
  if (mTrackingArea)
  {
    removeTrackingArea(mTrackingArea);
    mTrackingArea->release();
  }
  mTrackingArea = (new NSTrackingArea)->initWithRect(bounds(), kTrackingOptions, this, nullptr);
  addTrackingArea(mTrackingArea);
}

// ---- Cursor -------------------------------------------------------------------------------------

namespace
{

// The private cursor when NSCursor has it, else the fallback (null: none).
NSCursor* Private(const char* selector, NSCursor* (*get)(), NSCursor* fallback)
{
  // The getter is called only after the class has confirmed the selector, because private cursors
  // may be absent on a given system.
  return NSCursor::classRespondsToSelector(sel_registerName(selector)) ? get() : fallback;
}

// May return null where a private cursor is missing and has no public counterpart; setMouseCursor
// then shows the arrow.
NSCursor* CursorOfKind(int kind)
{
  switch (kind)
  {
    case kCursorIBeam:
      return NSCursor::IBeamCursor();
    case kCursorWait:
    case kCursorAppStarting:
      // Private on the platform; here the class has it always.
      return NSCursor::busyButClickableCursor();
    case kCursorCross:
      return NSCursor::crosshairCursor();
    case kCursorUpArrow:
      return Private("_windowResizeNorthCursor", &NSCursor::_windowResizeNorthCursor,
                     NSCursor::resizeUpCursor());
    case kCursorSizeNWSE:
      return Private("_windowResizeNorthWestSouthEastCursor",
                     &NSCursor::_windowResizeNorthWestSouthEastCursor, nullptr);
    case kCursorSizeNESW:
      return Private("_windowResizeNorthEastSouthWestCursor",
                     &NSCursor::_windowResizeNorthEastSouthWestCursor, nullptr);
    case kCursorSizeWE:
      return Private("_windowResizeEastWestCursor", &NSCursor::_windowResizeEastWestCursor,
                     NSCursor::resizeLeftRightCursor());
    case kCursorSizeNS:
      return Private("_windowResizeNorthSouthCursor", &NSCursor::_windowResizeNorthSouthCursor,
                     NSCursor::resizeUpDownCursor());
    case kCursorSizeAll:
      // The system's move-cursor image does not exist here: the named move cursor stands in.
      return NSCursor::compatMoveCursor();
    case kCursorNo:
      return NSCursor::operationNotAllowedCursor();
    case kCursorHand:
      return NSCursor::pointingHandCursor();
    case kCursorHelp:
      return Private("_helpCursor", &NSCursor::_helpCursor, nullptr);
    default:
      return NSCursor::arrowCursor();
  }
}

}  // namespace

void IGraphicsView::setMouseCursor(int kind)
{
  NSCursor* cursor = CursorOfKind(kind);
  // The help cursor is a separate state of NSCursor, so it is switched off before another kind is
  // set.
  if (NSCursor::classRespondsToSelector(sel_registerName("helpCursorShown")) &&
      NSCursor::helpCursorShown() && kind != kCursorHelp)
    NSCursor::_setHelpCursor(false);
  (cursor ? cursor : NSCursor::arrowCursor())->set();
}

// ---- Tooltips -----------------------------------------------------------------------------------

void IGraphicsView::registerToolTip(const IRECT& bounds)
{
  if (!mGraphics)
    return;
  double x, y, w, h;
  IGraphicsMac::RoundedViewRect(bounds, mGraphics->GetDrawScale(), x, y, w, h);
  // The view is registered as the owner and no text is stored. viewStringForToolTip is asked when
  // the tip appears, so a changed text needs no new registration.
  addToolTipRect(NSMakeRect(x, y, w, h), this, nullptr);
}

std::string IGraphicsView::viewStringForToolTip(NSView*, NSToolTipTag, NSPoint, void*)
{
  if (!mGraphics)
    return "";
  // The hover index may be stale after a removal below the hovered control: look it up safely.
  const int index = mGraphics->mHoverIndex;
  // A negative index is not looked up at all, and a null control gives an empty tip.
  IControl* control = index >= 0 ? mGraphics->GetControl(index) : nullptr;
  if (!control || !control->mTooltipText.Get())
    return "";
  return control->mTooltipText.Get();
}

// ---- Drops --------------------------------------------------------------------------------------

NSDragOperation IGraphicsView::draggingEntered(NSDraggingInfo* info)
{
  // Accepts the drag as soon as file names are among its types, whatever the files are; they are
  // read only on the drop.
  NSPasteboard* board = info->draggingPasteboard();
  for (const std::string& type : board->types())
  {
    if (type == NSFilenamesPboardType)
      return NSDragOperationGeneric;
  }
  return NSDragOperationNone;
}

// Passes on the first file only. The drop is reported as handled even when there was nothing to
// dispatch.
bool IGraphicsView::performDragOperation(NSDraggingInfo* info)
{
  if (!mGraphics)
    return true;
  const CallScope call(this);
  auto files = info->draggingPasteboard()->propertyListForType(NSFilenamesPboardType);
  if (files && !files->empty())
  {
    // A null source view means window coordinates. Dividing by the draw scale then gives the
    // editor's own units: at 1.5, a drop at (300, 150) is dispatched as (200, 100).
    const NSPoint p = convertPointFromView(info->draggingLocation(), nullptr);
    const float s = mGraphics->GetDrawScale();
    mGraphics->DispatchDrop(files->front().c_str(), static_cast<float>(p.x / s),
                            static_cast<float>(p.y / s));
  }
  return true;
}

// ---- Colour panel -------------------------------------------------------------------------------

bool IGraphicsView::promptForColor(const IColor& start,
                                   const std::function<void(const IColor&)>& func)
{
  NSColorPanel* panel = NSColorPanel::sharedColorPanel();
  // There is one stored function and one shared panel, so a new request replaces the previous one
  // and takes the panel over from any earlier target.
  mColorPickerFunc = func;
  panel->setTarget(this);
  panel->setAction(OnColorPickedSelector());
  panel->setShowsAlpha(true);
  panel->setColor(NSColor::colorWithDeviceRed(start.R / 255.0, start.G / 255.0, start.B / 255.0,
                                              start.A / 255.0));
  panel->orderFront(nullptr);
  return panel != nullptr;
}

// May run many times for one prompt, as the function stays stored until it is replaced or the view
// is detached.
void IGraphicsView::onColorPicked(NSColorPanel* panel)
{
  if (!mGraphics || !mColorPickerFunc || !panel)
    return;
  const CallScope call(this);
  NSColor* c = panel->color();
  // IColor takes alpha first. Components are scaled from 0 to 1 up to 255 and cut off, not
  // rounded: 0.5 gives 127.
  const IColor color(
      static_cast<int>(c->alphaComponent() * 255.0), static_cast<int>(c->redComponent() * 255.0),
      static_cast<int>(c->greenComponent() * 255.0), static_cast<int>(c->blueComponent() * 255.0));
  // A copy: the function may open the panel again and replace the stored one.
  auto func = mColorPickerFunc;
  func(color);
}

}  // namespace iplug::igraphics
