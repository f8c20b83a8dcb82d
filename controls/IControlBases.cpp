/*
 * Turns presses, drags and wheel steps into changes of value 0. Handlers store the new value first
 * and call MarkDirty(true, -1) after it, because that call commits whatever is stored;
 * MarkDirty(false, -1) marks a change of look or state only. Relative drags keep their own running
 * position in mDragValue, which BeginDrag loads from value 0 and DragRelative advances, so a drag
 * must open with BeginDrag and close with EndDrag. Parameters with a step go through their
 * real-unit grid on the way, while others move freely between 0 and 1.
 */
#include "IControlBases.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug::igraphics
{

// ---- Button -------------------------------------------------------------------------------------

IButtonControlBase::IButtonControlBase(const IRECT& bounds, IActionFunction action)
    : IControl(bounds, -1, std::move(action))
{
  mDoubleClickIsClick = true;
}

void IButtonControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  StoreValue(1.0, 0);
  MarkDirty(true, -1);
}

void IButtonControlBase::FinishAnimation()
{
  // Stored before the base class runs, so anything it triggers already sees the button released.
  StoreValue(0.0, 0);
  IControl::FinishAnimation();
}

// ---- Switch -------------------------------------------------------------------------------------

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, IActionFunction action,
                                       int numStates)
    : IControl(bounds, paramIdx, std::move(action)), mStateCount(numStates), mStateDisabled(4096)
{
  mDoubleClickIsClick = true;
  SyncDisabledStates();
}

void ISwitchControlBase::SyncDisabledStates()
{
  // The old size is read before the resize because only the slots from there up lack a value.
  // Growing from 2 to 5 states clears flags 2, 3 and 4; shrinking clears nothing.
  const int had = mStateDisabled.GetSize();
  const int want = std::max(0, static_cast<int>(mStateCount));
  mStateDisabled.Resize(want);
  if (mStateDisabled.GetSize() != want)
    return;  // out of memory: the old flags stay, indices are checked against them
  for (int i = had; i < want; ++i)
    mStateDisabled.Get()[i] = false;
}

void ISwitchControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  // With 4 states the step is 1/3, so clicks go 0, 1/3, 2/3, 1 and back to 0. With two states any
  // value other than exactly 0 goes to 0, so 0.3 counts as on. With fewer than two states the
  // value is set to 0 and still committed.
  const int n = mStateCount;
  const double v = NormalizedValue(0);
  double next = 0.0;
  if (n == 2)
  {
    next = v == 0.0 ? 1.0 : 0.0;
  }
  else if (n > 2)
  {
    // One epsilon of slack, so a sum that rounds just above 1 still reaches the last state.
    next = v + 1.0 / (n - 1);
    if (next > 1.0 + std::numeric_limits<double>::epsilon())
      next = 0.0;
  }
  StoreValue(next, 0);
  mSwitchPressed = true;
  MarkDirty(true, -1);
}

void ISwitchControlBase::OnMouseReleased(float, float, const IMouseMod&)
{
  mSwitchPressed = false;
  MarkDirty(false, -1);
}

void ISwitchControlBase::OnPrepare()
{
  if (const IParam* param = LinkedParam(0))
  {
    // Both ends of the range count as states, so 0 to 3 gives 4. This assumes states one unit
    // apart. An unbound switch keeps the count given to the constructor.
    mStateCount = static_cast<int>(param->Max() - param->Min()) + 1;
    SyncDisabledStates();
  }
}

void ISwitchControlBase::DisableAllStates(bool disable)
{
  for (int i = 0; i < mStateDisabled.GetSize(); ++i)
  {
    mStateDisabled.Get()[i] = disable;
    MarkDirty(false, -1);
  }
  MarkDirty(false, -1);
}

void ISwitchControlBase::DisableState(int index, bool disable)
{
  // Both limits are needed: mStateCount is a public field and can exceed the flag buffer after a
  // failed resize or a direct write.
  if (index >= 0 && index < mStateCount && index < mStateDisabled.GetSize())
    mStateDisabled.Get()[index] = disable;
  MarkDirty(false, -1);
}

bool ISwitchControlBase::IsStateDisabled(int index) const
{
  if (index < 0 || index >= mStateCount || index >= mStateDisabled.GetSize())
    return false;
  return mStateDisabled.Get()[index];
}

int ISwitchControlBase::SelectedIndex() const
{
  if (mStateCount < 2)
    return 0;
  // Adding 0.5 before the cast rounds to the nearest state instead of down. With 4 states, 0.3
  // gives 0.9 + 0.5 = 1.4, so state 1.
  return static_cast<int>(NormalizedValue(0) * (mStateCount - 1) + 0.5);
}

// ---- Knob and slider drags ----------------------------------------------------------------------

IDragControlBase::IDragControlBase(const IRECT& bounds, int paramIdx, IActionFunction action,
                                   EDirection dir, double gearing)
    : IControl(bounds, paramIdx, std::move(action)), mAxis(dir), mDragGearing(gearing)
{
}

IParam* IDragControlBase::SteppedParam() const
{
  IParam* param = LinkedParam(0);
  if (param && param->HasFlag(IParam::kFlagStepped) && param->Step() > 0.0)
    return param;
  return nullptr;
}

double IDragControlBase::Snap(const IParam& param, double normalised)
{
  // Steps are even in real units but not necessarily in normalised ones, so the value goes through
  // the parameter's shape, is snapped there and is mapped back. The clamp follows the snap because
  // rounding to a step that does not divide the range could land beyond an end.
  const double real = param.GetShape().ValueAt(param, normalised);
  const double snapped = std::clamp(param.Snap(real), param.Min(), param.Max());
  return std::clamp(param.GetShape().PositionOf(param, snapped), 0.0, 1.0);
}

void IDragControlBase::DragRelative(const IRECT& span, float dX, float dY, const IMouseMod& mod)
{
  const double gearing = IsFine(mod) ? mDragGearing * 10.0 : mDragGearing;
  // The vertical extent is top minus bottom, negative for an upright span, so an upward move
  // (negative dY) raises the value. With a span 100 high and gearing 4, a dY of -20 adds -20 /
  // -100 / 4 = 0.05; a fine event adds 0.005.
  const double extent = mAxis == kAlongX ? span.R - span.L : span.T - span.B;
  const double delta = mAxis == kAlongX ? dX : dY;
  // A span or gearing of zero gives no scale: the value stays.
  if (extent == 0.0 || gearing == 0.0)
    return;
  // Overshoot past an end is dropped, so the value responds as soon as the drag reverses.
  const double v = std::clamp(mDragValue + delta / extent / gearing, 0.0, 1.0);
  // std::clamp lets a NaN through, and once in mDragValue it would spoil each later move of the
  // drag.
  if (std::isnan(v))
    return;
  // The unsnapped position is kept and only the stored value is snapped. Otherwise moves smaller
  // than half a step would be rounded away each time and a slow drag would never leave its step.
  mDragValue = v;
  const IParam* stepped = SteppedParam();
  StoreValue(stepped ? Snap(*stepped, v) : v, 0);
  MarkDirty(true, -1);
}

void IDragControlBase::BeginDrag(float x, float y, const IMouseMod& mod)
{
  mDragValue = NormalizedValue(0);
  // EndDrag tests mConcealPointer again before showing the pointer, so the flag must not change
  // during a drag or the two calls no longer pair up.
  if (mConcealPointer && GetUI())
    GetUI()->SetCursorHidden(true, true);
  if (mod.R)
    PromptForValue(ValueIndexAt(x, y));
}

void IDragControlBase::EndDrag()
{
  if (mConcealPointer && GetUI())
    GetUI()->SetCursorHidden(false, true);
  MarkDirty(false, -1);
}

void IDragControlBase::OnScrollWheel(float, float, const IMouseMod& mod, float delta)
{
  const double v = NormalizedValue(0);
  double next = v;
  if (const IParam* param = SteppedParam())
  {
    // Only the sign of delta counts here: one event moves one step, however large it is. A zero
    // delta leaves the value as it was.
    if (delta != 0.f)
    {
      const IParam::Shape& shape = param->GetShape();
      // The current value is put on the grid before the step is added. With a step of 1, a value
      // of 3.4 first becomes 3, and a wheel move up then gives 4.
      double real = std::clamp(param->Snap(shape.ValueAt(*param, v)), param->Min(), param->Max());
      real += delta > 0.f ? param->Step() : -param->Step();
      real = std::clamp(param->Snap(real), param->Min(), param->Max());
      next = std::clamp(shape.PositionOf(*param, real), 0.0, 1.0);
    }
  }
  else
  {
    // A delta of 1 moves the value by a hundredth of the range, or a thousandth in a fine event.
    next = v + delta * (IsFine(mod) ? 0.001 : 0.01);
  }
  StoreValue(next, 0);
  MarkDirty(true, -1);
}

// ---- Knob ---------------------------------------------------------------------------------------

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection dir,
                                   double gearing)
    : IDragControlBase(bounds, paramIdx, nullptr, dir, gearing)
{
}

IKnobControlBase::IKnobControlBase(const IRECT& bounds, IActionFunction action, EDirection dir,
                                   double gearing)
    : IDragControlBase(bounds, -1, std::move(action), dir, gearing)
{
}

void IKnobControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mKnobDragging = true;
  BeginDrag(x, y, mod);
}

void IKnobControlBase::OnMouseReleased(float, float, const IMouseMod&)
{
  mKnobDragging = false;
  EndDrag();
}

void IKnobControlBase::OnMouseDragged(float, float, float dX, float dY, const IMouseMod& mod)
{
  // Only movement counts, so the knob does not jump to the pointer. At gearing 4 and a span of 50,
  // the full range takes 200 units of travel.
  DragRelative(DragBounds(), dX, dY, mod);
}

// ---- Slider -------------------------------------------------------------------------------------

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection dir,
                                       double gearing, float handleSize)
    : IDragControlBase(bounds, paramIdx, nullptr, dir, gearing), mThumbSize(handleSize)
{
}

ISliderControlBase::ISliderControlBase(const IRECT& bounds, IActionFunction action, EDirection dir,
                                       double gearing, float handleSize)
    : IDragControlBase(bounds, -1, std::move(action), dir, gearing), mThumbSize(handleSize)
{
}

void ISliderControlBase::OnBoundsChanged()
{
  // Hit area and track are both reset to the full bounds, so a subclass with a narrower track must
  // set it after this has run.
  mHitArea = mBounds;
  mTrackRect = mBounds;
  mHovered = false;
  MarkDirty(false, -1);
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mSliderDragging = true;
  // An unstepped slider jumps to the pointer at once, and this must come before BeginDrag, which
  // takes its starting position from value 0. A stepped slider keeps its value on the press and
  // changes only with movement.
  if (!SteppedParam())
    SetValueFromPointer(mAxis, mTrackRect, -1, x, y, 0.0, 1.0);
  BeginDrag(x, y, mod);
}

void ISliderControlBase::OnMouseReleased(float, float, const IMouseMod&)
{
  mSliderDragging = false;
  EndDrag();
}

void ISliderControlBase::OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  // A hidden, locked pointer gives no useful position, so those drags use movement alone; a touch
  // or a visible pointer can be followed directly.
  if ((mod.IsTouch() || !mConcealPointer) && !SteppedParam())
    SetValueFromPointer(mAxis, mTrackRect, -1, x, y, 0.0, 1.0);
  else
    DragRelative(mTrackRect, dX, dY, mod);
}

}  // namespace iplug::igraphics
