// Input dispatch: which control an event goes to, who holds the pointer, the parameter gestures
// around a press, hover, keys, wheel, drops, the corner-resize gesture and tagged events.
//
// A handler may remove controls, even the one it runs on. So nothing here walks a container while
// calling handlers, and what is needed after a handler (its touch id, its gestures) is looked up
// again afterwards instead of read from the control. A handler, or the host as it hears of a
// gesture, may also get the plug-in disposed of: once orphaned, dispatch returns at once.

#include <algorithm>
#include <cmath>

#include "IControl.h"
#include "IGEditorDelegate.h"
#include "IGraphics.h"

namespace iplug::igraphics
{

// ---- Finding the control ------------------------------------------------------------------------

int IGraphics::HitTestControls(float x, float y, bool hover) const
{
  if (hover && !mHoverEnabled)
    return -1;
  // The background at index 0 never takes mouse-over.
  const int lowest = hover ? 1 : 0;
  for (int i = mControlList.GetSize() - 1; i >= lowest; --i)
  {
    const IControl* c = mControlList.Get(i);
    if (c->mIsHidden || c->mMouseTransparent)
      continue;
    if (c->mIsDisabled && !(hover ? c->mHoverWhileDisabled : c->mClicksWhileDisabled))
      continue;
    if (c->HitTest(x, y))
      return i;
  }
  return -1;
}

IControl* IGraphics::FindControlAt(bool capture, bool hover, uint64_t touchId, float x, float y)
{
  if (auto it = mCapturedControls.find(touchId); it != mCapturedControls.end())
    return it->second;

  IControl* result = nullptr;
  int index = -1;
  // The canvas menu and text field take every event while they are showing.
  if (CanvasMenuIsOpen())
    result = mMenuControl;
  else if (CanvasEntryIsEditing())
    result = mEntryControl;
  else if (mResizeHandle && mResizeHandle->mBounds.Contains(x, y))
    result = mResizeHandle;
  else if (mFrameTimeDisplay && mFrameTimeDisplay->mBounds.Contains(x, y))
    result = mFrameTimeDisplay;
  else
  {
    index = HitTestControls(x, y, hover);
    result = mControlList.Get(index);
    if (!result)
    {
      if (hover)
        mHoverIndex = -1;
      return nullptr;
    }
  }

  if (capture)
  {
    if (mMultiTouchEnabled && !result->mAcceptsMultiTouch && ControlIsCaptured(result))
      return nullptr;
    mCapturedControls.emplace(touchId, result);
  }
  if (hover)
    mHoverIndex = index;
  return result;
}

IControl* IGraphics::ControlForEvent(float x, float y)
{
  return FindControlAt(false, false, 0, x, y);
}

// ---- Gestures and captures ----------------------------------------------------------------------

void IGraphics::BeginGestures(IControl* control, uint64_t touchId)
{
  for (int i = 0; i < control->NValues() && !mOrphaned; ++i)
  {
    const int paramIdx = control->LinkedParamIdx(i);
    if (paramIdx < 0)
      continue;
    mOpenGestures.push_back(IOpenGesture{control, touchId, paramIdx});
    mEditorDelegate->BeginParamGestureFromEditor(paramIdx);
  }
}

void IGraphics::EndGestures(const std::function<bool(const IOpenGesture&)>& match)
{
  // Taken out of the ledger before the host hears of them, so each ends once even if the host's
  // answer comes back here.
  std::vector<int> ended;
  std::vector<IOpenGesture> kept;
  for (const IOpenGesture& g : mOpenGestures)
  {
    if (match(g))
      ended.push_back(g.paramIdx);
    else
      kept.push_back(g);
  }
  mOpenGestures.swap(kept);
  for (size_t i = 0; i < ended.size() && !mOrphaned; ++i)
    mEditorDelegate->EndParamGestureFromEditor(ended[i]);
}

void IGraphics::DropCaptures()
{
  mCapturedControls.clear();
  ShowCursorIfHidden();
  // The menu target's gestures were handed to its menu and end with the menu's result.
  IControl* keep = mMenuTarget;
  EndGestures([keep](const IOpenGesture& g) { return g.control != keep; });
}

void IGraphics::ClearMouseCapture() { DropCaptures(); }

void IGraphics::EndUserInput()
{
  DropCaptures();
  EndGestures([](const IOpenGesture&) { return true; });
}

// ---- Pointer ------------------------------------------------------------------------------------

void IGraphics::DispatchMouseDown(const std::vector<IMouseInfo>& points)
{
  if (points.size() == 1)
  {
    mPressX = points[0].x;
    mPressY = points[0].y;
  }
  for (const IMouseInfo& p : points)
  {
    if (mOrphaned)
      return;
    IControl* control = FindControlAt(true, false, p.ms.touchID, p.x, p.y);
    if (!control)
      continue;
    const int valIdx = control->ValueIndexAt(p.x, p.y);
    // A control without values is unbound.
    const int paramIdx = control->LinkedParamIdx(valIdx < 0 ? 0 : valIdx);
    if (p.ms.R && paramIdx >= 0)
    {
      ClearMouseCapture();
      mValueMenu.Clear();
      control->FillContextMenu(mValueMenu);
      if (mValueMenu.NEntries() > 0 && HoldsControl(control))
        OpenMenuFor(*control, mValueMenu, IRECT(p.x, p.y, p.x, p.y), -1, true);
      return;
    }
    BeginGestures(control, p.ms.touchID);
    if (!mOrphaned)
      control->OnMouseDown(p.x, p.y, p.ms);
  }
}

void IGraphics::EndTouches(const std::vector<IMouseInfo>& points, ITouchHandler handler)
{
  for (const IMouseInfo& p : points)
  {
    const uint64_t touchId = p.ms.touchID;
    auto it = mCapturedControls.find(touchId);
    if (it == mCapturedControls.end())
      continue;
    IControl* control = it->second;
    (control->*handler)(p.x, p.y, p.ms);
    if (mOrphaned)
      return;
    // The handler may have removed the control (its gestures ended then) or dropped every capture.
    EndGestures([&](const IOpenGesture& g)
                { return g.control == control && g.touchId == touchId; });
    mCapturedControls.erase(touchId);
  }
}

void IGraphics::DispatchMouseUp(const std::vector<IMouseInfo>& points)
{
  EndTouches(points, &IControl::OnMouseReleased);
  if (mOrphaned)
    return;

  if (mCornerResizeActive)
  {
    mCornerResizeActive = false;
    if (mResizeMode == 0)
    {
      ForAllControls([](IControl* c) { c->OnScaleChanged(); });
      MarkAllControlsDirty();
    }
  }

  if (points.size() == 1 && points[0].ms.touchID == 0)
    DispatchMouseOver(points[0].x, points[0].y, points[0].ms);
}

void IGraphics::DispatchMouseDrag(const std::vector<IMouseInfo>& points)
{
  if (mCornerResizeActive && points.size() == 1)
  {
    ResizeFromCorner(points[0].x, points[0].y);
    return;
  }
  for (const IMouseInfo& p : points)
  {
    auto it = mCapturedControls.find(p.ms.touchID);
    if (it == mCapturedControls.end())
      continue;
    IControl* control = it->second;
    // While a text entry is open only the canvas text field takes drags.
    if (mEntryTarget && control != mEntryControl)
      continue;
    if (p.dX == 0.f && p.dY == 0.f)
      continue;
    control->OnMouseDragged(p.x, p.y, p.dX, p.dY, p.ms);
  }
}

void IGraphics::DispatchTouchCancel(const std::vector<IMouseInfo>& points)
{
  EndTouches(points, &IControl::OnTouchAborted);
}

void IGraphics::ResizeFromCorner(float x, float y)
{
  if (!std::isfinite(x) || !std::isfinite(y))
    return;
  if (mResizeMode != 0)
  {
    // Clamped before the conversion: a float beyond int's range has no int value.
    SetSizeAndScale(static_cast<int>(std::clamp(x, 0.f, 1e6f)),
                    static_cast<int>(std::clamp(y, 0.f, 1e6f)), mUserScale, true);
    return;
  }
  // A non-positive or non-finite result (no press recorded) is refused by SetSizeAndScale.
  const float scale = std::min(x * mUserScale / mPressX, y * mUserScale / mPressY);
  SetSizeAndScale(mEditorWidth, mEditorHeight, scale, true);
}

// ---- Hover --------------------------------------------------------------------------------------

void IGraphics::UpdateHover(IControl* control, float x, float y, const IMouseMod& mod)
{
  if (control != mHoverControl)
  {
    IControl* previous = mHoverControl;
    mHoverControl = control;
    if (previous)
      previous->OnMouseExited();
  }
  if (control && control == mHoverControl)
    control->OnMouseHover(x, y, mod);
}

bool IGraphics::DispatchMouseOver(float x, float y, const IMouseMod& mod)
{
  IControl* control = FindControlAt(false, true, 0, x, y);
  UpdateHover(control, x, y, mod);
  return control != nullptr;
}

void IGraphics::DispatchMouseOut()
{
  // The view restores the shape showing before when the mouse comes back.
  mCursorKind = ChangeCursorShape(kCursorArrow);
  ForAllControls([](IControl* c) { c->OnMouseExited(); });
  mHoverControl = nullptr;
  mHoverIndex = -1;
}

// ---- Double click, wheel, drop, keys ------------------------------------------------------------

bool IGraphics::DispatchDoubleClick(float x, float y, const IMouseMod& mod)
{
  IControl* control = FindControlAt(true, false, 0, x, y);
  if (!control)
    return false;
  if (control->mDoubleClickIsClick)
  {
    DispatchMouseDown({IMouseInfo{x, y, 0.f, 0.f, mod}});
    return true;
  }
  control->OnMouseDoubleClicked(x, y, mod);
  if (!mOrphaned)
    ClearMouseCapture();
  return true;
}

void IGraphics::DispatchMouseWheel(float x, float y, const IMouseMod& mod, float delta)
{
  if (IControl* control = ControlForEvent(x, y))
    control->OnScrollWheel(x, y, mod, delta);
}

void IGraphics::DispatchDrop(const char* path, float x, float y)
{
  if (IControl* control = ControlForEvent(x, y))
    control->OnFileDropped(path);
}

bool IGraphics::DispatchKeyDown(float x, float y, const IKeyPress& key)
{
  IControl* control = ControlForEvent(x, y);
  if (control && control != mControlList.Get(0) && control->OnKeyPressed(x, y, key))
    return true;
  if (!mKeyHandler)
    return false;
  auto handler = mKeyHandler;  // it may replace itself
  return handler(key, false);
}

bool IGraphics::DispatchKeyUp(float x, float y, const IKeyPress& key)
{
  IControl* control = ControlForEvent(x, y);
  if (control && control != mControlList.Get(0) && control->OnKeyReleased(x, y, key))
    return true;
  if (!mKeyHandler)
    return false;
  auto handler = mKeyHandler;
  return handler(key, true);
}

// ---- Tagged events ------------------------------------------------------------------------------

void IGraphics::EnableTaggedEventKind(int kind)
{
  if (std::find(mEnabledEventKinds.begin(), mEnabledEventKinds.end(), kind) ==
      mEnabledEventKinds.end())
    mEnabledEventKinds.push_back(kind);
}

void IGraphics::AddTaggedEventRegion(const IRECT& r, int kind, IRegionHandler handler)
{
  const int index = mEventRegions.GetSize();
  IRECT* regions = mEventRegions.Resize(index + 1);
  if (mEventRegions.GetSize() != index + 1)
    return;
  regions[index] = r;
  EnableTaggedEventKind(kind);
  mEventRegionHandlers.emplace(index, std::move(handler));
}

void IGraphics::ClearTaggedEventRegions()
{
  mEventRegions.Resize(0);
  mEventRegionHandlers.clear();
}

namespace
{
bool TakesTaggedEvents(const IControl* control)
{
  return control && !control->mTaggedEventHandlers.empty() && !control->mAnimationStep;
}
}  // namespace

bool IGraphics::RespondsToTaggedEvent(float x, float y)
{
  if (TakesTaggedEvents(ControlForEvent(x, y)))
    return true;
  for (int i = 0; i < mEventRegions.GetSize(); ++i)
  {
    if (mEventRegions.Get()[i].Contains(x, y))
      return true;
  }
  return false;
}

void IGraphics::DispatchTaggedEvent(const ITaggedEventInfo& info)
{
  IControl* control = ControlForEvent(info.x, info.y);
  if (TakesTaggedEvents(control))
  {
    control->HandleTaggedEvent(info);
    return;
  }
  for (int i = 0; i < mEventRegions.GetSize(); ++i)
  {
    if (!mEventRegions.Get()[i].Contains(info.x, info.y))
      continue;
    if (auto it = mEventRegionHandlers.find(i); it != mEventRegionHandlers.end())
    {
      auto handler = it->second;
      handler(nullptr, info);
    }
    return;
  }
}

}  // namespace iplug::igraphics
