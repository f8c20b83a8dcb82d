/*
 * Sizes controls from their bitmap strips and turns their values into a frame, an angle or a
 * handle position when they draw. The constructors taking a position build a rectangle and
 * delegate to those taking bounds, which pass it to the control base and the strip to IBitmapBase.
 * The slider works in two stages: OnBoundsChanged derives the track rectangle from the bounds, and
 * GetHandleBounds places the handle on that track for a value. A change of mBounds without
 * OnBoundsChanged would therefore leave the handle on the old track.
 */
#include "IBitmapControls.h"

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
IRECT FrameAt(float x, float y, const IBitmapHandle& bitmap)
{
  return IRECT::MakeXYWH(x, y, static_cast<float>(IBitmapBase::FrameWidth(bitmap)),
                         static_cast<float>(IBitmapBase::FrameHeight(bitmap)));
}

IRECT FrameCentredIn(const IRECT& bounds, const IBitmapHandle& bitmap)
{
  return bounds.GetCentredInside(static_cast<float>(IBitmapBase::FrameWidth(bitmap)),
                                 static_cast<float>(IBitmapBase::FrameHeight(bitmap)));
}

// The slider's extent across its axis and its handle size: the whole handle bitmap's.
float Across(const IBitmapHandle& handle, EDirection dir)
{
  // A handle 20 wide and 30 high measures 30 across a horizontal slider and 20 across a vertical
  // one; Along gives the other side.
  return static_cast<float>(dir == kAlongX ? handle.mH : handle.mW);
}
float Along(const IBitmapHandle& handle, EDirection dir)
{
  return static_cast<float>(dir == kAlongX ? handle.mW : handle.mH);
}
}  // namespace

// ---- Button and switch --------------------------------------------------------------------------

IBButtonControl::IBButtonControl(float x, float y, const IBitmapHandle& bitmap,
                                 IActionFunction action)
    : IBButtonControl(FrameAt(x, y, bitmap), bitmap, std::move(action))
{
}

IBButtonControl::IBButtonControl(const IRECT& bounds, const IBitmapHandle& bitmap,
                                 IActionFunction action)
    : IButtonControlBase(FrameCentredIn(bounds, bitmap), std::move(action)), IBitmapBase(bitmap)
{
  mFrameOwner = this;
}

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmapHandle& bitmap, int paramIdx)
    : IBSwitchControl(FrameAt(x, y, bitmap), bitmap, paramIdx)
{
}

// The 2 goes to the base only. OnMouseDown takes its number of steps from the bitmap's frames.
IBSwitchControl::IBSwitchControl(const IRECT& bounds, const IBitmapHandle& bitmap, int paramIdx)
    : ISwitchControlBase(FrameCentredIn(bounds, bitmap), paramIdx, nullptr, 2), IBitmapBase(bitmap)
{
  mFrameOwner = this;
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  const int frames = mStripBitmap.mNumFrames;
  // The frames are spread evenly over 0 to 1: five frames give steps of 0.25, so the values run 0,
  // 0.25, 0.5, 0.75, 1. With fewer than two frames the step is 1, which switches between 0 and 1
  // and avoids dividing by zero.
  double next = NormalizedValue(0) + (frames < 2 ? 1.0 : 1.0 / (frames - 1));
  // The small tolerance keeps the last frame reachable when repeated steps, such as thirds, add up
  // to slightly more than 1. A real overrun, such as 1.25 with five frames, goes back to 0.
  if (next > 1.001)
    next = 0.0;
  StoreValue(next, 0);
  MarkDirty(true, -1);
}

// ---- Knobs --------------------------------------------------------------------------------------

IBKnobControl::IBKnobControl(float x, float y, const IBitmapHandle& bitmap, int paramIdx,
                             EDirection direction, double gearing)
    : IBKnobControl(FrameAt(x, y, bitmap), bitmap, paramIdx, direction, gearing)
{
}

IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmapHandle& bitmap, int paramIdx,
                             EDirection direction, double gearing)
    : IKnobControlBase(FrameCentredIn(bounds, bitmap), paramIdx, direction, gearing),
      IBitmapBase(bitmap)
{
  mFrameOwner = this;
}

void IBKnobRotaterControl::DrawSelf(IGraphics& g)
{
  // The range of 260 degrees is centred on upright: a value of 0.5 gives 0 degrees and 0.25 gives
  // -65.
  g.DrawBitmapRotated(mStripBitmap, mBounds.MW(), mBounds.MH(), NormalizedValue(0) * 260.0 - 130.0,
                      &mBlendSpec);
}

// ---- Slider -------------------------------------------------------------------------------------

IBSliderControl::IBSliderControl(float x, float y, float length, const IBitmapHandle& handleBitmap,
                                 const IBitmapHandle& trackBitmap, int paramIdx, EDirection dir,
                                 double gearing)
    : IBSliderControl(dir == kAlongX ? IRECT(x, y, x + length, y + Across(handleBitmap, dir))
                                     : IRECT(x, y, x + Across(handleBitmap, dir), y + length),
                      handleBitmap, trackBitmap, paramIdx, dir, gearing)
{
}

// The base receives the bounds unshrunk, unlike in the other bitmap controls here, together with
// the handle's length along the axis.
IBSliderControl::IBSliderControl(const IRECT& bounds, const IBitmapHandle& handleBitmap,
                                 const IBitmapHandle& trackBitmap, int paramIdx, EDirection dir,
                                 double gearing)
    : ISliderControlBase(bounds, paramIdx, dir, gearing, Along(handleBitmap, dir)),
      IBitmapBase(handleBitmap), mTrackBitmap(trackBitmap)
{
  mFrameOwner = this;
}

void IBSliderControl::OnBoundsChanged()
{
  const IRECT& b = mBounds;
  // With a track bitmap the track is one frame of it, so the handle's travel follows the bitmap's
  // length even where the bounds are longer. Without one, the track runs the full length of the
  // bounds and reaches half the handle's size to either side of their middle line.
  if (mTrackBitmap.mBitmap)
    mTrackRect = FrameCentredIn(b, mTrackBitmap);
  else if (mAxis == kAlongY)
    mTrackRect = b.GetMidHPadded(Across(mStripBitmap, mAxis) / 2.f);
  else
    mTrackRect = b.GetMidVPadded(Across(mStripBitmap, mAxis) / 2.f);
  MarkDirty(false, -1);
}

IRECT IBSliderControl::GetHandleBounds(double value) const
{
  // Only negative values stand for the current one; an explicit 0 gives the handle's place at the
  // lowest value.
  if (value < 0.0)
    value = NormalizedValue(0);
  const IRECT& t = mTrackRect;
  const auto v = static_cast<float>(value);
  const auto fw = static_cast<float>(FrameWidth(mStripBitmap));
  const auto fh = static_cast<float>(FrameHeight(mStripBitmap));
  // The travel is that of the whole handle bitmap, also for a strip of several frames.
  if (mAxis == kAlongX)
  {
    // The handle's length is taken off the travel so that it ends flush with the track. With a
    // track from 10 to 210 and a single-frame handle 20 wide, value 0.5 gives 10 + 180 * 0.5 = 100
    // and value 1 gives 190 to 210.
    const float x = t.L + (t.W() - static_cast<float>(mStripBitmap.mW)) * v;
    return IRECT(x, t.T, x + fw, t.T + fh);
  }
  // Screen y grows downwards, so the value is inverted to put 1 at the top. On a track from 0 to
  // 100 with a handle 20 high, value 0 gives y 80 and value 1 gives y 0.
  const float y = t.T + (t.H() - static_cast<float>(mStripBitmap.mH)) * (1.f - v);
  return IRECT(t.L, y, t.L + fw, y + fh);
}

void IBSliderControl::DrawSelf(IGraphics& g)
{
  // The track goes first so that the handle lies on top of it.
  if (mTrackBitmap.mBitmap)
    g.BlitBitmap(mTrackBitmap, FrameCentredIn(mBounds, mTrackBitmap), 0, 0, &mBlendSpec);
  g.DrawBitmapFrame(mStripBitmap, GetHandleBounds(), 1, &mBlendSpec);
}

// ---- Text ---------------------------------------------------------------------------------------

IBTextControl::IBTextControl(const IRECT& bounds, const IBitmapHandle& glyphs, const IText& text,
                             const char* str, int charWidth, int charHeight, int charOffset,
                             bool multiLine, bool vCentre, EBlendMode blend)
    : ITextControl(bounds, str, text, kColorClear, false), IBitmapBase(glyphs),
      mCharWidth(charWidth), mCharHeight(charHeight), mCharOffset(charOffset),
      mMultiLine(multiLine), mVCentre(vCentre)
{
  // Set in the body because mBlendSpec is inherited and cannot stand in the initialiser list.
  mBlendSpec = IBlendSpec(blend, 1.f);
}

void IBTextControl::DrawSelf(IGraphics& g)
{
  g.DrawBitmapFontText(mStripBitmap, mBounds, mTextStyle, &mBlendSpec, mText.Get(), mVCentre,
                       mMultiLine, mCharWidth, mCharHeight, mCharOffset);
}

}  // namespace iplug::igraphics
