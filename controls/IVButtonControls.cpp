/*
 * Draws and operates the vector label, button, switch, tab and radio controls. A resize goes to
 * OnBoundsChanged, which lays out mWidgetRect and whatever tab or handle rects depend on it;
 * drawing and hit tests then read those rects. Switch states are kept as a normalized value, with
 * state i of n at i / (n - 1), and SelectedIndex gives the index back. Changes are committed
 * through MarkDirty, whose action may delete the control, so code that follows must check that the
 * control still exists before it touches a member.
 */
#include "IVButtonControls.h"

#include <algorithm>

#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug::igraphics
{

namespace
{
// Blends each edge separately, so position and size change together. With L going from 0 to 40, p
// = 0.25 gives 10. p is not limited here; the caller has to cap it.
IRECT Lerp(const IRECT& a, const IRECT& b, float p)
{
  return IRECT(a.L + (b.L - a.L) * p, a.T + (b.T - a.T) * p, a.R + (b.R - a.R) * p,
               a.B + (b.B - a.B) * p);
}
}  // namespace

// ---- Label --------------------------------------------------------------------------------------

IVLabelControl::IVLabelControl(const IRECT& bounds, const char* text, const IVStyle& style)
    : ITextControl(bounds, text, kTextDefault, kColorClear, false), IVectorBase(style, false, false)
{
  mTextStyle = style.valueStyle;
  // IVectorBase is a separate base from the control, so it has to be given this pointer before
  // layout or drawing needs it.
  mOwnerControl = this;
  mLabelText.Set(text ? text : "");
}

void IVLabelControl::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  if (mText.GetLength() > 0)
  {
    // The shadow is drawn first so that the text covers it. A distance of 2 moves it by 2 on both
    // axes, and a disabled label has none.
    if (mVStyle.shadowed && !mIsDisabled)
    {
      const float d = mVStyle.shadowDistance;
      g.DrawTextInRect(mVStyle.valueStyle.WithFGColor(Color(kRoleShadow)), mText.Get(),
                       mBounds.GetTranslated(d, d), &mBlendSpec);
    }
    g.DrawTextInRect(mVStyle.valueStyle, mText.Get(), mBounds, &mBlendSpec);
  }
  if (mVStyle.framed)
    g.StrokeRect(Color(kRoleFrame), mBounds, &mBlendSpec, mVStyle.frameWidth);
}

// ---- Button -------------------------------------------------------------------------------------

IVButtonControl::IVButtonControl(const IRECT& bounds, IActionFunction action, const char* label,
                                 const IVStyle& style, bool labelInButton, bool valueInButton,
                                 int shape)
    : IButtonControlBase(bounds, std::move(action)),
      IVectorBase(style, labelInButton, valueInButton)
{
  mTextStyle = style.valueStyle;
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
  mShapeKind = shape;
}

void IVButtonControl::OnBoundsChanged()
{
  LayoutOwner(true);
  MarkDirty(false, -1);
}

void IVButtonControl::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  DrawBody(g);
  DrawLabelText(g);
  DrawValueText(g, false);
}

void IVButtonControl::DrawBody(IGraphics& g)
{
  DrawButtonShape(g, mShapeKind, mWidgetRect, NormalizedValue(0) != 0.0, mHovered, mIsDisabled);
}

// ---- Switch -------------------------------------------------------------------------------------

IVSwitchControl::IVSwitchControl(const IRECT& bounds, int paramIdx, const char* label,
                                 const IVStyle& style, bool valueInButton)
    : ISwitchControlBase(bounds, paramIdx, RippleClickAction, 2),
      IVectorBase(style, false, valueInButton)
{
  InitStyle(label, valueInButton);
}

IVSwitchControl::IVSwitchControl(const IRECT& bounds, IActionFunction action, const char* label,
                                 const IVStyle& style, int numStates, bool valueInButton)
    : ISwitchControlBase(bounds, -1, std::move(action), numStates),
      IVectorBase(style, false, valueInButton)
{
  InitStyle(label, valueInButton);
}

void IVSwitchControl::InitStyle(const char* label, bool valueInButton)
{
  mTextStyle = mVStyle.valueStyle;
  if (valueInButton)
  {
    mVStyle.valueStyle.mVAlign = kVAlignMiddle;
    mTextStyle.mVAlign = kVAlignMiddle;
  }
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
}

void IVSwitchControl::OnMouseExited()
{
  IControl::OnMouseExited();
  MarkDirty(false, -1);
}

void IVSwitchControl::OnBoundsChanged()
{
  LayoutOwner(true);
  MarkDirty(false, -1);
}

void IVSwitchControl::OnPrepare()
{
  ISwitchControlBase::OnPrepare();
  if (const IParam* param = LinkedParam(0))
  {
    param->WriteValueTextWithLabel(mValueText);
    if (mLabelText.GetLength() == 0)
      mLabelText.Set(param->NameString());
  }
}

void IVSwitchControl::MarkDirty(bool triggerAction, int)
{
  // Read before the base call, because the action run there may delete this control, and GetUI
  // could then no longer be called on it.
  IGraphics* graphics = GetUI();
  IControl::MarkDirty(triggerAction, -1);
  // The action may have removed (deleted) this control.
  if (graphics && !graphics->HoldsControl(this))
    return;
  if (const IParam* param = LinkedParam(0))
    param->WriteValueText(param->Value(), false, mValueText, true);
}

void IVSwitchControl::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  DrawLabelText(g);
  DrawBody(g);
  DrawValueText(g, false);
}

void IVSwitchControl::DrawBody(IGraphics& g)
{
  DrawButtonShape(g, mShapeKind, mWidgetRect, mSwitchPressed, mHovered, mIsDisabled);
}

// ---- Toggle -------------------------------------------------------------------------------------

IVToggleControl::IVToggleControl(const IRECT& bounds, int paramIdx, const char* label,
                                 const IVStyle& style, const char* offText, const char* onText)
    : IVSwitchControl(bounds, paramIdx, label, style, true), mTextWhenOff(offText ? offText : ""),
      mTextWhenOn(onText ? onText : "")
{
}

IVToggleControl::IVToggleControl(const IRECT& bounds, IActionFunction action, const char* label,
                                 const IVStyle& style, const char* offText, const char* onText,
                                 bool initialValue)
    : IVSwitchControl(bounds, std::move(action), label, style, 2, true),
      mTextWhenOff(offText ? offText : ""), mTextWhenOn(onText ? onText : "")
{
  StoreValue(initialValue ? 1.0 : 0.0, 0);
}

void IVToggleControl::DrawBody(IGraphics& g)
{
  // Reads the value, not mSwitchPressed as the base class does, so a toggle that is on still looks
  // pressed after the mouse is released.
  DrawButtonShape(g, mShapeKind, mWidgetRect, NormalizedValue(0) > 0.5, mHovered, mIsDisabled);
}

void IVToggleControl::DrawValueText(IGraphics& g, bool mouseOver)
{
  if (!HasPositiveArea(mValueRect))
    return;
  if (mouseOver)
    g.PaintRect(Color(kRoleHighlight), mValueRect, &mBlendSpec);
  // The same test as in DrawBody, so text and shape agree; exactly 0.5 counts as off in both.
  const WDL_StringBuf& text = NormalizedValue(0) > 0.5 ? mTextWhenOn : mTextWhenOff;
  if (text.GetLength() > 0)
    g.DrawTextInRect(mVStyle.valueStyle, text.Get(), mValueRect, &mBlendSpec);
}

// ---- Slide switch -------------------------------------------------------------------------------

IVSlideSwitchControl::IVSlideSwitchControl(const IRECT& bounds, int paramIdx, const char* label,
                                           const IVStyle& style, bool valueInButton,
                                           EDirection direction)
    : IVSwitchControl(bounds, paramIdx, label, style, valueInButton), mSlideDirection(direction)
{
  mOnAction = SlideAction;
}

IVSlideSwitchControl::IVSlideSwitchControl(const IRECT& bounds, IActionFunction action,
                                           const char* label, const IVStyle& style,
                                           bool valueInButton, EDirection direction, int numStates,
                                           int initialState)
    : IVSwitchControl(bounds, nullptr, label, style, numStates, valueInButton),
      mSlideDirection(direction)
{
  // The initial state is an index: state i of n sits at i / (n - 1).
  const double value = numStates > 1 ? static_cast<double>(initialState) / (numStates - 1) : 0.0;
  // The clamp catches an index outside the states: with 3 states, index 1 gives 0.5, while index 7
  // gives 3.5 and is stored as 1. Fewer than two states give 0, which avoids dividing by zero.
  StoreValue(std::clamp(value, 0.0, 1.0), 0);
  mOnAction = SlideAction;
  // mOnAction is taken by the glide, so the base was given a null action and the caller's function
  // waits here for the end of the animation.
  mOnAnimationEnd = std::move(action);
}

// Cuts the widget into n equal steps along the slide direction and sets the start, current and end
// rects together. With 3 states on a widget 90 wide, state 1 puts the handle at 30 to 60 and its
// end at 60 to 90; for state 2 the end wraps round to 0 to 30. A glide uses the rects left by the
// last call, so they must have been set for the old state before a click changes the value.
void IVSlideSwitchControl::PlaceHandle()
{
  const int n = mStateCount;
  if (n < 1)
    return;
  const IRECT& w = mWidgetRect;
  const bool alongX = mSlideDirection == kAlongX;
  const float step = (alongX ? w.W() : w.H()) / static_cast<float>(n);
  auto position = [&](int k)
  {
    const float a = step * static_cast<float>(k);
    return alongX ? IRECT(w.L + a, w.T, w.L + a + step, w.B)
                  : IRECT(w.L, w.T + a, w.R, w.T + a + step);
  };
  const int i = std::clamp(SelectedIndex(), 0, n - 1);
  mHandleStartRect = mHandleRect = position(i);
  mHandleEndRect = position((i + 1) % n);
  if (mValueOnWidget)
    mValueRect = mHandleRect;
}

void IVSlideSwitchControl::OnBoundsChanged()
{
  IVSwitchControl::OnBoundsChanged();
  PlaceHandle();
}

// Reached from SlideStep when the glide is over. The value already holds the new state, so
// PlaceHandle settles the handle there and prepares the end rect for the next click. This comes
// before the base call because the caller's action, which may delete the control, waits for the
// animation to end.
void IVSlideSwitchControl::FinishAnimation()
{
  PlaceHandle();
  IControl::FinishAnimation();
}

void IVSlideSwitchControl::MarkDirty(bool triggerAction, int valIdx)
{
  IGraphics* graphics = GetUI();
  IVSwitchControl::MarkDirty(triggerAction, valIdx);
  if (graphics && !graphics->HoldsControl(this))
    return;  // removed by its action
  // After a click, SlideAction has already set mAnimationStep, and the rects still describe the
  // old state and the one after it. Placing the handle now would make it jump to the new state and
  // then glide one state too far.
  if (!mAnimationStep)
    PlaceHandle();
}

void IVSlideSwitchControl::SlideAction(IControl* control)
{
  control->mAnimationStep = SlideStep;
  control->SetAnimationTiming(kClickAnimationMs);
}

void IVSlideSwitchControl::SlideStep(IControl* control)
{
  // The cast holds because SlideAction, which installs this step, is private and is set as the
  // action only by this class's constructors.
  auto* slide = static_cast<IVSlideSwitchControl*>(control);
  const double p = control->AnimationElapsedFraction();
  // Progress can pass 1 on the last frame, so it is capped: 1.07 draws the handle exactly on its
  // end rect. The end test below needs the uncapped value.
  slide->mHandleRect =
      Lerp(slide->mHandleStartRect, slide->mHandleEndRect, static_cast<float>(std::min(p, 1.0)));
  if (slide->mValueOnWidget)
    slide->mValueRect = slide->mHandleRect;
  // Must stay the last step, since ending the glide can lead to the caller's action, which may
  // delete the control.
  if (p > 1.0)
    control->FinishAnimation();
}

void IVSlideSwitchControl::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  DrawBody(g);
  DrawLabelText(g);
  if (!mAnimationStep)
    DrawValueText(g, false);
}

void IVSlideSwitchControl::DrawBody(IGraphics& g)
{
  PaintSlideTrack(g, mWidgetRect);
  DrawButtonShape(g, mShapeKind, mHandleRect, mSwitchPressed, mHovered, mIsDisabled);
}

void IVSlideSwitchControl::PaintSlideTrack(IGraphics& g, const IRECT&)
{
  if (!HasPositiveArea(mWidgetRect))
    return;
  // The radius comes from the handle's shorter side, not the track's: a 30 by 20 handle with a
  // rounding of 1 gives 10.
  const float radius = std::min(mHandleRect.W(), mHandleRect.H()) * 0.5f * mVStyle.cornerRounding;
  g.PaintRoundRect(Color(kRoleShadow), mWidgetRect, radius, nullptr);
}

// ---- Tab switch ---------------------------------------------------------------------------------

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, int paramIdx,
                                       const std::vector<const char*>& texts, const char* label,
                                       const IVStyle& style, int shape, EDirection direction)
    : ISwitchControlBase(bounds, paramIdx, RippleClickAction, static_cast<int>(texts.size())),
      IVectorBase(style, false, false), mTabRects(4096), mTabDirection(direction)
{
  Init(texts, label, shape);
}

IVTabSwitchControl::IVTabSwitchControl(const IRECT& bounds, IActionFunction action,
                                       const std::vector<const char*>& texts, const char* label,
                                       const IVStyle& style, int shape, EDirection direction)
    : ISwitchControlBase(bounds, -1, std::move(action), static_cast<int>(texts.size())),
      IVectorBase(style, false, false), mTabRects(4096), mTabDirection(direction)
{
  Init(texts, label, shape);
}

// The list holds plain pointers made with new in Init and OnPrepare; passing true frees the
// strings as well as the list.
IVTabSwitchControl::~IVTabSwitchControl() { mTabTexts.DeleteAllItems(true); }

void IVTabSwitchControl::Init(const std::vector<const char*>& texts, const char* label, int shape)
{
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
  mShapeKind = shape;
  for (const char* text : texts)
    mTabTexts.Add(new WDL_StringBuf(text ? text : ""));
  mVStyle.valueStyle.mAlign = kAlignCenter;
  mVStyle.valueStyle.mVAlign = kVAlignMiddle;
  mTextStyle = mVStyle.valueStyle;
}

const char* IVTabSwitchControl::TabText(int index) const
{
  const WDL_StringBuf* text = mTabTexts.Get(index);
  return text ? text->Get() : nullptr;
}

const char* IVTabSwitchControl::SelectedLabel() const
{
  const char* text = TabText(SelectedIndex());
  return text ? text : "";
}

void IVTabSwitchControl::OnBoundsChanged()
{
  LayoutOwner(false);
  // A widget without area has no tabs: radio buttons keep their size in a cell of any size.
  const int n = HasPositiveArea(mWidgetRect) ? std::max(0, static_cast<int>(mStateCount)) : 0;
  mTabRects.Resize(0);
  mTabRects.Resize(n);
  if (mTabRects.GetSize() == n)
  {
    const bool alongX = mTabDirection == kAlongX;
    for (int i = 0; i < n; ++i)
      mTabRects.Get()[i] =
          alongX ? mWidgetRect.GetGridCell(0, i, 1, n) : mWidgetRect.GetGridCell(i, 0, n, 1);
  }
  MarkDirty(false, -1);
}

// HitTest, clicks and hovering all ask this virtual function, so an override changes all three
// together.
int IVTabSwitchControl::TabIndexAt(float x, float y) const { return RectIndexAt(mTabRects, x, y); }

void IVTabSwitchControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int i = TabIndexAt(x, y);
  // With fewer than two states there is only the value 0 (i / (n - 1) would be 0 / 0).
  if (i >= 0)
    StoreValue(mStateCount > 1 ? static_cast<double>(i) / (mStateCount - 1) : 0.0, 0);
  MarkDirty(true, -1);
}

void IVTabSwitchControl::OnMouseHover(float x, float y, const IMouseMod& mod)
{
  mHoverTab = TabIndexAt(x, y);
  IControl::OnMouseHover(x, y, mod);
  MarkDirty(false, -1);
}

void IVTabSwitchControl::OnMouseExited()
{
  mHoverTab = -1;
  IControl::OnMouseExited();
  MarkDirty(false, -1);
}

void IVTabSwitchControl::OnPrepare()
{
  ISwitchControlBase::OnPrepare();
  const IParam* param = LinkedParam(0);
  // Texts given to the constructor win. This return also skips the label, so the parameter's name
  // fills an empty label only when the tab texts come from the parameter too.
  if (!param || mTabTexts.GetSize() > 0)
    return;
  for (int i = 0; i < mStateCount; ++i)
    mTabTexts.Add(new WDL_StringBuf(param->FindDisplayText(i)));
  if (mLabelText.GetLength() == 0)
    mLabelText.Set(param->NameString());
}

void IVTabSwitchControl::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  DrawLabelText(g);
  DrawBody(g);
}

void IVTabSwitchControl::DrawBody(IGraphics& g)
{
  // The rects date from the last OnBoundsChanged, while the state count can change when a
  // parameter is attached. The smaller of the two keeps the loop inside the buffer.
  const int n = std::min(static_cast<int>(mStateCount), mTabRects.GetSize());
  if (n < 1)
    return;
  const int selected = SelectedIndex();
  for (int i = 0; i < n; ++i)
  {
    const IRECT& r = mTabRects.Get()[i];
    const bool disabled = mIsDisabled || IsStateDisabled(i);
    const int position = i == mStateCount - 1 ? 2 : (i > 0 ? 1 : 0);
    DrawTabButton(g, r, i == selected, i == mHoverTab, position, disabled);
    if (const char* text = TabText(i))
      g.DrawTextInRect(mVStyle.valueStyle, text, r, &mBlendSpec);
  }
}

// position matters only for the capped shape, where the flags depend on being first or last. The
// tabbed shape gives each tab the same flags for its direction, and other shapes go to
// DrawButtonShape without a position.
void IVTabSwitchControl::DrawTabButton(IGraphics& g, const IRECT& rect, bool pressed,
                                       bool mouseOver, int position, bool disabled)
{
  const bool alongX = mTabDirection == kAlongX;
  const bool first = position == 0;
  const bool last = position == 2;
  if (mShapeKind == kShapeTabbed)
  {
    if (alongX)
      DrawRectButton(g, rect, pressed, mouseOver, disabled, true, true, false, false);
    else
      DrawRectButton(g, rect, pressed, mouseOver, disabled, false, true, false, true);
  }
  else if (mShapeKind == kShapeCapped)
  {
    if (alongX)
      DrawRectButton(g, rect, pressed, mouseOver, disabled, first, last, false, false);
    else
      DrawRectButton(g, rect, pressed, mouseOver, disabled, false, first, false, last);
  }
  else
  {
    DrawButtonShape(g, mShapeKind, rect, pressed, mouseOver, disabled);
  }
}

// ---- Radio buttons ------------------------------------------------------------------------------

IVRadioButtonControl::IVRadioButtonControl(const IRECT& bounds, int paramIdx,
                                           const std::vector<const char*>& texts, const char* label,
                                           const IVStyle& style, int shape, EDirection direction,
                                           float buttonSize)
    : IVTabSwitchControl(bounds, paramIdx, texts, label, style, shape, direction),
      mRadioSize(buttonSize), mRadioColumnWidth(3.f * buttonSize)
{
  Init();
}

IVRadioButtonControl::IVRadioButtonControl(const IRECT& bounds, IActionFunction action,
                                           const std::vector<const char*>& texts, const char* label,
                                           const IVStyle& style, int shape, EDirection direction,
                                           float buttonSize)
    : IVTabSwitchControl(bounds, std::move(action), texts, label, style, shape, direction),
      mRadioSize(buttonSize), mRadioColumnWidth(3.f * buttonSize)
{
  Init();
}

// The base constructor has already run its own Init, which centred the texts. This one runs
// afterwards to align them near the button, and copies the result to mTextStyle so that both
// styles stay equal.
void IVRadioButtonControl::Init()
{
  mVStyle.valueStyle.mAlign = kAlignNear;
  mVStyle.valueStyle.mVAlign = kVAlignMiddle;
  mTextStyle = mVStyle.valueStyle;
}

void IVRadioButtonControl::DrawBody(IGraphics& g)
{
  const int n = std::min(static_cast<int>(mStateCount), mTabRects.GetSize());
  const int selected = SelectedIndex();
  const float s = std::max(1.f, mRadioSize);
  for (int i = 0; i < n; ++i)
  {
    const IRECT& t = mTabRects.Get()[i];
    // Starts as an empty rect at the centre of the button column and becomes s by s around that
    // point. A size of 10 makes the column 30 wide, so the button covers 10 to 20 from the tab's
    // left edge and the text starts at 30.
    const IRECT button =
        IRECT(t.L + mRadioColumnWidth / 2.f, t.MH(), t.L + mRadioColumnWidth / 2.f, t.MH())
            .GetCentredInside(s, s);
    const bool disabled = mIsDisabled || IsStateDisabled(i);
    DrawTabButton(g, button, i == selected, i == mHoverTab, 1, disabled);
    if (const char* text = TabText(i))
    {
      const IText style =
          mVStyle.valueStyle.WithFGColor(Color(i == selected ? kRolePressed : kRoleExtra1));
      g.DrawTextInRect(style, text, IRECT(t.L + mRadioColumnWidth, t.T, t.R, t.B), &mBlendSpec);
    }
  }
}

// With mRadioOnlyHit set, a point over the text gives -1. The whole column counts as the button,
// over the full height of the tab, not just the shape drawn in it.
int IVRadioButtonControl::TabIndexAt(float x, float y) const
{
  if (!mRadioOnlyHit)
    return IVTabSwitchControl::TabIndexAt(x, y);
  for (int i = 0; i < mTabRects.GetSize(); ++i)
  {
    const IRECT& t = mTabRects.Get()[i];
    if (IRECT(t.L, t.T, t.L + mRadioColumnWidth, t.B).Contains(x, y))
      return i;
  }
  return -1;
}

}  // namespace iplug::igraphics
