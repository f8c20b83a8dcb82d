#pragma once
// The vector plot: curves of functions of x in 0..1 over a grid, each in its own colour, with the
// y range mapped to the plot area; optionally cached in an offscreen layer until the bounds or the
// plots change. No parameter. Everything runs on the main thread.

#include <functional>
#include <vector>

#include "IControl.h"
#include "IGraphicsLayer.h"
#include "IVectorBase.h"

namespace iplug::igraphics
{

// [main-thread] Curves of functions over a grid.
class IVPlotControl : public IControl, public IVectorBase
{
public:
  struct Plot
  {
    IColor color;
    std::function<double(double)> func;
  };

  IVPlotControl(const IRECT& bounds, const std::vector<Plot>& plots, int numPoints,
                const char* label, const IVStyle& style, float minValue, float maxValue,
                bool useLayer);

  // [main-thread] Appends a plot and redraws; a plot without a function is refused.
  void AddPlotFunc(const IColor& color, const std::function<double(double)>& func);

  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;

  ILayerPtr mLayer;
  std::vector<Plot> mPlots;
  float mMinValue;
  float mMaxValue;
  bool mUseLayer;
  int32_t mGridColumns = 10;
  int32_t mGridRows = 10;
  std::vector<float> mPoints;  // the normalised y values of the plot being drawn

private:
  // The grid, each plot's curve (when there are at least two points and a range) and the frame.
  void DrawPlots(IGraphics& g);
};

}  // namespace iplug::igraphics
