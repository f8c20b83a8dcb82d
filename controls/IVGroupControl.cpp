/*
 * Draws a rounded frame with a gap in its top edge for the label, either at fixed bounds or around
 * a named group of controls. For a group, OnPrepare calls SetBoundsBasedOnGroup, which joins the
 * members' bounds, adds the padding and calls OnBoundsChanged. That step places the label and the
 * frame's top, and DrawBody strokes the path from them.
 */
#include "IVGroupControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

IVGroupControl::IVGroupControl(const IRECT& bounds, const char* label, const IVStyle& style,
                               float labelOffset)
    : IControl(bounds, -1, nullptr), IVectorBase(style, false, false), mLabelOffset(labelOffset)
{
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
  mMouseTransparent = true;
}

IVGroupControl::IVGroupControl(const char* groupName, const char* label, const IVStyle& style,
                               float padLeft, float padTop, float padRight, float padBottom)
    : IVGroupControl(IRECT(), label, style, 10.f)
{
  mSurroundedGroup.Set(groupName ? groupName : "");
  mPadLeft = padLeft;
  mPadTop = padTop;
  mPadRight = padRight;
  mPadBottom = padBottom;
}

void IVGroupControl::OnPrepare()
{
  if (mSurroundedGroup.GetLength() > 0)
    SetBoundsBasedOnGroup(mSurroundedGroup.Get(), mPadLeft, mPadTop, mPadRight, mPadBottom);
}

void IVGroupControl::SetBoundsBasedOnGroup(const char* groupName, float padLeft, float padTop,
                                           float padRight, float padBottom)
{
  // The name may be our own buffer.
  if (groupName != mSurroundedGroup.Get())
    mSurroundedGroup.Set(groupName ? groupName : "");
  IGraphics* g = GetUI();
  if (!g)
    return;  // placed when attached
  IRECT u;
  // Takes the members' bounds as they are now; the frame does not follow later moves until this
  // method is called again.
  g->ForAllControlsInGroup(mSurroundedGroup.Get(),
                           [&](IControl* c)
                           {
                             // A frame counting itself would grow at every call.
                             if (c != this)
                               u = u.Union(c->mBounds);
                           });
  mBounds = IRECT(u.L - padLeft, u.T - padTop, u.R + padRight, u.B + padBottom);
  OnBoundsChanged();
}

void IVGroupControl::OnBoundsChanged()
{
  LayoutOwner(false);
  const float fw = mVStyle.frameWidth;
  // With a label 16 high and a frame width of 2, the top rises by 9. This must come before the
  // radius below, so that DrawBody gets the same radius from the same rect.
  mWidgetRect.T -= (mLabelRect.H() + fw) / 2.f;  // the frame's top runs through the label
  if (!mLabelRect.Empty())
  {
    const float r =
        std::max(0.f, std::min(mWidgetRect.W(), mWidgetRect.H()) * 0.5f * mVStyle.cornerRounding);
    // Starts the label past the rounded corner, so the gap stays on the straight part: a frame
    // width of 2, an offset of 10 and a radius of 8 put it 20 from the left.
    const float left = mBounds.L + fw + mLabelOffset + r;
    const float width = mLabelRect.W() + 2.f * mLabelPadding;
    mLabelRect.L = left;
    mLabelRect.R = left + width;
  }
  MarkDirty(false, -1);
}

void IVGroupControl::DrawSelf(IGraphics& g)
{
  DrawLabelText(g);
  DrawBody(g);
}

void IVGroupControl::DrawBody(IGraphics& g)
{
  const IRECT& w = mWidgetRect;
  if (!(w.W() > 0.f) || !(w.H() > 0.f))
    return;  // zero-size bounds: no frame
  const float r = std::min(w.W(), w.H()) * 0.5f * mVStyle.cornerRounding;
  const float hf = mVStyle.frameWidth / 2.f;
  // Without a label the gap closes at the top centre.
  const float gL = mLabelRect.Empty() ? mBounds.MW() : mLabelRect.L;
  const float gR = mLabelRect.Empty() ? mBounds.MW() : mLabelRect.R;
  g.PathReset();
  // The path runs clockwise from the right end of the gap to its left end and is not closed, which
  // keeps the label clear. Insetting by half the frame width keeps the stroke inside the widget
  // rect.
  g.PathStartAt(gR, w.T + hf);
  g.PathAddArc(w.R - r - hf, w.T + r + hf, r, 0.f, 90.f);
  g.PathAddArc(w.R - r - hf, w.B - r - hf, r, 90.f, 180.f);
  g.PathAddArc(w.L + r + hf, w.B - r - hf, r, 180.f, 270.f);
  g.PathAddArc(w.L + r + hf, w.T + r + hf, r, 270.f, 360.f);
  g.PathAddLine(gL, w.T + hf);
  const EVColorRole role = mVStyle.shadowed ? kRoleShadow : kRoleFrame;
  g.StrokeCurrentPath(IFillPattern(Color(role)), mVStyle.frameWidth, IStrokeStyle(), nullptr);
}

}  // namespace iplug::igraphics
