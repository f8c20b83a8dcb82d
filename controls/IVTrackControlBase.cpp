/*
 * Lays out and paints several values as parallel tracks, or as handles sharing one track. A bounds
 * change computes the track and segment rectangles, which drawing and hit testing then read, so
 * layout must precede both. In the base class each track is filled between the baseline and its
 * value, or snapped to a segment when steps are set. The range slider replaces the track layout
 * and drawing, and its drags act on the handle that the last hover recorded.
 */
#include "IVTrackControlBase.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

// ---- Track base ---------------------------------------------------------------------------------

IVTrackControlBase::IVTrackControlBase(const IRECT& bounds, const std::vector<int>& paramIdxs,
                                       const char* label, const IVStyle& style, int stepCount,
                                       EDirection direction,
                                       const std::vector<const char*>& trackNames)
    : IControl(bounds, paramIdxs), IVectorBase(style, false, false), mDirection(direction),
      mTrackRects(4096), mSegmentRects(4096), mStepCount(stepCount)
{
  Init(label, trackNames);
}

// Delegates with a list of -1 indices, one for each unbound value. A negative count becomes zero,
// since casting it to size_t would request an enormous list.
IVTrackControlBase::IVTrackControlBase(const IRECT& bounds, const char* label, const IVStyle& style,
                                       int nTracks, int stepCount, EDirection direction,
                                       const std::vector<const char*>& trackNames)
    : IVTrackControlBase(bounds, std::vector<int>(static_cast<size_t>(std::max(0, nTracks)), -1),
                         label, style, stepCount, direction, trackNames)
{
}

IVTrackControlBase::~IVTrackControlBase() { mTrackNames.DeleteAllItems(true); }

void IVTrackControlBase::Init(const char* label, const std::vector<const char*>& trackNames)
{
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
  // A null name is stored as empty text instead of being skipped, so that name i keeps matching
  // track i. The strings allocated here are freed by the destructor.
  for (const char* name : trackNames)
    mTrackNames.Add(new WDL_StringBuf(name ? name : ""));
}

// The range check also covers calls made while the buffer holds fewer rectangles than there are
// values.
IRECT IVTrackControlBase::TrackRect(int track) const
{
  if (track < 0 || track >= mTrackRects.GetSize())
    return IRECT();
  return mTrackRects.Get()[track];
}

void IVTrackControlBase::OnBoundsChanged()
{
  LayoutOwner(false);
  // Both layouts need the widget rectangle that LayoutOwner has just set. They are virtual, so a
  // subclass can place its tracks differently and keep this sequence.
  LayoutTrackRects(mWidgetRect);
  LayoutSegmentRects(mWidgetRect, mStepCount);
  MarkDirty(false, -1);
}

void IVTrackControlBase::LayoutTrackRects(const IRECT& w)
{
  const int n = NTracks();
  mTrackRects.Resize(n);
  // Stops when the buffer did not reach the requested size, as the loop would write past its end.
  if (mTrackRects.GetSize() != n || n == 0)
    return;
  const float g = mTrackGap;
  for (int i = 0; i < n; ++i)
  {
    // Rows give up the gap above and below, columns only at the right and bottom. With 4 tracks
    // over 100 units and a gap of 2, row 1 spans 27 to 48 and column 1 spans 25 to 48.
    IRECT& r = mTrackRects.Get()[i];
    if (mDirection == kAlongX)
    {
      const float h = w.H() / static_cast<float>(n);
      r = IRECT(w.L, w.T + i * h + g, w.R, w.T + (i + 1) * h - g);
    }
    else
    {
      const float tw = w.W() / static_cast<float>(n);
      r = IRECT(w.L + i * tw, w.T, w.L + (i + 1) * tw - g, w.B - g);
    }
  }
}

void IVTrackControlBase::LayoutSegmentRects(const IRECT& w, int steps)
{
  // No steps means no segments, which DrawTrackAt takes as the signal for a continuous fill. With
  // mZeroValueStep one segment is added for the value zero, so 4 steps give 5 segments.
  const int n = steps <= 0 ? 0 : (mZeroValueStep ? steps + 1 : steps);
  mSegmentRects.Resize(n);
  if (mSegmentRects.GetSize() != n)
    return;
  // Segment 0 sits at the right or bottom end.
  for (int k = 0; k < n; ++k)
  {
    // Counts down from the far end: with 5 segments over a height of 100, segment 0 covers 80 to
    // 100 and segment 4 covers 0 to 20.
    const float lo = static_cast<float>(n - 1 - k);
    const float hi = static_cast<float>(n - k);
    if (mDirection == kAlongX)
    {
      const float d = w.W() / static_cast<float>(n);
      mSegmentRects.Get()[k] = IRECT(w.L + lo * d, w.T, w.L + hi * d, w.B);
    }
    else
    {
      const float d = w.H() / static_cast<float>(n);
      mSegmentRects.Get()[k] = IRECT(w.L, w.T + lo * d, w.R, w.T + hi * d);
    }
  }
}

int IVTrackControlBase::ValueIndexAt(float x, float y) const
{
  return RectIndexAt(mTrackRects, x, y);
}

void IVTrackControlBase::OnMouseHover(float x, float y, const IMouseMod&)
{
  mHoverTrack = ValueIndexAt(x, y);
  MarkDirty(false, -1);
}

void IVTrackControlBase::OnMouseExited()
{
  mHoverTrack = -1;
  MarkDirty(false, -1);
}

void IVTrackControlBase::DrawBody(IGraphics& g)
{
  for (int i = 0; i < mTrackRects.GetSize(); ++i)
    DrawTrackAt(g, mTrackRects.Get()[i], i);
}

void IVTrackControlBase::DrawBackdrop(IGraphics& g, const IRECT& r)
{
  // Clear painted over leaves what is there: the backdrop shows through.
  g.PaintRect(kColorClear, r, nullptr);
  if (mBaseline > 0.0)
  {
    if (mDirection == kAlongX)
      g.StrokeVerticalLineInRect(Color(kRoleShadow), r, static_cast<float>(mBaseline), nullptr,
                                 1.f);
    else
      g.StrokeHorizontalLineInRect(Color(kRoleShadow), r, static_cast<float>(mBaseline), nullptr,
                                   1.f);
  }
}

void IVTrackControlBase::DrawTrackBed(IGraphics& g, const IRECT& r, int track)
{
  g.PaintRect(track == mAltTrack ? Color(kRoleHighlight) : kColorClear, r, nullptr);
}

void IVTrackControlBase::DrawTrackLabel(IGraphics& g, const IRECT& r, int track)
{
  // There may be fewer names than tracks; a track without one gets empty text.
  const WDL_StringBuf* name = mTrackNames.Get(track);
  g.DrawTextInRect(mTextStyle, name ? name->Get() : "", r, &mBlendSpec);
}

void IVTrackControlBase::DrawTrackFill(IGraphics& g, const IRECT& r, int track, bool)
{
  // The highlight goes over the fill, so it must be painted second.
  g.PaintRect(Color(track == mAltTrack ? kRoleExtra1 : kRoleFill), r, &mBlendSpec);
  if (track == mHoverTrack)
    g.PaintRect(Color(kRoleHighlight), r, &mBlendSpec);
}

void IVTrackControlBase::DrawPeakMarker(IGraphics& g, const IRECT& r, int, bool)
{
  g.PaintRect(Color(kRoleFrame), r, &mBlendSpec);
}

// Paints from back to front: bed, name, fill, then frame. Only the continuous form has a peak
// marker; the stepped form fills a single segment.
void IVTrackControlBase::DrawTrackAt(IGraphics& g, const IRECT& r, int track)
{
  DrawTrackBed(g, r, track);
  if (mTrackNames.GetSize() > 0)
    DrawTrackLabel(g, r, track);

  const double v = NormalizedValue(track);
  const double b = mBaseline;
  // Ordering value and baseline lets the fill extend either way. On a horizontal track 100 wide, a
  // value of 0.2 with a baseline of 0.5 fills 20 to 50, and the marker sits at the left end
  // because the value is below the baseline.
  const float lo = static_cast<float>(std::min(v, b));
  const float hi = static_cast<float>(std::max(v, b));
  const bool alongX = mDirection == kAlongX;
  IRECT f = alongX ? IRECT(r.L + r.W() * lo, r.T, r.L + r.W() * hi, r.B)
                   : IRECT(r.L, r.B - r.H() * hi, r.R, r.B - r.H() * lo);

  if (mSegmentRects.GetSize() == 0)
  {
    DrawTrackFill(g, f, track, v > b);
    const float size = mPeakSize;
    IRECT peak;
    if (alongX)
      peak = v >= b ? IRECT(f.R - size, f.T, f.R, f.B) : IRECT(f.L, f.T, f.L + size, f.B);
    else
      peak = v >= b ? IRECT(f.L, f.T, f.R, f.T + size) : IRECT(f.L, f.B - size, f.R, f.B);
    DrawPeakMarker(g, peak, track, v > b);
  }
  else
  {
    // With a baseline above zero, the top of the fill lies at the baseline when the value is zero.
    // Moving it to segment 0 makes the search below choose the bottom segment instead.
    if (mZeroValueStep && v == 0.0 && !alongX)
      f.T = mSegmentRects.Get()[0].T;
    // Looks for the segment holding the fill's top right corner, then takes over that segment's
    // extent along the track. With 5 segments over a height of 100, a value of 0.5 and a zero
    // baseline put the corner at 50, so the fill becomes 40 to 60.
    for (int k = 0; k < mSegmentRects.GetSize(); ++k)
    {
      const IRECT& s = mSegmentRects.Get()[k];
      // Edges inclusive: a value end on a boundary belongs to the first segment listed.
      if (!s.Empty() && f.R >= s.L && f.R <= s.R && f.T >= s.T && f.T <= s.B)
      {
        if (alongX)
        {
          f.L = s.L;
          f.R = s.R;
        }
        else
        {
          f.T = s.T;
          f.B = s.B;
        }
        break;
      }
    }
    // Without a segment for zero, a zero value leaves the track unfilled.
    if (mZeroValueStep || v > 0.0)
      DrawTrackFill(g, f, track, v > b);
  }

  if (mVStyle.framed && mDrawTrackFrame)
    g.StrokeRect(Color(kRoleFrame), r, &mBlendSpec, mVStyle.frameWidth);
}

// ---- Range slider -------------------------------------------------------------------------------

IVRangeSliderControl::IVRangeSliderControl(const IRECT& bounds, const std::vector<int>& paramIdxs,
                                           const char* label, const IVStyle& style,
                                           EDirection direction, float handleSize,
                                           float trackThickness)
    : IVTrackControlBase(bounds, paramIdxs, label, style, 0, direction, {}), mHandleSize(handleSize)
{
  // Assigned in the body because the member is inherited and cannot appear in this initializer
  // list.
  mTrackThickness = trackThickness;
}

void IVRangeSliderControl::LayoutTrackRects(const IRECT& w)
{
  const int n = NTracks();
  mTrackRects.Resize(n);
  if (mTrackRects.GetSize() != n)
    return;
  const float s = mHandleSize;
  const float t = mTrackThickness;
  const IRECT track = mDirection == kAlongX ? IRECT(w.L + s, w.MH() - t, w.R - s, w.MH() + t)
                                            : IRECT(w.MW() - t, w.T + s, w.MW() + t, w.B - s);
  // Every value gets the same rectangle, so ValueIndexAt cannot tell the handles apart;
  // OnMouseHover tests HandleRect for that.
  for (int i = 0; i < n; ++i)
    mTrackRects.Get()[i] = track;
}

float IVRangeSliderControl::ValuePosition(const IRECT& r, double v) const
{
  const float fv = static_cast<float>(v);
  return mDirection == kAlongX ? r.L + r.W() * fv : r.B - r.H() * fv;
}

// The handle is centred on its value along the track and set to one side across it. Neighbours
// take opposite sides, so two equal values do not cover each other's handle. The shadow offset
// applies only across the track and leaves the value position alone.
IRECT IVRangeSliderControl::HandleRect(int i) const
{
  const IRECT r = TrackRect(i);
  const float p = ValuePosition(r, NormalizedValue(i));
  const float s = mHandleSize;
  const float t = mTrackThickness;
  const bool shift = mVStyle.shadowed && mShapeKind != kShapeEllipse;
  const float offset = shift ? mVStyle.shadowDistance / 2.f : 0.f;
  const bool even = i % 2 == 0;
  if (mDirection == kAlongX)
  {
    const float c = r.MH() + offset;
    return even ? IRECT(p - s, c + t, p + s, c + t + 2.f * s) : IRECT(p - s, c - 2.f * s, p + s, c);
  }
  const float c = r.MW() + offset;
  return even ? IRECT(c - 2.f * s, p - s, c, p + s) : IRECT(c + t, p - s, c + t + 2.f * s, p + s);
}

void IVRangeSliderControl::DrawSelf(IGraphics& g)
{
  // The qualified call bypasses virtual dispatch, so an override of DrawBackdrop in a further
  // subclass is not used here.
  IVTrackControlBase::DrawBackdrop(g, mBounds);
  DrawLabelText(g);
  DrawBody(g);
}

void IVRangeSliderControl::DrawBody(IGraphics& g)
{
  const IRECT track = TrackRect(0);
  DrawTrackBed(g, track, 0);
  // Fills the stretch between each pair of neighbours, one fewer than there are values: 0.2, 0.5
  // and 0.9 give 0.2 to 0.5 and 0.5 to 0.9. Handles are drawn in a later loop so that no stretch
  // or frame covers them.
  for (int i = 0; i + 1 < NTracks(); ++i)
  {
    const IRECT r = TrackRect(i);
    const float a = ValuePosition(r, NormalizedValue(i));
    const float b = ValuePosition(r, NormalizedValue(i + 1));
    // Values set out of order would give a reversed rectangle, hence the minimum and maximum.
    const IRECT stretch = mDirection == kAlongX ? IRECT(std::min(a, b), r.T, std::max(a, b), r.B)
                                                : IRECT(r.L, std::min(a, b), r.R, std::max(a, b));
    g.PaintRect(Color(kRoleExtra1), stretch, &mBlendSpec);
  }
  if (mVStyle.framed && mDrawTrackFrame)
    g.StrokeRect(Color(kRoleFrame), track, &mBlendSpec, mVStyle.frameWidth);
  for (int i = 0; i < NTracks(); ++i)
    DrawTrackAt(g, TrackRect(i), i);
}

void IVRangeSliderControl::DrawTrackAt(IGraphics& g, const IRECT&, int track)
{
  const bool even = track % 2 == 0;
  const float angle = mDirection == kAlongX ? (even ? 0.f : 180.f) : (even ? 90.f : 270.f);
  const bool hovered = track == mHoverHandle;
  DrawTriangleButton(g, HandleRect(track), hovered && mDragging, hovered, angle, mIsDisabled);
}

void IVRangeSliderControl::OnMouseHover(float x, float y, const IMouseMod&)
{
  mHoverHandle = -1;
  // Where handles overlap, the lowest index wins. The result also decides which handle a following
  // press moves.
  for (int i = 0; i < NTracks(); ++i)
  {
    if (HandleRect(i).Contains(x, y))
    {
      mHoverHandle = i;
      break;
    }
  }
  mHoverTrack = ValueIndexAt(x, y);
  MarkDirty(false, -1);
}

void IVRangeSliderControl::OnMouseExited()
{
  mHoverHandle = -1;
  mHoverTrack = -1;
  MarkDirty(false, -1);
}

void IVRangeSliderControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mDragging = true;
  // The press is treated as a first drag step, so the handle moves to the pointer at once. Which
  // handle that is comes from mHoverHandle, not from the press position.
  OnMouseDragged(x, y, 0.f, 0.f, mod);
}

void IVRangeSliderControl::OnMouseDragged(float x, float y, float, float, const IMouseMod&)
{
  const int i = mHoverHandle;
  // A press away from the handles moves nothing, though mDragging stays set until release.
  if (i < 0 || i >= NTracks())
    return;
  // Each neighbour's value limits the handle, and the ends of the range stand in where there is
  // none. With 0.2, 0.5 and 0.9, the middle handle is held to 0.2 to 0.9 and the first to 0 to
  // 0.5.
  double lo = i > 0 ? NormalizedValue(i - 1) : 0.0;
  double hi = i + 1 < NTracks() ? NormalizedValue(i + 1) : 1.0;
  // Neighbours already out of order (set from elsewhere) still bound the handle between them.
  if (lo > hi)
    std::swap(lo, hi);
  SetValueFromPointer(mDirection, mWidgetRect, i, x, y, lo, hi);
}

void IVRangeSliderControl::OnMouseReleased(float, float, const IMouseMod&) { mDragging = false; }

}  // namespace iplug::igraphics
