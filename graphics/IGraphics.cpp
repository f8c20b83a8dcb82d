// The graphics object: construction, the control list, the special controls, iteration, the
// parameter helpers and size and scale. This file also defines the functions the editor delegate
// reaches the graphics object through (graphics/delegates/IGraphicsLink.h): they sit next to the
// constructor so that every program able to make a graphics object links them.

#include "IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IControl.h"
#include "IGEditorDelegate.h"
#include "IGraphicsLink.h"
#include "IPlugParameter.h"
#include "IResourceCache.h"

namespace iplug::igraphics
{

IGraphics::IGraphics(IGEditorDelegate& delegate, int width, int height, int frameRate,
                     float drawScale)
    : mValueMenu(""), mEditorWidth(width), mEditorHeight(height), mFrameRate(frameRate),
      mUserScale(drawScale), mMinUserScale(drawScale * 0.5f), mMaxUserScale(drawScale * 2.f),
      mEditorDelegate(&delegate)
{
  RegisterCacheUser();
}

IGraphics::~IGraphics()
{
  // The platform part is gone already: no virtual call from here (the platform's destructor
  // restores a hidden cursor), and no gesture ends either (the plug-in side may be half destroyed;
  // a view closed while the plug-in is whole ends them through EndUserInput).
  // The key handler goes first: it sends the note-offs of held keys through the delegate.
  mKeyHandler = nullptr;
  DeleteAll(false);
  ReleaseCacheUser();
}

void IGraphics::RegisterCacheUser()
{
  std::lock_guard<std::mutex> bitmaps(sBitmapCache.mMutex);
  ++sBitmapCache.mUserCount;
  std::lock_guard<std::mutex> svgs(sSVGCache.mMutex);
  ++sSVGCache.mUserCount;
}

void IGraphics::ReleaseCacheUser()
{
  // The last user empties each cache: bitmaps and documents live only while an editor does.
  std::lock_guard<std::mutex> bitmaps(sBitmapCache.mMutex);
  if (--sBitmapCache.mUserCount == 0)
    sBitmapCache.mEntries.DeleteAllItems(true);
  std::lock_guard<std::mutex> svgs(sSVGCache.mMutex);
  if (--sSVGCache.mUserCount == 0)
    sSVGCache.mEntries.DeleteAllItems(true);
}

// ---- Control list -------------------------------------------------------------------------------

void IGraphics::PrepareAndBind(IControl* control, bool prepare)
{
  control->SetDelegate(mEditorDelegate);
  control->SetGraphics(this);
  if (prepare)
  {
    control->OnPrepare();
    control->OnBoundsChanged();
    control->OnScaleChanged();
  }
  // Handlers added before the control was attached could not enable their kinds yet.
  for (const auto& entry : control->mTaggedEventHandlers)
    EnableTaggedEventKind(entry.first);
}

IControl* IGraphics::AddControl(IControl* control, int tag, const char* group)
{
  if (!control)
    return nullptr;
  if (tag >= 0 && !mTagToControl.emplace(tag, control).second)
    return nullptr;
  PrepareAndBind(control, true);
  control->mGroupName.Set(group ? group : "");
  mControlList.Add(control);
  control->OnAttached();
  return control;
}

void IGraphics::AttachBackground(IControl* control, bool prepare)
{
  if (!control)
    return;
  PrepareAndBind(control, prepare);
  mControlList.Insert(0, control);
  RefreshHoverIndex();
}

IControl* IGraphics::ControlWithTag(int tag) const
{
  auto it = mTagToControl.find(tag);
  return it == mTagToControl.end() ? nullptr : it->second;
}

int IGraphics::ControlIndex(const IControl* control) const
{
  for (int i = 0; i < mControlList.GetSize(); ++i)
  {
    if (mControlList.Get(i) == control)
      return i;
  }
  return -1;
}

bool IGraphics::HoldsControl(const IControl* control) const
{
  if (!control)
    return false;
  if (control == mResizeHandle || control == mMenuControl || control == mFrameTimeDisplay ||
      control == mEntryControl || ControlIndex(control) >= 0)
    return true;
  for (int i = 0; i < mValueBubbles.GetSize(); ++i)
  {
    if (mValueBubbles.Get(i) == control)
      return true;
  }
  return false;
}

bool IGraphics::ControlIsCaptured(const IControl* control) const
{
  for (const auto& entry : mCapturedControls)
  {
    if (entry.second == control)
      return true;
  }
  return false;
}

void IGraphics::RefreshHoverIndex()
{
  // The list index of the hovered control moves with every insertion and removal.
  mHoverIndex = mHoverControl ? ControlIndex(mHoverControl) : -1;
}

void IGraphics::ShowCursorIfHidden()
{
  if (mPointerHidden)
    SetCursorHidden(false, true);
}

void IGraphics::ForgetControl(IControl* control)
{
  bool captured = false;
  for (const auto& entry : mCapturedControls)
    captured = captured || entry.second == control;
  if (captured)
  {
    mCapturedControls.clear();
    ShowCursorIfHidden();
  }
  // Its gestures end with it; the other captured controls lost their capture above and end
  // theirs too.
  EndGestures([&](const IOpenGesture& g)
              { return g.control == control || (captured && g.control != mMenuTarget); });
  if (mHoverControl == control)
  {
    mHoverControl = nullptr;
    mHoverIndex = -1;
  }
  if (mEntryTarget == control)
    mEntryTarget = nullptr;
  if (mMenuTarget == control)
    mMenuTarget = nullptr;
  for (auto it = mTagToControl.begin(); it != mTagToControl.end();)
    it = it->second == control ? mTagToControl.erase(it) : std::next(it);
}

void IGraphics::RemoveControl(IControl* control)
{
  const int index = ControlIndex(control);
  if (index < 0)
    return;
  ForgetControl(control);
  mControlList.Delete(index, true);
  RefreshHoverIndex();
  MarkAllControlsDirty();
}

void IGraphics::RemoveControl(int index) { RemoveControl(mControlList.Get(index)); }

void IGraphics::RemoveControlWithTag(int tag)
{
  if (IControl* control = ControlWithTag(tag))
  {
    const int index = ControlIndex(control);
    if (index >= 0)
    {
      ForgetControl(control);
      mControlList.Delete(index, true);
      RefreshHoverIndex();
    }
  }
  mTagToControl.erase(tag);
  MarkAllControlsDirty();
}

void IGraphics::RemoveControlsFrom(int firstIndex)
{
  for (int i = mControlList.GetSize() - 1; i >= std::max(firstIndex, 0); --i)
  {
    ForgetControl(mControlList.Get(i));
    mControlList.Delete(i, true);
  }
  RefreshHoverIndex();
  MarkAllControlsDirty();
}

void IGraphics::DeleteAllControls() { DeleteAll(true); }

void IGraphics::DeleteAll(bool withPlatform)
{
  mCapturedControls.clear();
  if (withPlatform)
  {
    ShowCursorIfHidden();
    // A native text field still open would answer into a freed target.
    if (mEntryTarget && !mEntryControl)
      EndNativeTextEntry();
    EndGestures([](const IOpenGesture&) { return true; });
  }
  ForgetInput();
  for (ESpecialControl which :
       {ESpecialControl::kPopupMenu, ESpecialControl::kTextEntry, ESpecialControl::kCornerResizer,
        ESpecialControl::kFrameTimeDisplay})
    DeleteSpecialControl(which);
  mValueBubbles.DeleteAllItems(true);
  mTagToControl.clear();
  mControlList.DeleteAllItems(true);
}

void IGraphics::ForgetInput()
{
  mCapturedControls.clear();
  mOpenGestures.clear();
  mHoverControl = nullptr;
  mHoverIndex = -1;
  mEntryTarget = nullptr;
  mMenuTarget = nullptr;
}

void IGraphics::Orphan()
{
  mOrphaned = true;
  ForgetInput();
}

void IGraphics::MoveControl(int index, float x, float y)
{
  if (IControl* control = mControlList.Get(index))
  {
    control->MoveTo(x, y);
    if (!control->mIsHidden)
      MarkAllControlsDirty();
  }
}

void IGraphics::ResizeControl(int index, float width, float height)
{
  if (IControl* control = mControlList.Get(index))
  {
    control->ResizeTo(width, height);
    if (!control->mIsHidden)
      MarkAllControlsDirty();
  }
}

void IGraphics::SetControlBounds(int index, const IRECT& r)
{
  if (IControl* control = mControlList.Get(index))
  {
    control->mHitArea = r;
    control->mBounds = r;
    control->mHovered = false;
    control->OnBoundsChanged();
    if (!control->mIsHidden)
      MarkAllControlsDirty();
  }
}

void IGraphics::MarkAllControlsDirty()
{
  ForAllControls([](IControl* c) { c->MarkDirty(false, -1); });
}

void IGraphics::MarkAllControlsClean()
{
  ForAllControls([](IControl* c) { c->MarkClean(); });
}

// ---- Special controls ---------------------------------------------------------------------------

IControl*& IGraphics::SpecialField(ESpecialControl which)
{
  switch (which)
  {
    case ESpecialControl::kFrameTimeDisplay:
      return mFrameTimeDisplay;
    case ESpecialControl::kCornerResizer:
      return mResizeHandle;
    case ESpecialControl::kTextEntry:
      return mEntryControl;
    case ESpecialControl::kPopupMenu:
      break;
  }
  return mMenuControl;
}

IControl* IGraphics::SpecialControl(ESpecialControl which) const
{
  return const_cast<IGraphics*>(this)->SpecialField(which);
}

IControl* IGraphics::AttachSpecialControl(ESpecialControl which, IControl* control)
{
  IControl*& field = SpecialField(which);
  if (field || !control)
  {
    delete control;
    return nullptr;
  }
  PrepareAndBind(control, true);
  field = control;
  return control;
}

void IGraphics::DeleteSpecialControl(ESpecialControl which)
{
  IControl*& field = SpecialField(which);
  if (!field)
    return;
  // A prompt that the canvas menu or text field still holds gets no answer from it any more.
  const bool menuPromptWaits =
      which == ESpecialControl::kPopupMenu && mMenuTarget && CanvasMenuIsOpen();
  const bool entryPromptWaits =
      which == ESpecialControl::kTextEntry && mEntryTarget && CanvasEntryIsEditing();
  IControl* control = field;
  field = nullptr;
  ForgetControl(control);
  switch (which)
  {
    case ESpecialControl::kPopupMenu:
      mCanvasMenuIsOpen = nullptr;
      mCanvasMenuOpen = nullptr;
      break;
    case ESpecialControl::kTextEntry:
      mCanvasEntryIsEditing = nullptr;
      mCanvasEntryOpen = nullptr;
      break;
    case ESpecialControl::kFrameTimeDisplay:
      mFrameTimeRing = nullptr;
      mLastFrameRing = nullptr;
      break;
    case ESpecialControl::kCornerResizer:
      mCornerResizeActive = false;
      break;
  }
  delete control;
  // Last, with the control gone: the target's handler may open another prompt, which then goes to
  // the native menu or field. The menu ends as dismissed (the gestures of its press end too); the
  // entry as cancelled, delivering nothing.
  if (menuPromptWaits)
    ApplyMenuResult(nullptr);
  if (entryPromptWaits)
  {
    mEntryTarget = nullptr;
    MarkAllControlsDirty();
  }
}

void IGraphics::AttachBubble(IControl* bubble)
{
  if (!bubble)
    return;
  PrepareAndBind(bubble, true);
  mValueBubbles.Add(bubble);
}

// ---- Iteration ----------------------------------------------------------------------------------

void IGraphics::ForAllControls(const std::function<void(IControl*)>& func)
{
  ForListedControls(func);
  // Each field is read when its turn comes: an earlier call may have removed it.
  for (ESpecialControl which : {ESpecialControl::kFrameTimeDisplay, ESpecialControl::kCornerResizer,
                                ESpecialControl::kTextEntry, ESpecialControl::kPopupMenu})
  {
    if (IControl* special = SpecialField(which); special && !mOrphaned)
      func(special);
  }
  for (int i = 0; i < mValueBubbles.GetSize() && !mOrphaned; ++i)
    func(mValueBubbles.Get(i));
}

void IGraphics::ForListedControls(const std::function<void(IControl*)>& func)
{
  for (int i = 0; i < mControlList.GetSize() && !mOrphaned; ++i)
    func(mControlList.Get(i));
}

void IGraphics::ForAllControlsInGroup(const char* group, const std::function<void(IControl*)>& func)
{
  if (!group || !*group)
    return;
  ForListedControls(
      [&](IControl* c)
      {
        if (std::strcmp(c->mGroupName.Get(), group) == 0)
          func(c);
      });
}

void IGraphics::ForControlsOfParam(int paramIdx, const std::function<void(IControl*)>& func)
{
  ForListedControls(
      [&](IControl* c)
      {
        if (c->ValueIndexForParam(paramIdx) >= 0)
          func(c);
      });
}

void IGraphics::HideControlsOfParam(int paramIdx, bool hide)
{
  ForControlsOfParam(paramIdx, [hide](IControl* c) { c->SetHidden(hide); });
}

void IGraphics::DisableControlsOfParam(int paramIdx, bool disable)
{
  ForControlsOfParam(paramIdx, [disable](IControl* c) { c->SetDisabledState(disable); });
}

void IGraphics::ShowAutomationMarks(int paramIdx, bool show, int kind)
{
  ForControlsOfParam(paramIdx, [show, kind](IControl* c) { c->SetAutomationMark(show, kind); });
}

void IGraphics::TickAllControls()
{
  ForAllControls([](IControl* c) { c->OnIdleTick(); });
}

// ---- Parameter helpers --------------------------------------------------------------------------

void IGraphics::AssignParamNameToolTips()
{
  ForListedControls(
      [](IControl* c)
      {
        // A control without values is unbound.
        if (const IParam* param = c->LinkedParam(0))
          c->mTooltipText.Set(param->NameString());
      });
}

void IGraphics::UpdatePeers(IControl* caller, int valIdx)
{
  const int paramIdx = caller->LinkedParamIdx(valIdx);
  if (paramIdx < 0)
    return;
  const double value = caller->NormalizedValue(valIdx);
  ForListedControls(
      [&](IControl* c)
      {
        if (c == caller)
          return;
        for (int j = 0; j < c->NValues(); ++j)
        {
          if (c->LinkedParamIdx(j) == paramIdx)
            c->ApplyDelegateValue(value, j);
        }
      });
}

int IGraphics::RecordParamUnderPoint(float x, float y)
{
  IControl* control = FindControlAt(false, false, 0, x, y);
  mParamUnderMouse = control ? control->LinkedParamIdx(0) : -1;
  return mParamUnderMouse;
}

int IGraphics::TakeParamUnderMouse()
{
  const int paramIdx = mParamUnderMouse;
  mParamUnderMouse = -1;
  return paramIdx;
}

// ---- Size and scale -----------------------------------------------------------------------------

void IGraphics::SetSizeAndScale(int width, int height, float drawScale, bool needsPlatformResize)
{
  if (!std::isfinite(drawScale) || drawScale <= 0.f)
    return;
  width = std::clamp(width, mEditorDelegate->mViewMinWidth, mEditorDelegate->mViewMaxWidth);
  height = std::clamp(height, mEditorDelegate->mViewMinHeight, mEditorDelegate->mViewMaxHeight);
  drawScale = std::clamp(drawScale, mMinUserScale, mMaxUserScale);
  if (width == mEditorWidth && height == mEditorHeight && drawScale == mUserScale)
    return;
  DropCaptures();
  mUserScale = drawScale;
  mEditorWidth = width;
  mEditorHeight = height;
  if (mResizeHandle)
    mResizeHandle->OnScaleChanged();
  RequestPlatformResize(needsPlatformResize);
  ForAllControls([](IControl* c) { c->OnBoundsChanged(); });
  MarkAllControlsDirty();
  ResizeDrawSurface();
  // A layout used with relayout must rebuild or reposition its controls: nothing is removed first.
  if (mRelayoutAfterResize)
    mEditorDelegate->BuildEditorLayout(this);
}

void IGraphics::RequestPlatformResize(bool needsPlatformResize)
{
  // Each side times the draw scale, truncated, times the window's own factor, truncated again.
  const int pixelWidth =
      static_cast<int>(static_cast<int>(mEditorWidth * mUserScale) * WindowScaleFactor());
  const int pixelHeight =
      static_cast<int>(static_cast<int>(mEditorHeight * mUserScale) * WindowScaleFactor());
  ResizeNativeView(
      mEditorDelegate->ResizeRequestFromEditor(pixelWidth, pixelHeight, needsPlatformResize));
}

void IGraphics::ApplyScreenScale(float screenScale)
{
  if (!std::isfinite(screenScale) || screenScale <= 0.f)
    return;
  mBackingScale = screenScale;
  RequestPlatformResize(true);
  ForAllControls([](IControl* c) { c->OnScaleChanged(); });
  MarkAllControlsDirty();
  ResizeDrawSurface();
}

void IGraphics::SetDrawUnionOnly(bool unionOnly)
{
  mDrawUnionOnly = unionOnly;
  MarkAllControlsDirty();
}

void IGraphics::SetTooltipsEnabled(bool enable)
{
  mTooltipsEnabled = enable;
  if (enable)
    mHoverEnabled = true;
}

void IGraphics::NotifyAppearanceChange(int appearance)
{
  if (mAppearanceChanged)
    mAppearanceChanged(appearance);
}

int IGraphics::ChangeCursorShape(int kind)
{
  const int previous = mCursorKind;
  mCursorKind = kind;
  return previous;
}

// ---- The delegate's link ------------------------------------------------------------------------

namespace link
{

void DeleteGraphics(IGraphics* graphics) { delete graphics; }

void* CreateEditorView(IGraphics& graphics, void* parent)
{
  return graphics.CreateEditorView(parent);
}

bool DisposeAfterCurrentCall(IGraphics& graphics, const std::function<void()>& dispose)
{
  return graphics.DisposeAfterCurrentCall(dispose);
}

void DestroyEditorView(IGraphics& graphics)
{
  // The plug-in side is whole here: a drag cut short by the close ends its gestures.
  graphics.EndUserInput();
  graphics.DestroyEditorView();
}

void SetSizeAndScale(IGraphics& graphics, int width, int height, float scale,
                     bool needsPlatformResize)
{
  graphics.SetSizeAndScale(width, height, scale, needsPlatformResize);
}

int Width(const IGraphics& graphics) { return graphics.Width(); }

int Height(const IGraphics& graphics) { return graphics.Height(); }

float DrawScale(const IGraphics& graphics) { return graphics.GetDrawScale(); }

void ApplyScreenScale(IGraphics& graphics, float scale) { graphics.ApplyScreenScale(scale); }

void QueryPointerPosition(IGraphics& graphics, float& x, float& y)
{
  graphics.QueryPointerPosition(x, y);
}

bool DispatchKeyDown(IGraphics& graphics, float x, float y, const IKeyPress& key)
{
  return graphics.DispatchKeyDown(x, y, key);
}

bool DispatchKeyUp(IGraphics& graphics, float x, float y, const IKeyPress& key)
{
  return graphics.DispatchKeyUp(x, y, key);
}

IControl* ControlWithTag(IGraphics& graphics, int ctrlTag)
{
  return graphics.ControlWithTag(ctrlTag);
}

int ListedControlCount(const IGraphics& graphics) { return graphics.NControls(); }

IControl* ListedControlAt(IGraphics& graphics, int index) { return graphics.GetControl(index); }

int ValueCount(const IControl& control) { return control.NValues(); }

int ParamIdxOf(const IControl& control, int valIdx) { return control.LinkedParamIdx(valIdx); }

void ApplyDelegateValue(IControl& control, double normalised, int valIdx)
{
  // A control without that value (one without values at all) has nothing to take it.
  if (valIdx >= 0 && valIdx < control.NValues())
    control.ApplyDelegateValue(normalised, valIdx);
}

void OnDelegateMessage(IControl& control, int msgTag, int dataSize, const void* data)
{
  control.OnDelegateMessage(msgTag, dataSize, data);
}

bool ReceivesMidi(const IControl& control) { return control.mReceivesMidi; }

void OnDelegateMidi(IControl& control, const IMidiMsg& msg) { control.OnDelegateMidi(msg); }

}  // namespace link

}  // namespace iplug::igraphics
