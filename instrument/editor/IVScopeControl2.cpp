/*
 * Keeps a copy of the latest preview packet and redraws it as one filled ribbon per channel.
 * OnDelegateMessage replaces mFrame and marks the control dirty; DrawSelf then paints backdrop,
 * ribbons, label and frame in that order, so the frame line ends up on top. DrawRibbon thins the
 * samples to a few vertices before filling, so a smooth wave costs far fewer than 512 segments.
 */
#include "IVScopeControl2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "IGraphics.h"

namespace iplug::igraphics
{
namespace
{
// The two colours are complements: 0+255, 255+0 and 127+128 each give 255, so overlapping ribbons
// add to pure white. Changing one means changing the other.
constexpr IColor kChannelColors[2] = {IColor(255, 0, 255, 127), IColor(255, 255, 0, 128)};
constexpr IBlendSpec kAdd{kPlus, 1.f};
constexpr float kHalfRibbon = 4.f;
}  // namespace

template <int MAXNC, int MAXBUF>
IVScopeControl2<MAXNC, MAXBUF>::IVScopeControl2(const IRECT& bounds, const char* label,
                                                const IVStyle& style)
    : IControl(bounds), IVectorBase(style, false, false)
{
  mOwnerControl = this;
  mLabelText.Set(label);
  // A zeroed frame with the full channel count draws flat ribbons along the middle until the first
  // packet arrives.
  std::memset(&mFrame, 0, sizeof mFrame);
  mFrame.mControlTag = -1;
  mFrame.mChannelCount = MAXNC;
  mFrame.mFirstChannel = 0;
}

template <int MAXNC, int MAXBUF>
void IVScopeControl2<MAXNC, MAXBUF>::OnBoundsChanged()
{
  LayoutRects(mBounds, false);
  mHitArea = mWidgetRect;
  MarkDirty(false, -1);
}

template <int MAXNC, int MAXBUF>
void IVScopeControl2<MAXNC, MAXBUF>::OnDelegateMessage(int msgTag, int dataSize, const void* data)
{
  if (mIsDisabled || msgTag != 0)
    return;
  if (data && dataSize >= static_cast<int>(sizeof mFrame))
    std::memcpy(&mFrame, data, sizeof mFrame);
  MarkDirty(false, -1);
}

template <int MAXNC, int MAXBUF>
void IVScopeControl2<MAXNC, MAXBUF>::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  DrawBody(g);
  DrawLabelText(g);
  if (mVStyle.framed)
    g.StrokeRect(Color(kRoleFrame), mWidgetRect, nullptr, mVStyle.frameWidth);
}

template <int MAXNC, int MAXBUF>
void IVScopeControl2<MAXNC, MAXBUF>::DrawBody(IGraphics& g)
{
  g.StrokeHorizontalLineInRect(Color(kRoleShadow), mWidgetRect, 0.5f, nullptr, mVStyle.frameWidth);
  // The count comes from the packet: never more channels than the frame holds.
  const int channels = std::clamp(mFrame.mChannelCount, 0, MAXNC);
  for (int c = 0; c < channels; ++c)
    DrawRibbon(g, mFrame.mSamples[c], kChannelColors[c]);
}

// The trace simplified so that every point stays within half a unit (vertically) of the segments
// drawn, raised by 4 as the top edge, then the same vertices back 8 lower as the bottom edge.
template <int MAXNC, int MAXBUF>
void IVScopeControl2<MAXNC, MAXBUF>::DrawRibbon(IGraphics& g, const float* s, const IColor& color)
{
  const IRECT& w = mWidgetRect;
  if (!(w.W() > 0.f) || !(w.H() > 0.f))
    return;
  const float amp = 0.95f * w.H() / 2.f;
  const float mid = w.MH();
  // The width is split into MAXBUF steps, so point 512 lies on the right edge; py wraps it to
  // sample 0, closing the cycle.
  const float dx = w.W() / MAXBUF;
  auto px = [&](int j) { return w.L + j * dx; };
  auto py = [&](int j)
  {
    // A sample that is not finite would leave the backend unable to draw the rest of the frame.
    const float v = s[j % MAXBUF];
    return mid - std::clamp(std::isfinite(v) ? v * amp : 0.f, -amp, amp);
  };

  // At most 513 vertices are stored: the start, one for each j from 2 to 512, and the last.
  float vx[MAXBUF + 2], vy[MAXBUF + 2];
  int n = 0;
  auto emit = [&](int j)
  {
    vx[n] = px(j);
    vy[n] = py(j) - kHalfRibbon;
    g.PathAddLine(vx[n], vy[n]);
    ++n;
  };
  g.PathReset();
  vx[0] = px(0);
  vy[0] = py(0) - kHalfRibbon;
  g.PathStartAt(vx[0], vy[0]);
  n = 1;
  int p = 0;
  // Gives the slopes from vertex p that pass within half a unit of point j. It needs j > p, or ddx
  // would be zero.
  auto window = [&](int j, float& lo, float& hi)
  {
    const float ddx = px(j) - px(p), ddy = py(j) - py(p);
    lo = (ddy - 0.5f) / ddx;
    hi = (ddy + 0.5f) / ddx;
  };
  float lo, hi;
  window(1, lo, hi);
  for (int j = 2; j <= MAXBUF; ++j)
  {
    const float slope = (py(j) - py(p)) / (px(j) - px(p));
    // The chord to j would miss an earlier point, so the segment ends at j - 1, whose chord still
    // passed, and a new window opens from there.
    if (slope < lo || slope > hi)
    {
      emit(j - 1);
      p = j - 1;
      window(j, lo, hi);
    }
    else
    {
      float l2, h2;
      window(j, l2, h2);
      lo = std::max(lo, l2);
      hi = std::min(hi, h2);
    }
  }
  emit(MAXBUF);
  for (int i = n - 1; i >= 0; --i)
    g.PathAddLine(vx[i], vy[i] + 2.f * kHalfRibbon);
  IFillStyle fill;
  fill.mFillRule = kFillEvenOdd;
  g.FillCurrentPath(IFillPattern(color), fill, &kAdd);
}

template class IVScopeControl2<2, 512>;

}  // namespace iplug::igraphics
