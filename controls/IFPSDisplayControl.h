#pragma once
// The frame-time display: a graph of the last 100 frame intervals with the mean as frames per
// second, milliseconds or a percentage (a click cycles the reading), and the drawing backend's
// name. The graphics object writes one interval per frame into its ring. Everything runs on the
// main thread.

#include "IGraphics.h"
#include "IVectorBase.h"

namespace iplug::igraphics
{

// [main-thread] Drawn every frame.
class IFPSDisplayControl : public IControl, public IVectorBase
{
public:
  enum EReadingMode : int32_t
  {
    kFramesPerSecond = 0,
    kMilliseconds = 1,
    kPercent = 2,
  };

  IFPSDisplayControl(const IRECT& bounds, int mode, const char* label);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void DrawSelf(IGraphics& g) override;
  bool NeedsRedraw() const override { return true; }  // drawn every frame

  int32_t mReadingMode;
  WDL_StringBuf mReadingLabel;
  IFrameTimeRing mFrameTimes;  // seconds; the slot written last is mFrameTimes.mWriteIndex
  IText& mLabelTextStyle = mTextStyle;
  IText mBackendTextStyle;
  IText mMainReadingStyle;
  IText mSubReadingStyle;

private:
  // Height of a sample in the graph, 0..1, for the current reading.
  float GraphLevel(float seconds) const;
};

}  // namespace iplug::igraphics
