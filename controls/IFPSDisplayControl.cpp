/*
 * Draws a graph of recent frame intervals with their mean as text, in one of three modes that a
 * click steps through. The samples sit in a ring inside the control, and ShowFrameTimeDisplay
 * gives the graphics object access to it through mFrameTimeRing. DrawSelf reads the whole ring on
 * each draw, scaling samples with GraphLevel and taking one mean for the figures.
 */
#include "IFPSDisplayControl.h"

#include <algorithm>

namespace iplug::igraphics
{

namespace
{
IVStyle DisplayStyle()
{
  IVStyle style = kStyleDefault;
  style.palette.SetColor(kRoleBackground, kColorWhite);
  return style;
}

IText ReadingStyle(float size, const IColor& color, EAlign align, EVAlign valign)
{
  return kTextDefault.WithSize(size).WithFGColor(color).WithAlign(align).WithVAlign(valign);
}
}  // namespace

IFPSDisplayControl::IFPSDisplayControl(const IRECT& bounds, int mode, const char* label)
    : IControl(bounds, -1, nullptr), IVectorBase(DisplayStyle(), false, false), mReadingMode(mode),
      mReadingLabel(label ? label : "")
{
  mOwnerControl = this;
  const IColor& frame = Color(kRoleFrame);
  // The four styles differ in alignment so that each text takes its own corner of the same
  // rectangle.
  mLabelTextStyle = ReadingStyle(14.f, frame, kAlignNear, kVAlignBottom);
  mBackendTextStyle = ReadingStyle(14.f, frame, kAlignNear, kVAlignTop);
  mMainReadingStyle = ReadingStyle(18.f, frame, kAlignFar, kVAlignTop);
  mSubReadingStyle = ReadingStyle(15.f, frame, kAlignFar, kVAlignBottom);
  MarkDirty(false, -1);
}

void IFPSDisplayControl::OnMouseDown(float, float, const IMouseMod&)
{
  // Wraps 0, 1, 2, 0. The third mode is the one handled by the default branches in GraphLevel and
  // DrawSelf.
  mReadingMode = (mReadingMode + 1) % 3;
}

float IFPSDisplayControl::GraphLevel(float t) const
{
  switch (mReadingMode)
  {
    case kFramesPerSecond:
      // Returns a height from 0 to 1, full at 80 frames per second. An interval of 1/60 s gives
      // about 60 / 80 = 0.75. The small addend keeps a zero interval from dividing by zero; it is
      // capped to 1 instead.
      return std::min(1.f / (t + 0.00001f), 80.f) / 80.f;
    case kMilliseconds:
      // Full height is 20 ms, so an interval of 0.01 s gives 10 / 20 = 0.5.
      return std::min(1000.f * t, 20.f) / 20.f;
    default:
      return std::min(t, 100.f) / 100.f;
  }
}

void IFPSDisplayControl::DrawSelf(IGraphics& g)
{
  constexpr int n = IFrameTimeRing::kSize;
  double sum = 0.0;
  for (float t : mFrameTimes.mSamples)
    sum += t;
  const double mean = sum / n;
  const IRECT graph = mBounds.GetPadded(-2.f);

  g.PaintRect(Color(kRoleBackground), mBounds, nullptr);
  g.StrokeRect(kColorBlack, mBounds, nullptr, 1.f);

  // The path starts at the baseline and returns to the bottom after the last sample, so the fill
  // covers the area under the curve.
  g.PathStartAt(graph.L, graph.B);
  for (int i = 0; i < n; ++i)
  {
    // Oldest first: the slot after the one written last.
    const float t = mFrameTimes.mSamples[(i + mFrameTimes.mWriteIndex + 1) % n];
    // Dividing by n - 1 puts the first sample on the left edge and the last on the right. With a
    // ring of 5 last written at slot 2, the slots are read 3, 4, 0, 1, 2.
    g.PathAddLine(graph.L + static_cast<float>(i) / (n - 1) * graph.W(),
                  graph.B - graph.H() * GraphLevel(t));
  }
  g.PathAddLine(mBounds.R, mBounds.B);
  g.FillCurrentPath(IFillPattern(Color(kRoleFill)), IFillStyle(), nullptr);

  // Text is drawn after the filled graph so that it stays on top.
  const char* backend = g.DrawingBackendName();
  if (backend && *backend)
    g.PlatformDrawText(mBackendTextStyle, backend, graph, nullptr);
  if (mReadingLabel.GetLength() > 0)
    g.PlatformDrawText(mLabelTextStyle, mReadingLabel.Get(), graph, nullptr);

  WDL_StringBuf reading;
  switch (mReadingMode)
  {
    case kFramesPerSecond:
    {
      // The rate comes from the mean interval, not from averaging rates: intervals of 10 and 30 ms
      // have a mean of 20 ms and read 50 FPS.
      reading.SetPrintf(32, "%.2f FPS", 1.0 / mean);
      g.PlatformDrawText(mMainReadingStyle, reading.Get(), graph, nullptr);
      WDL_StringBuf interval;
      interval.SetPrintf(32, "%.2f ms", 1000.0 * mean);
      g.PlatformDrawText(mSubReadingStyle, interval.Get(), graph, nullptr);
      break;
    }
    case kMilliseconds:
      reading.SetPrintf(32, "%.2f ms", 1000.0 * mean);
      g.PlatformDrawText(mMainReadingStyle, reading.Get(), graph, nullptr);
      break;
    default:
      // The mean interval in seconds, shown literally as a percentage.
      reading.SetPrintf(32, "%.1f %%", mean);
      g.PlatformDrawText(mMainReadingStyle, reading.Get(), graph, nullptr);
      break;
  }
}

// ---- Graphics object ----------------------------------------------------------------------------

void IGraphics::ShowFrameTimeDisplay(bool show)
{
  if (!show)
  {
    DeleteSpecialControl(ESpecialControl::kFrameTimeDisplay);
    // The hovered control may be the display just removed, so the hover state is reset rather than
    // left pointing at it.
    mHoverControl = nullptr;
    mHoverIndex = -1;
  }
  else if (!mFrameTimeDisplay)
  {
    auto* display = new IFPSDisplayControl(IRECT(10.f, 10.f, 210.f, 60.f), 0, "Frame Time");
    // The ring is published only once the display is attached. The lambda holds a plain pointer,
    // so it may be called only while the display exists.
    if (AttachSpecialControl(ESpecialControl::kFrameTimeDisplay, display))
      mFrameTimeRing = [display] { return &display->mFrameTimes; };
  }
  // Removing the display uncovers whatever lay beneath it, which has to be drawn again.
  MarkAllControlsDirty();
}

}  // namespace iplug::igraphics
