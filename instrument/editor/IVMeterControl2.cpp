/*
 * Shows two signal levels as moving lines and edits up to three envelope levels with draggable
 * handles. Values 0 and 1 hold the signal levels that arrive in OnDelegateMessage; values 2 to 4
 * are the peak, sustain and idle parameters. Hovering picks a marker, and press, drag and
 * double-click then act on that selection. In the amp form only sustain is bound, drawn and
 * editable.
 */
#include "IVMeterControl2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IGraphics.h"
#include "Quillotron.h"
#include "SynthMeters.h"

namespace iplug::igraphics
{
namespace
{
constexpr IColor kTickColor(255, 64, 64, 64);
constexpr IColor kColumnColor(255, 61, 38, 69);
constexpr IColor kMarkerLineColor(176, 0, 128, 240);
constexpr IColor kHandleColor(255, 243, 66, 19);
constexpr IColor kSelectedHandleColor(255, 121, 33, 9);
constexpr IColor kHandleOutline(255, 226, 239, 222);
constexpr IBlendSpec kAdd{kPlus, 1.f};
constexpr int kPeak = 2, kSustain = 3, kIdle = 4;

// Clamping alone would let NaN through, and as NaN equals nothing, the unchanged-level test in
// OnDelegateMessage would then redraw for every packet.
float Level(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

template <int MAXNC>
IVMeterControl2<MAXNC>::IVMeterControl2(const IRECT& bounds, const char* label, Quillotron* plug,
                                        int peakParamIdx, int sustainParamIdx, int idleParamIdx,
                                        bool isAmp, const IVStyle& style)
    : IVTrackControlBase(bounds, label, style, MAXNC, 0, kAlongY, {}), mIsAmp(isAmp), mPlug(plug)
{
  BindParameter(sustainParamIdx, kSustain);
  if (!isAmp)
  {
    BindParameter(peakParamIdx, kPeak);
    BindParameter(idleParamIdx, kIdle);
  }
  mVStyle.palette.SetColor(kRoleFrame, IColor(255, 64, 64, 64));
  MarkDirty(false, -1);
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::OnDelegateMessage(int msgTag, int dataSize, const void* data)
{
  if (mIsDisabled || msgTag != 0 || !data || dataSize < static_cast<int>(sizeof(IMeterPacket)))
    return;
  IMeterPacket packet;
  // Copied out because the message bytes need not be aligned for the struct. The size test above
  // guarantees there is enough to copy.
  std::memcpy(&packet, data, sizeof packet);
  const int i = packet.mFirstChannel;
  // Three neighbouring values are read from i on, so i may be 0 to 2.
  if (i < 0 || i + 2 >= 5)
    return;
  const double left = Level(packet.mValues[i]);
  const double right = Level(packet.mValues[i + 1]);
  const float amp = Level(packet.mValues[i + 2]);
  // Packets keep coming while the engine renders silence: redraw only for a level that moved,
  // so an idle editor draws nothing.
  if (left == NormalizedValue(i) && right == NormalizedValue(i + 1) && amp == mAmpLevel)
    return;
  StoreValue(left, i);
  StoreValue(right, i + 1);
  mAmpLevel = amp;
  MarkDirty(false, -1);
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::DrawSelf(IGraphics& g)
{
  const float L = mBounds.L, T = mBounds.T;
  const IRECT column(L + 24.f, T + 18.f, L + 72.f, T + 366.f);
  auto v = [this](int k) { return static_cast<float>(Clamp01(NormalizedValue(k))); };
  // Level 0 puts the line at T + 364, level 1 at T + 18 and level 0.5 at T + 191. Being 2 high,
  // the line at 0 ends exactly on the column's bottom edge.
  auto yLine = [&](int k) { return T + 364.f - 346.f * v(k); };
  auto yMark = [&](int k) { return T + 365.f - 346.f * v(k); };

  g.PaintRect(kTickColor, IRECT(L + 12.f, T + 192.f, L + 84.f, T + 194.f), nullptr);
  g.PaintRect(kColumnColor, column, nullptr);
  const float ys = yMark(kSustain);
  g.PaintRect(kMarkerLineColor, IRECT(L + 24.f, ys, L + 39.f, ys + 2.f), nullptr);
  g.PaintRect(kMarkerLineColor, IRECT(L + 57.f, ys, L + 72.f, ys + 2.f), nullptr);
  if (!mIsAmp)
  {
    const float yi = yMark(kIdle), yp = yMark(kPeak);
    g.PaintRect(kMarkerLineColor, IRECT(L + 24.f, yi, L + 63.f, yi + 2.f), nullptr);
    g.PaintRect(kMarkerLineColor, IRECT(L + 33.f, yp, L + 72.f, yp + 2.f), nullptr);
  }
  const int a = static_cast<int>(255.f * mAmpLevel);
  const float yl = yLine(0), yr = yLine(1);
  // The two lines are added to what lies beneath. Where they overlap at full amp level, (0, 255,
  // 127) and (255, 0, 128) sum to white; a lower amp level fades both.
  g.PaintRect(IColor(a, 0, 255, 127), IRECT(L + 24.f, yl, L + 72.f, yl + 2.f), &kAdd);
  g.PaintRect(IColor(a, 255, 0, 128), IRECT(L + 24.f, yr, L + 72.f, yr + 2.f), &kAdd);
  g.StrokeRect(kTickColor, column, nullptr, 3.f);

  for (int k : {kSustain, kPeak, kIdle})
  {
    if (mIsAmp && k != kSustain)
      continue;
    // Places peak on the column's left edge, sustain in the middle and idle on the right edge: L +
    // 24, L + 48 and L + 72.
    const float cx = L + 24.f + 24.f * (k - 2);
    const float cy = T + 366.f - 348.f * v(k);
    g.PaintCircle(k == SelectedValue() ? kSelectedHandleColor : kHandleColor, cx, cy, 9.f, nullptr);
    g.StrokeCircle(kHandleOutline, cx, cy, 9.f, nullptr, 1.5f);
  }
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::OnMouseHover(float x, float, const IMouseMod&)
{
  int selected = 2;
  if (!mIsAmp)
  {
    // Numbers the thirds from 1. On a meter 96 wide, an offset of 40 gives 2.25 and so marker 2,
    // while 96 gives 4 and is turned into 0.
    const int third = static_cast<int>((x - mBounds.L) / (mBounds.W() / 3.f) + 1.f);
    // The right edge itself would give 4, a marker that does not exist.
    selected = third >= 1 && third <= 3 ? third : 0;
  }
  Select(selected);
  if (mSelected >= 1)
    mPlug->ShowParamInfo(LinkedParamIdx(SelectedValue()));
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::OnMouseExited()
{
  Select(0);
  mPlug->HideParamInfo();
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::Select(int marker)
{
  // Packets stop redrawing once the levels rest, so the handle's colour is redrawn here; only a
  // change redraws, so a pointer resting over the meter draws nothing.
  if (marker == mSelected)
    return;
  mSelected = marker;
  MarkDirty(false, -1);
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::OnMouseDown(float x, float y, const IMouseMod&)
{
  mDownX = x;
  mDownY = y;
  // Drags are measured from the values at the press, not from the previous move, so rounding and
  // clamping do not build up.
  mDownValue = NormalizedValue(SelectedValue());
  if (SelectedValue() == kSustain && !mIsAmp)
  {
    mDownPeak = NormalizedValue(kPeak);
    mDownIdle = NormalizedValue(kIdle);
  }
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::OnMouseDragged(float, float y, float, float, const IMouseMod&)
{
  // Upward movement is positive: 100 up on a meter 400 high gives 0.25. Limiting y to the bounds
  // stops the change at the edges.
  const float d = (mDownY - std::clamp(y, mBounds.T, mBounds.B)) / mBounds.H();
  const float v = std::clamp(static_cast<float>(mDownValue) + d, 0.f, 1.f);
  StoreValue(v, SelectedValue());
  mPlug->ShowValueText(v);
  if (SelectedValue() == kSustain && !mIsAmp)
  {
    // A locked marker moves by the same amount from its own pressed value. With peak at 0.9 and a
    // change of 0.25 it stops at 1, and returns to 0.9 when the drag goes back.
    if (mPlug->mPeakMarkerLocked)
      StoreValue(Clamp01(mDownPeak + d), kPeak);
    if (mPlug->mIdleMarkerLocked)
      StoreValue(Clamp01(mDownIdle + d), kIdle);
  }
  MarkDirty(true, -1);
}

template <int MAXNC>
void IVMeterControl2<MAXNC>::OnMouseDoubleClicked(float, float, const IMouseMod&)
{
  const int k = SelectedValue();
  const double sustain = NormalizedValue(kSustain);
  // With the lock on, peak snaps to the sustain level instead of the middle; idle below does the
  // same.
  if (k == kPeak)
    StoreValue(mPlug->mPeakMarkerLocked ? sustain : 0.5, kPeak);
  else if (k == kIdle)
    StoreValue(mPlug->mIdleMarkerLocked ? sustain : 0.5, kIdle);
  else if (k == kSustain)
  {
    // Locked markers shift along with sustain: from sustain 0.3 and peak 0.6, the change of 0.2
    // puts peak at 0.8.
    const double d = 0.5 - sustain;
    if (mPlug->mPeakMarkerLocked && !mIsAmp)
      StoreValue(Clamp01(NormalizedValue(kPeak) + d), kPeak);
    if (mPlug->mIdleMarkerLocked && !mIsAmp)
      StoreValue(Clamp01(NormalizedValue(kIdle) + d), kIdle);
    StoreValue(0.5, kSustain);
  }
  mPlug->ShowValueText(static_cast<float>(NormalizedValue(k)));
  MarkDirty(true, -1);
}

// The member bodies live in this source file, so other files can link only against the five-value
// form instantiated here. The value indices up to 4 also depend on that count.
template class IVMeterControl2<5>;

}  // namespace iplug::igraphics
