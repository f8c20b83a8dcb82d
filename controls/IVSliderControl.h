#pragma once
// The vector slider: a track with a value fill and a handle, dragged or clicked along one axis
// (ISliderControlBase), with a label above and a value box below. Everything runs on the main
// thread.

#include "IControlBases.h"
#include "IVValueControl.h"

namespace iplug::igraphics
{

// [main-thread] A track with a value fill and a square or round handle.
class IVSliderControl : public IVValueControl<ISliderControlBase>
{
public:
  // handleSize: half the side of the square handle; trackSize: half the track's thickness.
  IVSliderControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                  bool valueIsEditable, EDirection direction, double gearing, float handleSize,
                  float trackSize, bool trackUnderHandle);
  IVSliderControl(const IRECT& bounds, IActionFunction action, const char* label,
                  const IVStyle& style, bool valueIsEditable, EDirection direction, double gearing,
                  float handleSize, float trackSize, bool trackUnderHandle);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // Lays out, then puts the track across the widget's middle, a handle's size from either end.
  void OnBoundsChanged() override;
  void DrawBody(IGraphics& g) override;
  virtual void PaintTrack(IGraphics& g, const IRECT& valueRect);
  virtual void PaintHandle(IGraphics& g, const IRECT& handleRect);

  bool mTrackUnderHandle;
};

}  // namespace iplug::igraphics
