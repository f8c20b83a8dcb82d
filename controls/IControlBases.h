#pragma once
// The four interaction models of the library, on value 0 of a control: a momentary button, a
// switch stepping through states, a knob dragged along one axis with gearing, and a slider
// dragged within a track. They handle input only and draw nothing; committing (parameter, peers,
// action) happens in IControl::MarkDirty. Everything runs on the main thread.

#include "IControl.h"
#include "WDLHeapBuf.h"

namespace iplug::igraphics
{

// [main-thread] Momentary: value 1 while pressed, back to 0 when the animation its action started
// finishes.
class IButtonControlBase : public IControl
{
public:
  IButtonControlBase(const IRECT& bounds, IActionFunction action);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void FinishAnimation() override;
};

// [main-thread] A click advances to the next of mStateCount states, wrapping after the last.
class ISwitchControlBase : public IControl
{
public:
  ISwitchControlBase(const IRECT& bounds, int paramIdx, IActionFunction action, int numStates);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override;
  // Takes the state count from a bound parameter; the disabled flags follow the new count.
  void OnPrepare() override;

  // [main-thread] Indices outside the states are ignored (read as enabled).
  void DisableAllStates(bool disable);
  void DisableState(int index, bool disable);
  bool IsStateDisabled(int index) const;
  // The state nearest value 0 (0 with fewer than two states).
  int SelectedIndex() const;

  int32_t mStateCount;
  WDL_TypedBuf<bool> mStateDisabled;
  bool mSwitchPressed = false;

protected:
  // Resizes the disabled flags to mStateCount, keeping existing flags, new ones enabled.
  void SyncDisabledStates();
};

// [main-thread] Shared by knobs and sliders: a fine (shift or control) event, and the relative drag
// and wheel step with snapping to a stepped parameter's grid.
class IDragControlBase : public IControl
{
public:
  IDragControlBase(const IRECT& bounds, int paramIdx, IActionFunction action, EDirection dir,
                   double gearing);

  void OnScrollWheel(float x, float y, const IMouseMod& mod, float delta) override;

  bool mConcealPointer = true;
  EDirection mAxis;
  double mDragGearing;
  double mDragValue = 0.0;

protected:
  static bool IsFine(const IMouseMod& mod) { return mod.S || mod.C; }
  // Value 0 bound to a parameter marked stepped with a step above 0: that parameter, else null.
  IParam* SteppedParam() const;
  // A normalised value snapped to the parameter's step grid and range.
  static double Snap(const IParam& param, double normalised);
  // The common press: the drag starts from value 0, the pointer is hidden and locked when
  // concealed, and a right-button press prompts for the value under it.
  void BeginDrag(float x, float y, const IMouseMod& mod);
  // The common release: the pointer shown again, the control redrawn.
  void EndDrag();
  // Moves mDragValue by the drag over span R (dX over R.R - R.L or dY over R.T - R.B), then
  // stores the (snapped) value and commits it.
  void DragRelative(const IRECT& span, float dX, float dY, const IMouseMod& mod);
};

// [main-thread] Relative drags along one axis over DragBounds.
class IKnobControlBase : public IDragControlBase
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection dir, double gearing);
  IKnobControlBase(const IRECT& bounds, IActionFunction action, EDirection dir, double gearing);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override;
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  // [main-thread] The span a full-scale drag covers.
  virtual IRECT DragBounds() const { return mHitArea; }

  bool mKnobDragging = false;
};

// [main-thread] Absolute (or, with a hidden pointer or stepped values, relative) drags in
// mTrackRect.
class ISliderControlBase : public IDragControlBase
{
public:
  ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection dir, double gearing,
                     float handleSize);
  ISliderControlBase(const IRECT& bounds, IActionFunction action, EDirection dir, double gearing,
                     float handleSize);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override;
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnBoundsChanged() override;

  IRECT mTrackRect;
  float mThumbSize;
  bool mSliderDragging = false;
};

}  // namespace iplug::igraphics
