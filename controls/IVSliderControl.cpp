/*
 * Draws a linear control whose fill and handle follow one normalized value. OnBoundsChanged
 * derives mTrackRect from the laid-out widget, and DrawBody cuts the value's share from it and
 * centres the handle on the moving end of that share. Presses go to the value box first, then to
 * ISliderControlBase.
 */
#include "IVSliderControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

IVSliderControl::IVSliderControl(const IRECT& bounds, int paramIdx, const char* label,
                                 const IVStyle& style, bool valueIsEditable, EDirection direction,
                                 double gearing, float handleSize, float trackSize,
                                 bool trackUnderHandle)
    : IVValueControl(label, style, valueIsEditable, false, trackSize, bounds, paramIdx, direction,
                     gearing, handleSize),
      mTrackUnderHandle(trackUnderHandle)
{
}

IVSliderControl::IVSliderControl(const IRECT& bounds, IActionFunction action, const char* label,
                                 const IVStyle& style, bool valueIsEditable, EDirection direction,
                                 double gearing, float handleSize, float trackSize,
                                 bool trackUnderHandle)
    : IVValueControl(label, style, valueIsEditable, false, trackSize, bounds, std::move(action),
                     direction, gearing, handleSize),
      mTrackUnderHandle(trackUnderHandle)
{
}

void IVSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!PressValueBox(x, y))
    ISliderControlBase::OnMouseDown(x, y, mod);
}

void IVSliderControl::OnBoundsChanged()
{
  LayoutOwner(false);
  // Read after LayoutOwner, so the track follows the new layout. The inset keeps the handle inside
  // the widget at both extremes: 200 by 40 with a handle size of 8 and a thickness of 2 gives a
  // track from 8 to 192 across and 18 to 22 down.
  const IRECT& w = mWidgetRect;
  const float s = mThumbSize;
  const float t = mTrackThickness;
  if (mAxis == kAlongX)
    mTrackRect = IRECT(w.L + s, w.MH() - t, w.R - s, w.MH() + t);
  else
    mTrackRect = IRECT(w.MW() - t, w.T + s, w.MW() + t, w.B - s);
  MarkDirty(false, -1);
}

void IVSliderControl::DrawBody(IGraphics& g)
{
  // A widget without area (zero-size bounds) has no slider.
  if (!(mWidgetRect.W() > 0.f) || !(mWidgetRect.H() > 0.f))
    return;
  const IRECT& t = mTrackRect;
  // The fill grows from the left, or from the bottom when vertical. On a track from 8 to 192, a
  // value of 0.25 ends it at 54, which is also the handle's centre.
  const float v = static_cast<float>(NormalizedValue(0));
  const IRECT valueRect = mAxis == kAlongX ? IRECT(t.L, t.T, t.L + t.W() * v, t.B)
                                           : IRECT(t.L, t.B - t.H() * v, t.R, t.B);
  if (mTrackThickness > 0.f)
    PaintTrack(g, valueRect);

  float cx = mAxis == kAlongX ? valueRect.R : valueRect.MW();
  float cy = mAxis == kAlongX ? valueRect.MH() : valueRect.T;
  // The shift runs across the direction of travel, so the handle still marks the exact value.
  if (mVStyle.shadowed && mShapeKind != kShapeEllipse)
  {
    if (mAxis == kAlongX)
      cy += mVStyle.shadowDistance / 2.f;
    else
      cx += mVStyle.shadowDistance / 2.f;
  }
  if (mThumbSize > 0.f)
  {
    const float s = mThumbSize;
    PaintHandle(g, IRECT(cx - s, cy - s, cx + s, cy + s));
  }
}

void IVSliderControl::PaintTrack(IGraphics& g, const IRECT& valueRect)
{
  // Track and fill are lengthened alike at both ends. At value 0 the fill is therefore still two
  // handle sizes long, but it lies beneath the handle, which is painted later. The corner radius
  // comes from the track before lengthening.
  const float e = mTrackUnderHandle ? mThumbSize : 0.f;
  auto extended = [this, e](const IRECT& r)
  { return mAxis == kAlongX ? r.GetPadded(e, 0.f, e, 0.f) : r.GetPadded(0.f, e, 0.f, e); };
  const IRECT track = extended(mTrackRect);
  // A track shorter than its handles is turned inside out; its radius must not go negative.
  const float radius =
      std::max(0.f, std::min(mTrackRect.W(), mTrackRect.H()) * 0.5f * mVStyle.cornerRounding);
  g.PaintRoundRect(Color(kRoleShadow), track, radius, &mBlendSpec);
  g.PaintRoundRect(Color(kRoleExtra1), extended(valueRect), radius, &mBlendSpec);
  if (mVStyle.framed)
    g.StrokeRoundRect(Color(kRoleFrame), track, radius, &mBlendSpec, mVStyle.frameWidth);
}

void IVSliderControl::PaintHandle(IGraphics& g, const IRECT& handleRect)
{
  DrawButtonShape(g, mShapeKind, handleRect, mSliderDragging, mHovered, mIsDisabled);
}

}  // namespace iplug::igraphics
