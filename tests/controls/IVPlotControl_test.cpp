// The vector plot: sampled curves in the plot area one grid row inside the widget, plots that
// cannot be drawn (too few points, no range, no function), and the cached layer rebuilt only when
// the plots or the bounds change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "IVPlotControl.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
using ::testing::Contains;

namespace
{

IVStyle NoTexts()
{
  IVStyle style = DistinctStyle();
  style.labelVisible = false;
  style.valueVisible = false;
  return style;
}

class PlotTest : public ControlTest
{
protected:
  IVPlotControl* Plot(int points, float minValue, float maxValue, bool useLayer,
                      std::function<double(double)> func)
  {
    auto* plot = new IVPlotControl(IRECT(0, 0, 100, 120), {{kColorRed, std::move(func)}}, points,
                                   "", NoTexts(), minValue, maxValue, useLayer);
    mGraphics.AddControl(plot);
    return plot;
  }
};

TEST_F(PlotTest, CurveIsSampledEvenlyIntoThePlotArea)
{
  // Widget 100 x 120: grid steps 10 and 10; the plot area (0, 10, 100, 110).
  std::vector<double> xs;
  IVPlotControl* plot = Plot(11, -1.f, 1.f, false,
                             [&](double x)
                             {
                               xs.push_back(x);
                               return 1.0;  // the maximum
                             });
  const auto log = Draw(plot);
  ASSERT_EQ(xs.size(), 11u);
  for (int j = 0; j <= 10; ++j)
    EXPECT_DOUBLE_EQ(xs[j], j / 10.0);
  // Along the plot area's top, one grid row below the widget's top.
  EXPECT_THAT(log, Contains("path start 0 10"));
  EXPECT_THAT(log, Contains("path line 100 10"));
  EXPECT_EQ(Filter(log, "path line 50 10").size(), 1u);
  EXPECT_THAT(log, Contains("path stroke 255,255,0,0 t2 b1"));
  EXPECT_THAT(log, Contains("path stroke shadow t1 b1"));  // the grid
  EXPECT_THAT(log, Contains("stroke rect frame 0 0 100 120 t1 b1"));

  // A line from the minimum to the maximum runs corner to corner of the plot area.
  xs.clear();
  plot->mPlots[0].func = [](double x) { return 2.0 * x - 1.0; };
  const auto diagonal = Draw(plot);
  EXPECT_THAT(diagonal, Contains("path start 0 110"));
  EXPECT_THAT(diagonal, Contains("path line 100 10"));
}

TEST_F(PlotTest, PlotsThatCannotBeDrawnLeaveGridAndFrame)
{
  struct Case
  {
    const char* name;
    int points;
    float minValue, maxValue;
    bool withFunction;
  };
  const Case cases[] = {{"no points", 0, 0.f, 1.f, true},
                        {"one point", 1, 0.f, 1.f, true},
                        {"negative count", -3, 0.f, 1.f, true},
                        {"no range", 11, 0.5f, 0.5f, true},
                        {"no function", 11, 0.f, 1.f, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    int calls = 0;
    std::function<double(double)> func;
    if (c.withFunction)
      func = [&](double) { return ++calls, 0.5; };
    IVPlotControl* plot = Plot(c.points, c.minValue, c.maxValue, false, func);
    EXPECT_EQ(plot->mPlots.size(), c.withFunction ? 1u : 0u);
    const auto log = Draw(plot);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Filter(log, "path stroke 255,255,0,0").empty());
    EXPECT_THAT(log, Contains("path stroke shadow t1 b1"));
    EXPECT_THAT(log, Contains("stroke rect frame 0 0 100 120 t1 b1"));
    mGraphics.RemoveControl(plot);
  }
}

TEST_F(PlotTest, LayerIsRebuiltOnlyWhenPlotsOrBoundsChange)
{
  int calls = 0;
  IVPlotControl* plot = Plot(5, 0.f, 1.f, true, [&](double x) { return ++calls, x; });
  mGraphics.PrepareRegion(IRECT(0, 0, 400, 300));
  Draw(plot);
  EXPECT_EQ(calls, 5);
  ASSERT_NE(plot->mLayer, nullptr);
  Draw(plot);  // composited from the layer
  EXPECT_EQ(calls, 5);

  plot->AddPlotFunc(kColorBlue, [&](double) { return ++calls, 0.0; });
  plot->AddPlotFunc(kColorGreen, nullptr);  // refused
  EXPECT_EQ(plot->mPlots.size(), 2u);
  Draw(plot);
  EXPECT_EQ(calls, 15);

  mGraphics.SetControlBounds(mGraphics.ControlIndex(plot), IRECT(0, 0, 200, 120));
  Draw(plot);
  EXPECT_EQ(calls, 25);
  Draw(plot);
  EXPECT_EQ(calls, 25);
}

}  // namespace
