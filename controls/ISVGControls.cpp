/*
 * Draws button, knob, switch and slider states from SVG documents, with the normalized value
 * choosing, turning or moving the picture. The slider works in two stages: a bounds change
 * computes the track, the handle at value 1 and the travel range, and drawing then only shifts
 * that handle by the current value. A slider layout therefore has to exist before the handle
 * position means anything.
 */
#include "ISVGControls.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
// Tests the handle first, then both sides; the slider layout divides by these sizes, so zero must
// not get through.
bool HasSize(const ISVGHandle& svg) { return svg && svg.W() > 0.f && svg.H() > 0.f; }
}  // namespace

// ---- Button -------------------------------------------------------------------------------------

ISVGButtonControl::ISVGButtonControl(const IRECT& bounds, IActionFunction action,
                                     const ISVGHandle& offSVG, const ISVGHandle& onSVG)
    : IButtonControlBase(bounds, std::move(action)), mOffSVG(offSVG), mOnSVG(onSVG)
{
}

void ISVGButtonControl::DrawSelf(IGraphics& g)
{
  g.DrawSVGFitted(NormalizedValue(0) > 0.5 ? mOnSVG : mOffSVG, mBounds, &mBlendSpec);
}

// ---- Knob ---------------------------------------------------------------------------------------

ISVGKnobControl::ISVGKnobControl(const IRECT& bounds, const ISVGHandle& svg, int paramIdx)
    : IKnobControlBase(bounds, paramIdx, kAlongY, 4.0), mSVG(svg)
{
}

void ISVGKnobControl::DrawSelf(IGraphics& g)
{
  // Linear between the two angles: with the defaults, value 0.75 gives -135 + 0.75 * 270 = 67.5
  // degrees.
  const double angle = mStartAngle + NormalizedValue(0) * (mEndAngle - mStartAngle);
  g.DrawSVGRotated(mSVG, mBounds.MW(), mBounds.MH(), mBounds.W(), mBounds.H(), angle, &mBlendSpec);
}

void ISVGKnobControl::SetSVG(const ISVGHandle& svg)
{
  mSVG = svg;
  // Asks for a redraw without triggering the action, since the value has not changed.
  MarkDirty(false, -1);
}

// ---- Switch -------------------------------------------------------------------------------------

ISVGSwitchControl::ISVGSwitchControl(const IRECT& bounds, const std::vector<ISVGHandle>& svgs,
                                     int paramIdx, IActionFunction action)
    : ISwitchControlBase(bounds, paramIdx, std::move(action), static_cast<int>(svgs.size())),
      mSVGs(svgs)
{
}

void ISVGSwitchControl::DrawSelf(IGraphics& g)
{
  // With no documents the clamp below would get an upper limit of -1 and there would be nothing to
  // index.
  if (mSVGs.empty())
    return;
  // Rounds to the nearest state: 3 states at value 0.5 give 2 * 0.5 + 0.5 = 1.5, so index 1. With
  // 5 states but 3 documents, value 1 gives 4, which is clamped to 2.
  const int index = static_cast<int>(std::trunc((mStateCount - 1) * NormalizedValue(0) + 0.5));
  g.DrawSVGFitted(mSVGs[std::clamp(index, 0, static_cast<int>(mSVGs.size()) - 1)], mBounds,
                  &mBlendSpec);
}

// ---- Slider -------------------------------------------------------------------------------------

ISVGSliderControl::ISVGSliderControl(const IRECT& bounds, const ISVGHandle& handleSVG,
                                     const ISVGHandle& trackSVG, int paramIdx, EDirection dir,
                                     double gearing)
    : ISliderControlBase(bounds, paramIdx, dir, gearing, 0.f), mHandleSVG(handleSVG),
      mTrackSVG(trackSVG)
{
}

bool ISVGSliderControl::HasDocuments() const { return HasSize(mTrackSVG) && HasSize(mHandleSVG); }

void ISVGSliderControl::OnBoundsChanged()
{
  // Both documents' proportions are divided by; an empty or sizeless one lays out nothing.
  if (HasDocuments())
  {
    const IRECT& b = mBounds;
    const float trackAspect = mTrackSVG.W() / mTrackSVG.H();
    const float handleAspect = mHandleSVG.W() / mHandleSVG.H();
    // Handle height relative to track height, so the handle is scaled by the same factor as the
    // track.
    const float handleRatio = mHandleSVG.H() / mTrackSVG.H();
    // A side that does not come out above 0 takes the other side's value.
    auto positive = [](float side, float other) { return side > 0.f ? side : other; };
    if (mAxis == kAlongY)
    {
      // Example: bounds 200 high, a 20x100 track and a 20x10 handle give a 40x200 track and a
      // 40x20 handle.
      const float trackW = std::max(1.f, trackAspect * b.H());
      const float trackH = positive(b.H(), trackW);
      mTrackBounds = b.GetCentredInside(trackW, trackH);
      const float handleW = std::max(1.f, handleAspect * handleRatio * b.H());
      const float handleH = positive(handleRatio * b.H(), handleW);
      const IRECT& t = mTrackBounds;
      mHandleBounds = IRECT(b.MW() - handleW / 2.f, t.T, b.MW() + handleW / 2.f, t.T + handleH);
      // The travel range is the track less one handle height, which keeps the handle inside the
      // track at value 0. In the example above it is 180 high.
      mTrackRect = IRECT(t.L, t.T + handleH, t.R, t.B);
    }
    else
    {
      const float trackW = std::max(1.f, b.W());
      // Along X the width leads and the track's height follows from its proportions; the handle is
      // then sized from that height and rests at the right end.
      const float trackH = positive(b.W() / trackAspect, trackW);
      mTrackBounds = b.GetCentredInside(trackW, trackH);
      const IRECT& t = mTrackBounds;
      const float handleW = std::max(1.f, handleAspect * handleRatio * trackH);
      const float handleH = positive(handleRatio * trackH, handleW);
      mHandleBounds = IRECT(t.R - handleW, t.MH() - handleH / 2.f, t.R, t.MH() + handleH / 2.f);
      mTrackRect = IRECT(t.L + handleW, t.T, t.R, t.B);
    }
  }
  MarkDirty(false, -1);
}

IRECT ISVGSliderControl::GetHandleBounds(double value) const
{
  if (value < 0.0)
    value = NormalizedValue(0);
  // The stored handle stands at value 1, so the shift grows as the value falls: left along X, down
  // along Y. With a travel of 180, value 0.25 moves it by 0.75 * 180 = 135.
  const float rest = static_cast<float>(1.0 - value);
  if (mAxis == kAlongX)
    return mHandleBounds.GetHShifted(-rest * mTrackRect.W());
  return mHandleBounds.GetVShifted(rest * mTrackRect.H());
}

void ISVGSliderControl::DrawSelf(IGraphics& g)
{
  if (!HasDocuments())
    return;
  // The track goes first so that the handle covers it.
  g.DrawSVGFitted(mTrackSVG, mTrackBounds, &mBlendSpec);
  g.DrawSVGFitted(mHandleSVG, GetHandleBounds(), &mBlendSpec);
}

}  // namespace iplug::igraphics
