/*
 * Draws text labels and the controls built on them: a link, a two-state toggle, a parameter
 * caption and a layout placeholder. They share mText and mTextStyle, and a text change normally
 * runs through ReplaceText, which stores the text, refits the box if asked and requests a redraw.
 * The toggle hooks into the redraw request to pick its text, while the caption rewrites mText from
 * its parameter during drawing. Fitting needs text measurement from the graphics object, so it
 * waits until the control is attached.
 */
#include "ITextControls.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug::igraphics
{

// ---- Label --------------------------------------------------------------------------------------

ITextControl::ITextControl(const IRECT& bounds, const char* text, const IText& style,
                           const IColor& background, bool sizeToText)
    : IControl(bounds, -1, nullptr), mText(text ? text : ""), mBackground(background),
      mFitToText(sizeToText)
{
  // Plain labels let the mouse through; the clickable subclasses set this back to false in their
  // own constructors.
  mMouseTransparent = true;
  mTextStyle = style;
}

void ITextControl::OnPrepare()
{
  if (mFitToText)
    FitToText();
}

void ITextControl::FitToText()
{
  IGraphics* g = GetUI();
  if (!g)
    return;  // fitted when attached
  IRECT r;
  g->MeasureTextBounds(mTextStyle, mText.Get(), r);
  // Only the size comes from the measurement; the box stays on its old centre. The hit area must
  // be moved along with it, and the hover state is dropped because the box may no longer lie under
  // the pointer.
  mBounds = mBounds.GetCentredInside(r.W(), r.H());
  mHitArea = mBounds;
  mHovered = false;
  OnBoundsChanged();
}

void ITextControl::ReplaceText(const char* text)
{
  if (!text)
    text = "";
  // Besides saving a redraw, this early return ends the recursion between ReplaceText and the
  // toggle's MarkDirty.
  if (std::strcmp(text, mText.Get()) == 0)
    return;
  // Stored before MarkDirty is called: the toggle's override calls back into this method and must
  // find the new text already in place, or the two would call each other without end.
  mText.Set(text);
  if (mFitToText)
    FitToText();
  MarkDirty(false, -1);
}

void ITextControl::FormatText(int maxLength, const char* format, ...)
{
  if (maxLength < 0)
    maxLength = 0;
  // One extra byte holds the terminator. With maxLength 4, "12345" is cut to "1234"; with 0, or a
  // negative length raised to 0, the result is empty.
  std::vector<char> buffer(static_cast<size_t>(maxLength) + 1);
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  mText.Set(buffer.data());
  MarkDirty(false, -1);
}

void ITextControl::DrawSelf(IGraphics& g)
{
  // The background is painted even while a text field is open; only the text is held back.
  g.PaintRect(mBackground, mBounds, &mBlendSpec);
  // An open text field over this control shows the text being edited instead.
  if (mText.GetLength() > 0 && g.mEntryTarget != this)
    g.DrawTextInRect(mTextStyle, mText.Get(), mBounds, &mBlendSpec);
}

// ---- Link ---------------------------------------------------------------------------------------

IURLControl::IURLControl(const IRECT& bounds, const char* text, const char* url, const IText& style,
                         const IColor& background, const IColor& mouseOverColor,
                         const IColor& clickedColor)
    : ITextControl(bounds, text, style, background, false), mLinkTarget(url ? url : ""),
      mPlainColor(style.mFGColor), mHoverColor(mouseOverColor), mVisitedColor(clickedColor)
{
  mMouseTransparent = false;
}

void IURLControl::OnMouseHover(float, float, const IMouseMod&)
{
  if (IGraphics* g = GetUI())
    g->ChangeCursorShape(kCursorHand);
  // The cursor is set on each hover call, but a redraw is requested only when the state flips, so
  // moving within the link costs no repaint.
  if (!mHovered)
  {
    mHovered = true;
    MarkDirty(false, -1);
  }
}

void IURLControl::OnMouseExited()
{
  if (IGraphics* g = GetUI())
    g->ChangeCursorShape(kCursorArrow);
  if (mHovered)
  {
    mHovered = false;
    MarkDirty(false, -1);
  }
}

void IURLControl::OnMouseDown(float, float, const IMouseMod&)
{
  if (IGraphics* g = GetUI())
  {
    g->OpenLink(mLinkTarget.Get());
    g->ClearMouseCapture();
  }
  // No redraw is requested here. While the link is hovered the hover colour takes precedence
  // anyway, and the visited colour appears with the redraw on exit.
  mVisited = true;
}

void IURLControl::SetTextStyle(const IText& style)
{
  mTextStyle = style;
  // DrawSelf overwrites the style's colour with the one for the current state, so the plain colour
  // needs its own copy to be found again.
  mPlainColor = style.mFGColor;
}

void IURLControl::DrawSelf(IGraphics& g)
{
  g.PaintRect(mBackground, mBounds, &mBlendSpec);
  mTextStyle.mFGColor = mHovered ? mHoverColor : (mVisited ? mVisitedColor : mPlainColor);
  if (mText.GetLength() == 0)
    return;
  IRECT r;
  g.MeasureTextBounds(mTextStyle, mText.Get(), r);
  // The measured box is relative to the anchor point, here the centre of the bounds. With the
  // centre at 100 and a box from -30 to 30, the underline runs from 70 to 130. Near and far
  // alignment start from the left or right edge and use only the width.
  float x1 = mBounds.MW() + r.L;
  float x2 = mBounds.MW() + r.R;
  if (mTextStyle.mAlign == kAlignNear)
  {
    x1 = mBounds.L;
    x2 = mBounds.L + r.W();
  }
  else if (mTextStyle.mAlign == kAlignFar)
  {
    x1 = mBounds.R - r.W();
    x2 = mBounds.R;
  }
  // The underline sits at the bottom of the text box, so its height has to follow the vertical
  // alignment just as its ends follow the horizontal one.
  float y = mBounds.MH() + r.B;
  if (mTextStyle.mVAlign == kVAlignTop)
    y = mBounds.T + r.H();
  else if (mTextStyle.mVAlign == kVAlignBottom)
    y = mBounds.B;
  g.StrokeLine(mTextStyle.mFGColor, x1, y, x2, y, &mBlendSpec, 1.f);
  g.DrawTextInRect(mTextStyle, mText.Get(), mBounds, &mBlendSpec);
}

// ---- Text toggle --------------------------------------------------------------------------------

ITextToggleControl::ITextToggleControl(const IRECT& bounds, int paramIdx, const char* offText,
                                       const char* onText, const IText& style,
                                       const IColor& background)
    : ITextControl(bounds, offText, style, background, false), mTextWhenOff(offText ? offText : ""),
      mTextWhenOn(onText ? onText : "")
{
  mMouseTransparent = false;
  // A quick second press counts as another click, so rapid clicking flips the value each time.
  mDoubleClickIsClick = true;
  BindParameter(paramIdx, 0);
}

ITextToggleControl::ITextToggleControl(const IRECT& bounds, IActionFunction action,
                                       const char* offText, const char* onText, const IText& style,
                                       const IColor& background)
    : ITextControl(bounds, offText, style, background, false), mTextWhenOff(offText ? offText : ""),
      mTextWhenOn(onText ? onText : "")
{
  mOnAction = std::move(action);
  mMouseTransparent = false;
  mDoubleClickIsClick = true;
}

void ITextToggleControl::OnMouseDown(float, float, const IMouseMod&)
{
  // Turns on whatever shows the off text (0.5 included), so every click changes what is shown.
  StoreValue(NormalizedValue(0) <= 0.5 ? 1.0 : 0.0, 0);
  // Must come after StoreValue, because MarkDirty picks the text from the stored value.
  MarkDirty(true, 0);
}

// Runs for value changes from any caller, not just clicks, which keeps the text in step with the
// value. The index argument is ignored and -1 is passed on to the base.
void ITextToggleControl::MarkDirty(bool triggerAction, int)
{
  // Re-entry through ReplaceText ends at once: the text is then unchanged.
  ReplaceText(NormalizedValue(0) > 0.5 ? mTextWhenOn.Get() : mTextWhenOff.Get());
  IControl::MarkDirty(triggerAction, -1);
}

// ---- Caption ------------------------------------------------------------------------------------

ICaptionControl::ICaptionControl(const IRECT& bounds, int paramIdx, const IText& style,
                                 const IColor& background, bool showParamLabel)
    : ITextControl(bounds, "", style, background, false), mAppendUnit(showParamLabel)
{
  BindParameter(paramIdx, 0);
  // OnMouseDown opens the value prompt only while this is false.
  mNoValuePrompt = false;
  mDoubleClickIsClick = true;
  mMouseTransparent = false;
  MarkDirty(false, -1);
}

void ICaptionControl::OnBoundsChanged()
{
  const IParam* param = LinkedParam(0);
  if (param && param->Kind() == IParam::kKindEnum)
  {
    // The mark is 8 wide and 5 high, centred a tenth of the width in from the right edge. For
    // bounds from 0 to 100 the centre is 90 and the mark spans 86 to 94. For other parameter kinds
    // the rectangle is not set here, and DrawSelf skips a mark of zero width.
    const float cx = mBounds.R - 0.1f * mBounds.W();
    mMarkRect = IRECT(cx - 4.f, mBounds.MH() - 2.5f, cx + 4.f, mBounds.MH() + 2.5f);
  }
}

void ICaptionControl::DrawSelf(IGraphics& g)
{
  if (const IParam* param = LinkedParam(0))
  {
    // Writes straight into mText instead of using ReplaceText, which would request another redraw
    // from within drawing. With a linked parameter, a text set by other means lasts only until
    // this point.
    param->WriteValueText(param->Value(), false, mText, true);
    if (mAppendUnit)
    {
      mText.Append(" ");
      mText.Append(param->ShownLabel());
    }
  }
  ITextControl::DrawSelf(g);
  if (mMarkRect.W() > 0.f)
  {
    // Two corners on the top edge and one at the bottom centre make the triangle point down; it is
    // painted after the text and so lies over it.
    const IRECT& m = mMarkRect;
    if (mHovered)
      g.PaintTriangle(mMarkHoverColor, m.L, m.T, m.R, m.T, m.MW(), m.B, nullptr);
    else
      g.PaintTriangle(mMarkColor, m.L, m.T, m.R, m.T, m.MW(), m.B, &kBlendOpacity50);
  }
}

void ICaptionControl::OnMouseDown(float, float, const IMouseMod& mod)
{
  // Either button opens the prompt, provided a parameter is linked, prompting is allowed and the
  // control is attached.
  if ((mod.L || mod.R) && LinkedParamIdx(0) >= 0 && !mNoValuePrompt && GetUI())
    GetUI()->PromptForValue(*this, mBounds, 0);
}

// ---- Placeholder --------------------------------------------------------------------------------

PlaceHolder::PlaceHolder(const IRECT& bounds, const char* caption)
    : ITextControl(bounds, caption, kTextDefault.WithSize(20.f), kColorWhite, false)
{
  mHeightStyle = kTextDefault;
  // The height label is turned to read along the vertical side.
  mHeightStyle.mAngle = 270.f;
  mNoValuePrompt = false;
  mDoubleClickIsClick = false;
  mMouseTransparent = false;
}

void PlaceHolder::OnBoundsChanged()
{
  // The labels are formatted when the bounds change, so drawing only has to show them.
  mPositionText.SetPrintf(32, "%0.1f, %0.1f", mBounds.L, mBounds.T);
  mWidthText.SetPrintf(32, "%0.1f", mBounds.W());
  mHeightText.SetPrintf(32, "%0.1f", mBounds.H());
}

void PlaceHolder::DrawBoxedText(IGraphics& g, const IText& style, const WDL_StringBuf& text,
                                float x, float y, const IBlendSpec& boxBlend)
{
  IRECT r;
  g.MeasureTextBounds(style, text.Get(), r);
  // The measured box is relative to the text's anchor, so moving it by (x, y) puts it behind the
  // text drawn at that point.
  g.PaintRect(mBackground, r.GetTranslated(x, y), &boxBlend);
  g.DrawTextAtPoint(style, text.Get(), x, y, nullptr);
}

void PlaceHolder::DrawSelf(IGraphics& g)
{
  const IRECT& b = mBounds;
  g.PaintRect(mBackground, b, nullptr);
  g.StrokeLine(kColorRed, b.L, b.T, b.R, b.B, &kBlendOpacity50, 2.f);
  g.StrokeLine(kColorRed, b.L, b.B, b.R, b.T, &kBlendOpacity50, 2.f);
  DrawBoxedText(g, mHeightStyle, mHeightText, b.L + 10.f, b.MH(), kBlendOpacity50);
  DrawBoxedText(g, mWidthStyle, mWidthText, b.MW(), b.T + 10.f, kBlendOpacity75);
  DrawBoxedText(g, mPositionStyle, mPositionText, b.L + 10.f, b.T + 10.f, kBlendOpacity50);
  if (mText.GetLength() > 0)
  {
    // Unlike in DrawBoxedText, the rectangle goes in holding the bounds and comes back as the
    // caption's box, used without any shift.
    IRECT r = b;
    g.MeasureTextBounds(mTextStyle, mText.Get(), r);
    g.PaintRect(mBackground, r, &kBlendOpacity75);
    g.DrawTextInRect(mTextStyle, mText.Get(), r, nullptr);
    mCaptionRect = r;
  }
}

void PlaceHolder::OnMouseDoubleClicked(float, float, const IMouseMod&)
{
  // The field opens with the current caption; the edited text comes back through OnTextEntryDone,
  // which hands it to ReplaceText.
  if (IGraphics* g = GetUI())
    g->OpenTextEntry(*this, mTextStyle, mBounds, mText.Get(), 0);
}

void PlaceHolder::OnTextEntryDone(const char* text, int) { ReplaceText(text); }

}  // namespace iplug::igraphics
