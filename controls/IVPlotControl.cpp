/*
 * Samples functions at evenly spaced x and strokes the results as curves over a grid. AddPlotFunc
 * collects the plots, and DrawSelf paints them directly or through a cached layer. The backdrop
 * and label stay outside that layer and are painted on every draw.
 */
#include "IVPlotControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics
{

IVPlotControl::IVPlotControl(const IRECT& bounds, const std::vector<Plot>& plots, int numPoints,
                             const char* label, const IVStyle& style, float minValue,
                             float maxValue, bool useLayer)
    : IControl(bounds, -1, nullptr), IVectorBase(style, false, false), mMinValue(minValue),
      mMaxValue(maxValue), mUseLayer(useLayer), mPoints(static_cast<size_t>(std::max(0, numPoints)))
{
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
  for (const Plot& plot : plots)
    AddPlotFunc(plot.color, plot.func);
}

void IVPlotControl::AddPlotFunc(const IColor& color, const std::function<double(double)>& func)
{
  // Drawing calls every plot's function; an empty one would throw there.
  if (!func)
    return;
  mPlots.push_back({color, func});
  // Marking the control dirty would only composite the old picture again; the layer must be
  // invalidated for the new curve to appear. It is null until the first cached draw.
  if (mLayer)
    mLayer->mInvalid = true;
  MarkDirty(false, -1);
}

void IVPlotControl::OnBoundsChanged()
{
  LayoutOwner(false);
  MarkDirty(false, -1);
}

void IVPlotControl::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  DrawLabelText(g);
  if (!mUseLayer)
  {
    DrawPlots(g);
    return;
  }
  if (!g.IsLayerValid(mLayer))
  {
    g.BeginLayer(this, mBounds, false);
    DrawPlots(g);
    mLayer = g.FinishLayer();
  }
  g.CompositeLayer(mLayer, &mBlendSpec);
}

void IVPlotControl::DrawPlots(IGraphics& g)
{
  const IRECT& w = mWidgetRect;
  // Two extra rows leave a margin above and below the curves: a height of 240 with 10 rows gives
  // cells of 20 and a plot area from 20 to 220.
  const float gridW = w.W() / static_cast<float>(mGridColumns);
  const float gridH = w.H() / static_cast<float>(mGridRows + 2);
  const IRECT area(w.L, w.T + gridH, w.R, w.B - gridH);
  g.StrokeGrid(Color(kRoleShadow), w, gridW, gridH, &mBlendSpec, 1.f);

  // Spacing the points needs two of them, and scaling them a range.
  const int n = static_cast<int>(mPoints.size());
  const double range = static_cast<double>(mMaxValue) - mMinValue;
  if (n >= 2 && range != 0.0 && std::isfinite(range))
  {
    for (const Plot& plot : mPlots)
    {
      // Both ends are sampled, so 5 points fall at 0, 0.25, 0.5, 0.75 and 1. The buffer is reused,
      // so each curve is stroked before the next overwrites it.
      for (int j = 0; j < n; ++j)
      {
        const double x = static_cast<double>(j) / (n - 1);
        mPoints[j] = static_cast<float>((plot.func(x) - mMinValue) / range);
      }
      g.StrokeDataPlot(plot.color, area, mPoints.data(), n, nullptr, &mBlendSpec, mTrackThickness);
    }
  }

  if (mVStyle.framed)
    g.StrokeRect(Color(kRoleFrame), w, &mBlendSpec, mVStyle.frameWidth);
}

}  // namespace iplug::igraphics
