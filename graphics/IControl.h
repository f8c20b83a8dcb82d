#pragma once
// The base of every element of the editor. A control owns a rectangle, a text style, a blend, a set
// of behaviour flags and a list of bound values, each optionally linked to a plug-in parameter.
// Values are kept normalised to 0..1; every user change is committed by MarkDirty(true, ...), which
// clamps the values, sends the bound ones to the plug-in, updates the peer controls and calls the
// action function. The graphics object owns its controls once they are attached and sets their
// back-pointers; everything here runs on the main thread.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "IGraphicsConstants.h"
#include "IGraphicsStructs.h"
#include "WDLStringBuf.h"

namespace iplug
{
class IEditorDelegate;
class IParam;
struct IMidiMsg;
}  // namespace iplug

namespace iplug::igraphics
{
class IGraphics;
class IPopupMenu;
class IControl;

// A gesture event from a touch platform (the Cocoa view sends none). The kind is the key of the
// handlers; the position is in editor units.
struct ITaggedEventInfo
{
  int32_t kind = 0;
  float x = 0.f;
  float y = 0.f;
};

using IActionFunction = std::function<void(IControl*)>;
using IAnimationFunction = std::function<void(IControl*)>;
using ITaggedEventHandler = std::function<void(IControl*, const ITaggedEventInfo&)>;

class IControl
{
public:
  // One value bound to paramIdx (-1: a value without parameter).
  IControl(const IRECT& bounds, int paramIdx, IActionFunction action = nullptr);
  // One value per listed parameter index, in order; an empty list gives no values.
  IControl(const IRECT& bounds, const std::vector<int>& paramIdxs,
           IActionFunction action = nullptr);
  // One value without parameter.
  explicit IControl(const IRECT& bounds, IActionFunction action = nullptr);
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Events [main-thread], routed by the graphics object ----------------------------------
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseReleased(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDragged(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/,
                              const IMouseMod& /*mod*/)
  {
  }
  virtual void OnMouseDoubleClicked(float x, float y, const IMouseMod& mod);
  virtual void OnScrollWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*delta*/) {}
  virtual bool OnKeyPressed(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  virtual bool OnKeyReleased(float /*x*/, float /*y*/, const IKeyPress& /*key*/) { return false; }
  virtual void OnMouseHover(float x, float y, const IMouseMod& mod);  // every move over it
  virtual void OnMouseExited();
  virtual void OnTouchAborted(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnFileDropped(const char* /*path*/) {}
  virtual void OnScaleChanged() {}
  virtual void OnBoundsChanged() {}
  virtual void OnPrepare() {}   // first step of attaching
  virtual void OnAttached() {}  // after joining the graphics object's list
  virtual void OnDelegateMessage(int /*msgTag*/, int /*dataSize*/, const void* /*data*/) {}
  virtual void OnDelegateMidi(const IMidiMsg& /*msg*/) {}
  virtual bool HandleTaggedEvent(const ITaggedEventInfo& info);
  virtual void FillContextMenu(IPopupMenu& /*menu*/) {}
  // The result of a value menu. The chosen item index is read as the real value of the parameter
  // (item i means value i): right for parameters whose display texts are the values 0..n-1 in
  // order, as SetupEnum, SetupBool and SetupPitch make them.
  virtual void OnMenuChoice(IPopupMenu* menu, int valIdx);
  virtual void OnTextEntryDone(const char* /*text*/, int /*valIdx*/) {
  }                                                       // a value without parameter
  virtual void OnContextMenuChoice(int /*itemIndex*/) {}  // -1 when dismissed

  // ---- Drawing [main-thread] ---------------------------------------------------------------
  virtual void DrawSelf(IGraphics& g) = 0;
  virtual void DrawAutomationMark(IGraphics& g);

  // ---- Values [main-thread] ----------------------------------------------------------------
  // Throws std::out_of_range for a value index outside the list (and changes nothing).
  virtual void BindParameter(int paramIdx, int valIdx);
  virtual int ValueIndexAt(float x, float y) const;  // 0 with exactly one value, else -1
  // A value from the plug-in side; ignored while this control holds a capture.
  virtual void ApplyDelegateValue(double normalised, int valIdx);
  virtual void ApplyUserValue(double normalised, int valIdx);  // commits when it differs
  virtual void ResetToDefault(int valIdx);
  virtual void StoreValue(double normalised, int valIdx);  // plain store; every change passes here

  // ---- Appearance and geometry [main-thread] -----------------------------------------------
  virtual void SetTextStyle(const IText& style) { mTextStyle = style; }
  virtual void MoveTo(float x, float y);
  virtual void ResizeTo(float w, float h);
  virtual void SetHidden(bool hide);
  virtual void SetDisabledState(bool disable);
  virtual bool HitTest(float x, float y) const;

  // ---- Redraw and commit [main-thread] ------------------------------------------------------
  // Clamps the values (NaN becomes 0) and marks the control for redrawing; with triggerAction
  // also sends the bound values to the plug-in, updates the peers and calls the action.
  virtual void MarkDirty(bool triggerAction, int valIdx = -1);
  virtual void MarkClean() { mNeedsRedraw = false; }
  virtual bool NeedsRedraw() const { return mAnimationStep ? true : mNeedsRedraw; }
  virtual void OnIdleTick() {}
  // Sets a value from a pointer position in area; a zero-size span leaves the value unchanged.
  virtual void SetValueFromPointer(EDirection dir, const IRECT& area, int valIdx, float x, float y,
                                   double lo = 0.0, double hi = 1.0);
  virtual void FinishAnimation();

  // ---- Non-virtual helpers [main-thread] ----------------------------------------------------
  int NValues() const { return static_cast<int>(mValues.size()); }
  int LinkedParamIdx(int valIdx) const;      // -1 when unbound or outside the list
  IParam* LinkedParam(int valIdx) const;     // null when unbound or not a parameter of the delegate
  double NormalizedValue(int valIdx) const;  // 0 outside the list
  int ValueIndexForParam(int paramIdx) const;  // first value bound to it, -1 when none
  void PromptForValue(int valIdx);
  void PromptForValue(const IRECT& area, int valIdx);  // no redraw request
  void SetAutomationMark(bool show, int kind);
  void SetAnimationTiming(int durationMs);  // the caller installs mAnimationStep just before
  double AnimationElapsedFraction() const;  // 0 without a step; above 1 once the time has passed
  IControl* AddTaggedEventHandler(int kind, ITaggedEventHandler handler);

  // The back-pointers, set by the graphics object when it attaches the control.
  IGraphics* GetUI() const { return mOwnerGraphics; }
  IEditorDelegate* GetDelegate() const { return mEditorDelegate; }
  void SetDelegate(IEditorDelegate* delegate) { mEditorDelegate = delegate; }
  void SetGraphics(IGraphics* graphics) { mOwnerGraphics = graphics; }

  IRECT mBounds;
  IRECT mHitArea;
  WDL_StringBuf mGroupName;
  IText mTextStyle = kTextDefault;
  IBlendSpec mBlendSpec{kSourceOver, 1.f};
  int32_t mEntryMaxChars = 7;
  bool mNeedsRedraw = true;
  bool mIsHidden = false;
  bool mIsDisabled = false;
  bool mNoValuePrompt = true;  // the value prompt and menu results are refused
  bool mDoubleClickIsClick = false;
  bool mHoverWhileDisabled = false;
  bool mClicksWhileDisabled = false;
  bool mMouseTransparent = false;
  bool mReceivesMidi = false;
  bool mAcceptsMultiTouch = false;
  bool mEntryShowsUnit = false;
  bool mHovered = false;
  WDL_StringBuf mTooltipText;
  IColor mAutomationMarkColor = kColorRed;
  bool mShowAutomationMark = false;
  IEditorDelegate* mEditorDelegate = nullptr;  // borrowed, outlives this
  IGraphics* mOwnerGraphics = nullptr;         // borrowed, owns this
  IActionFunction mOnAction;
  IActionFunction mOnAnimationEnd;
  IAnimationFunction mAnimationStep;
  double mAnimationStartMs = 0.0;  // steady clock
  double mAnimationLengthMs = 0.0;
  std::vector<IBoundValue> mValues;
  std::unordered_map<int, ITaggedEventHandler> mTaggedEventHandlers;
  int32_t mLastEventKind = 0;

private:
  // MarkDirty and ResetToDefault treat a control with exactly one value as if 0 was passed.
  int EffectiveIndex(int valIdx) const { return mValues.size() == 1 ? 0 : valIdx; }
  // Runs f(i) for value i, or for every value when i is negative.
  template <class F>
  void ForValues(int valIdx, F&& f)
  {
    if (valIdx < 0)
    {
      for (int i = 0; i < NValues(); ++i)
        f(i);
    }
    else if (valIdx < NValues())
    {
      f(valIdx);
    }
  }
};

// ---- Ready-made actions ---------------------------------------------------------------------
// [main-thread] Stored in mOnAction. The ripple and bubble actions come with the controls that
// need them.
void PlainClickAction(IControl* control);      // a 100 ms animation of PlainAnimationStep
void PlainAnimationStep(IControl* control);    // finishes once the elapsed fraction exceeds 1
inline constexpr int kClickAnimationMs = 100;  // click ripple and menu states

}  // namespace iplug::igraphics
