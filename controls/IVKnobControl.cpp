/*
 * Draws a rotary control and routes its mouse presses. A press is offered to the value box first
 * and reaches the drag logic of IKnobControlBase only if the box declines it. Drawing turns the
 * normalized value into one angle shared by the arc and the needle. All geometry derives from
 * mWidgetRect, so layout has to come before DrawBody or DragBounds.
 */
#include "IVKnobControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

IVKnobControl::IVKnobControl(const IRECT& bounds, int paramIdx, const char* label,
                             const IVStyle& style, bool valueIsEditable, bool valueInWidget,
                             float sweepStart, float sweepEnd, float sweepOrigin,
                             EDirection direction, double gearing, float trackSize)
    : IVValueControl(label, style, valueIsEditable, valueInWidget, trackSize, bounds, paramIdx,
                     direction, gearing),
      mSweepStart(sweepStart), mSweepEnd(sweepEnd), mSweepOrigin(sweepOrigin)
{
}

IVKnobControl::IVKnobControl(const IRECT& bounds, IActionFunction action, const char* label,
                             const IVStyle& style, bool valueIsEditable, bool valueInWidget,
                             float sweepStart, float sweepEnd, float sweepOrigin,
                             EDirection direction, double gearing, float trackSize)
    : IVValueControl(label, style, valueIsEditable, valueInWidget, trackSize, bounds,
                     std::move(action), direction, gearing),
      mSweepStart(sweepStart), mSweepEnd(sweepEnd), mSweepOrigin(sweepOrigin)
{
}

void IVKnobControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  // Fetched before the press, because afterwards this object may be gone and only a saved pointer
  // can be asked about it.
  IGraphics* g = GetUI();
  if (!PressValueBox(x, y))
    IKnobControlBase::OnMouseDown(x, y, mod);
  // A synchronous value menu's action may have removed (deleted) this knob.
  if (!g || g->HoldsControl(this))
    MarkDirty(false, -1);
}

void IVKnobControl::OnBoundsChanged()
{
  LayoutOwner(false);
  MarkDirty(false, -1);
}

// A wide widget gives an upright strip, any other a flat one: 100 by 60 yields 30 by 60, and 40 by
// 80 yields 40 by 20. An empty widget still yields 1 by 1.
IRECT IVKnobControl::DragBounds() const
{
  const float w = mWidgetRect.W();
  const float h = mWidgetRect.H();
  float dragW = w > h ? h / 2.f : w;
  float dragH = w > h ? h : w / 2.f;
  dragW = std::max(1.f, dragW);
  if (!(dragH > 0.f))
    dragH = dragW;
  return mWidgetRect.GetCentredInside(dragW, dragH);
}

void IVKnobControl::DrawBody(IGraphics& g)
{
  const IRECT& w = mWidgetRect;
  // A widget without area (zero-size bounds, or bounds smaller than the value box) has no knob.
  if (!(w.W() > 0.f) || !(w.H() > 0.f))
    return;
  const float cx = w.MW();
  const float cy = w.MH();
  // Half the track's thickness comes off so that the stroke stays inside the widget. At 80 by 60
  // with a track of 4, r is 28, and a gap of 4 leaves a body 48 across.
  const float r = std::min(w.W(), w.H()) / 2.f - mTrackThickness / 2.f;
  const float d = std::max(1.f, 2.f * (r - mHandleGap));
  // Linear in the value: a sweep from -135 to 135 at 0.25 gives -67.5.
  const float angle =
      mSweepStart + (mSweepEnd - mSweepStart) * static_cast<float>(NormalizedValue(0));
  DrawValueArc(g, angle, cx, cy, r);
  DrawButtonShape(g, kShapeEllipse, IRECT(cx - d / 2.f, cy - d / 2.f, cx + d / 2.f, cy + d / 2.f),
                  mKnobDragging, mHovered, mIsDisabled);
  DrawNeedle(g, angle, cx, cy, d / 2.f);
}

void IVKnobControl::DrawValueArc(IGraphics& g, float angle, float cx, float cy, float radius)
{
  // A track thicker than the widget leaves no radius to draw the arc at.
  if (mTrackThickness > 0.f && radius > 0.f)
    g.StrokeArc(Color(kRoleExtra1), cx, cy, radius, std::min(mSweepOrigin, angle),
                std::max(mSweepOrigin, angle), &mBlendSpec, mTrackThickness);
}

void IVKnobControl::DrawNeedle(IGraphics& g, float angle, float cx, float cy, float radius)
{
  g.StrokeRadialSegment(Color(kRoleFrame), cx, cy, angle, mNeedleStart * radius,
                        mNeedleEnd * radius, &mBlendSpec, mNeedleWidth);
}

}  // namespace iplug::igraphics
