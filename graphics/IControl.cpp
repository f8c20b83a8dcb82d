/*
 * Base behaviour of an on-screen control that holds normalised values, each tied to a parameter
 * index or to -1 for none. Mouse, menu and pointer input is stored in these values and goes out
 * through MarkDirty, which clamps, flags a redraw and, when asked, sends to the delegate, the peer
 * controls and the action. Values coming from the delegate take the same path without the send.
 * Calls out may orphan the editor, so that is tested again between them.
 */
#include "IControl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "CFRunLoop.h"
#include "IEditorDelegate.h"
#include "IGraphics.h"
#include "IPlugParameter.h"
#include "IPopupMenu.h"

namespace iplug::igraphics
{

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction action)
    : mBounds(bounds), mHitArea(bounds), mOnAction(std::move(action))
{
  mValues.push_back(IBoundValue{paramIdx, 0.0});
}

IControl::IControl(const IRECT& bounds, const std::vector<int>& paramIdxs, IActionFunction action)
    : mBounds(bounds), mHitArea(bounds), mOnAction(std::move(action))
{
  for (int paramIdx : paramIdxs)
    mValues.push_back(IBoundValue{paramIdx, 0.0});
}

IControl::IControl(const IRECT& bounds, IActionFunction action) : IControl(bounds, -1, action) {}

IControl::~IControl() = default;

// ---- Events -------------------------------------------------------------------------------------

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mod.R)
    PromptForValue(ValueIndexAt(x, y));
}

void IControl::OnMouseDoubleClicked(float x, float y, const IMouseMod&)
{
  ResetToDefault(ValueIndexAt(x, y));
}

void IControl::OnMouseHover(float, float, const IMouseMod&)
{
  const bool was = mHovered;
  mHovered = true;
  if (!was)
    MarkDirty(false, -1);
}

void IControl::OnMouseExited()
{
  const bool was = mHovered;
  mHovered = false;
  if (was)
    MarkDirty(false, -1);
}

bool IControl::HandleTaggedEvent(const ITaggedEventInfo& info)
{
  auto it = mTaggedEventHandlers.find(info.kind);
  if (it == mTaggedEventHandlers.end())
    return false;
  // Set before the call, so the handler can already read which kind it is serving.
  mLastEventKind = info.kind;
  it->second(this, info);
  return true;
}

void IControl::OnMenuChoice(IPopupMenu* menu, int valIdx)
{
  if (!menu || valIdx < 0 || LinkedParamIdx(valIdx) < 0 || mNoValuePrompt)
    return;
  const IParam* param = LinkedParam(valIdx);
  if (!param)
    return;
  ApplyUserValue(param->ToNormalized(static_cast<double>(menu->GetChosenIndex())), valIdx);
}

// ---- Drawing ------------------------------------------------------------------------------------

void IControl::DrawAutomationMark(IGraphics& g)
{
  if (mShowAutomationMark)
    g.PaintCircle(mAutomationMarkColor, mBounds.R - 5.f, mBounds.T + 5.f, 2.f, nullptr);
}

// ---- Values -------------------------------------------------------------------------------------

void IControl::BindParameter(int paramIdx, int valIdx)
{
  // at() throws std::out_of_range for an index past the end, and for a negative one too, since the
  // cast makes it huge.
  mValues.at(static_cast<size_t>(valIdx)).mParamIdx = paramIdx;
  MarkDirty(false, -1);
}

// With several values the base class can't tell which one lies under the point and answers -1;
// PromptForValue then does nothing.
int IControl::ValueIndexAt(float, float) const { return NValues() == 1 ? 0 : -1; }

void IControl::ApplyDelegateValue(double normalised, int valIdx)
{
  if (valIdx < 0 || valIdx >= NValues())
    return;
  // While the user holds the control, values from the delegate are ignored so they don't pull it
  // away from the pointer.
  if (mOwnerGraphics && mOwnerGraphics->ControlIsCaptured(this))
    return;
  const double stored = mValues[static_cast<size_t>(valIdx)].mValue;
  if (normalised != stored || std::isnan(normalised))
  {
    StoreValue(normalised, valIdx);
    // No action is triggered, so the value is not echoed back to where it came from.
    MarkDirty(false, -1);
  }
}

// An out-of-range value such as 1.5 is stored first, then clamped to 1 by MarkDirty before the
// delegate sees it. An unchanged value sends nothing.
void IControl::ApplyUserValue(double normalised, int valIdx)
{
  if (valIdx < 0 || valIdx >= NValues())
    return;
  if (normalised != mValues[static_cast<size_t>(valIdx)].mValue)
  {
    StoreValue(normalised, valIdx);
    MarkDirty(true, valIdx);
  }
}

// Values with no linked parameter have no default and keep what they hold, yet the action still
// runs through MarkDirty.
void IControl::ResetToDefault(int valIdx)
{
  ForValues(EffectiveIndex(valIdx),
            [this](int i)
            {
              if (const IParam* param = LinkedParam(i))
                StoreValue(param->ToNormalized(param->Default()), i);
            });
  MarkDirty(true, valIdx);
}

void IControl::StoreValue(double normalised, int valIdx)
{
  if (valIdx >= 0 && valIdx < NValues())
    mValues[static_cast<size_t>(valIdx)].mValue = normalised;
}

// ---- Appearance and geometry --------------------------------------------------------------------

void IControl::MoveTo(float x, float y)
{
  x = std::fmax(x, 0.f);
  y = std::fmax(y, 0.f);
  // The hit area may differ from the bounds, so its offset is taken before they change: with
  // bounds at 10 and a hit area at 15, a move to 100 puts it at 105.
  const float hitDX = mHitArea.L - mBounds.L;
  const float hitDY = mHitArea.T - mBounds.T;
  mBounds = IRECT(x, y, x + mBounds.W(), y + mBounds.H());
  mHovered = false;
  OnBoundsChanged();
  const float hitL = x + hitDX;
  const float hitT = y + hitDY;
  mHitArea = IRECT(hitL, hitT, hitL + mHitArea.W(), hitT + mHitArea.H());
  mHovered = false;
}

void IControl::ResizeTo(float w, float h)
{
  w = std::fmax(w, 0.f);
  h = std::fmax(h, 0.f);
  mBounds = IRECT(mBounds.L, mBounds.T, mBounds.L + w, mBounds.T + h);
  // Resizing drops any separate hit area; doing so before OnBoundsChanged lets that hook set
  // another.
  mHitArea = mBounds;
  mHovered = false;
  OnBoundsChanged();
}

void IControl::SetHidden(bool hide)
{
  mIsHidden = hide;
  MarkDirty(false, -1);
}

void IControl::SetDisabledState(bool disable)
{
  mIsDisabled = disable;
  mBlendSpec.mWeight = disable ? 0.25f : 1.f;
  MarkDirty(false, -1);
}

// Right and bottom edges are excluded, so a point on the border shared by two adjacent controls
// hits only one of them.
bool IControl::HitTest(float x, float y) const
{
  return x >= mHitArea.L && x < mHitArea.R && y >= mHitArea.T && y < mHitArea.B;
}

// ---- Redraw and commit --------------------------------------------------------------------------

void IControl::MarkDirty(bool triggerAction, int valIdx)
{
  // Clamping runs even without the action, so drawing too sees values within 0 to 1; -0.2 becomes
  // 0.
  const int index = EffectiveIndex(valIdx);
  // fmax/fmin drop a NaN in favour of the bound, so no path commits a NaN to a parameter.
  ForValues(index,
            [this](int i) {
              StoreValue(std::fmin(std::fmax(mValues[static_cast<size_t>(i)].mValue, 0.0), 1.0), i);
            });
  mNeedsRedraw = true;
  if (!triggerAction)
    return;
  // The host hears of each value and may dispose of the plug-in then: nothing more is done.
  auto orphaned = [this] { return mOwnerGraphics && mOwnerGraphics->IsOrphaned(); };
  ForValues(index,
            [&](int i)
            {
              const int paramIdx = mValues[static_cast<size_t>(i)].mParamIdx;
              // Values without a parameter are skipped; the orphan test runs per value because
              // sending the previous one may have ended the editor.
              if (paramIdx < 0 || orphaned())
                return;
              if (mEditorDelegate)
                mEditorDelegate->SetParamFromEditor(paramIdx,
                                                    mValues[static_cast<size_t>(i)].mValue);
              if (mOwnerGraphics && !orphaned())
                mOwnerGraphics->UpdatePeers(this, i);
            });
  // The action comes after the values are sent, and runs even for a control bound to no parameter.
  if (mOnAction && !orphaned())
    mOnAction(this);
}

void IControl::SetValueFromPointer(EDirection dir, const IRECT& area, int valIdx, float x, float y,
                                   double lo, double hi)
{
  const bool alongX = dir == kAlongX;
  const float span = alongX ? area.R - area.L : area.B - area.T;
  // An area without extent, or a point that is not a number, gives no position: the value stays
  // as it is.
  if (!(span > 0.f) || !std::isfinite(x) || !std::isfinite(y))
    return;
  x = std::clamp(x, area.L, area.R);
  y = std::clamp(y, area.T, area.B);
  // Screen y grows downwards, so the vertical axis is flipped: in an area from 0 to 100, y = 25
  // gives 0.75.
  double v = alongX ? (x - area.L) / span : 1.0 - (y - area.T) / span;
  // Snaps to steps of 0.001, so 0.12345 becomes 0.123, and limits afterwards, so lo and hi win
  // over the grid. std::clamp needs lo <= hi.
  v = std::clamp(std::round(v / 0.001) * 0.001, lo, hi);
  ForValues(valIdx, [this, v](int i) { StoreValue(v, i); });
  MarkDirty(true, valIdx);
}

void IControl::FinishAnimation()
{
  // Cleared before the end function runs, so that function can start a new animation without it
  // being wiped here.
  mAnimationStep = nullptr;
  MarkDirty(false, -1);
  if (mOnAnimationEnd)
  {
    // Copied: the end function may install a new one.
    IActionFunction onEnd = mOnAnimationEnd;
    onEnd(this);
  }
}

// ---- Helpers ------------------------------------------------------------------------------------

int IControl::LinkedParamIdx(int valIdx) const
{
  if (valIdx < 0 || valIdx >= NValues())
    return -1;
  return mValues[static_cast<size_t>(valIdx)].mParamIdx;
}

IParam* IControl::LinkedParam(int valIdx) const
{
  const int paramIdx = LinkedParamIdx(valIdx);
  if (paramIdx < 0 || !mEditorDelegate)
    return nullptr;
  return mEditorDelegate->GetParam(paramIdx);
}

double IControl::NormalizedValue(int valIdx) const
{
  if (valIdx < 0 || valIdx >= NValues())
    return 0.0;
  return mValues[static_cast<size_t>(valIdx)].mValue;
}

int IControl::ValueIndexForParam(int paramIdx) const
{
  for (int i = 0; i < NValues(); ++i)
  {
    if (mValues[static_cast<size_t>(i)].mParamIdx == paramIdx)
      return i;
  }
  return -1;
}

void IControl::PromptForValue(int valIdx)
{
  const IParam* param = LinkedParam(valIdx);
  if (valIdx < 0 || !param || mNoValuePrompt)
    return;
  IRECT area = mBounds;
  if (param->CountDisplayTexts() == 0)
  {
    // With no display texts the prompt takes a 40 by 16 box centred on the control: bounds of (0,
    // 0, 100, 50) give (30, 17, 70, 33).
    const float cx = (mBounds.L + mBounds.R) / 2.f;
    const float cy = (mBounds.T + mBounds.B) / 2.f;
    area = IRECT(cx - 20.f, cy - 8.f, cx + 20.f, cy + 8.f);
  }
  // A synchronous menu may have removed this control through its action, or left the editor
  // orphaned: redraw only when the graphics object still holds it and is not.
  IGraphics* graphics = mOwnerGraphics;
  if (!graphics)
    return;
  graphics->PromptForValue(*this, area, valIdx);
  if (!graphics->IsOrphaned() && graphics->HoldsControl(this))
    MarkDirty(false, -1);
}

void IControl::PromptForValue(const IRECT& area, int valIdx)
{
  if (valIdx >= 0 && LinkedParamIdx(valIdx) >= 0 && !mNoValuePrompt && mOwnerGraphics)
    mOwnerGraphics->PromptForValue(*this, area, valIdx);
}

void IControl::SetAutomationMark(bool show, int kind)
{
  static constexpr IColor kMarkColors[] = {kColorRed, kColorBlue, kColorGreen, kColorYellow};
  // Any other kind keeps the current colour but still shows or hides the mark.
  if (kind >= 0 && kind < 4)
    mAutomationMarkColor = kMarkColors[kind];
  mShowAutomationMark = show;
  MarkDirty(false, -1);
}

void IControl::SetAnimationTiming(int durationMs)
{
  mAnimationStartMs = CFCompatSteadyMilliseconds();
  mAnimationLengthMs = durationMs;
}

double IControl::AnimationElapsedFraction() const
{
  if (!mAnimationStep)
    return 0.0;
  // A zero duration has passed at once (and must not divide 0 by 0 into a fraction that never
  // exceeds 1).
  if (!(mAnimationLengthMs > 0.0))
    return std::numeric_limits<double>::infinity();
  return (CFCompatSteadyMilliseconds() - mAnimationStartMs) / mAnimationLengthMs;
}

IControl* IControl::AddTaggedEventHandler(int kind, ITaggedEventHandler handler)
{
  // emplace keeps an existing entry, so a second handler for the same kind is ignored.
  mTaggedEventHandlers.emplace(kind, std::move(handler));
  if (mOwnerGraphics)
    mOwnerGraphics->EnableTaggedEventKind(kind);
  return this;
}

// ---- Ready-made actions -------------------------------------------------------------------------

void PlainAnimationStep(IControl* control)
{
  if (control->AnimationElapsedFraction() > 1.0)
    control->FinishAnimation();
}

void PlainClickAction(IControl* control)
{
  // The step needs fresh timing with it: a start time left from an earlier animation could make it
  // finish at once.
  control->mAnimationStep = PlainAnimationStep;
  control->SetAnimationTiming(kClickAnimationMs);
}

}  // namespace iplug::igraphics
