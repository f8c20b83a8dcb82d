// The vector XY pad: two values from one press and drag through the graphics object's dispatch,
// mapped over the whole bounds; the handle drawn clipped to the pad; a pad without area.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "IVXYPadControl.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
using ::testing::Contains;

namespace
{

class XYPadTest : public ControlTest
{
protected:
  // Parameters 4 and 5 are plain 0..1 doubles.
  IVXYPadControl* Pad(const IRECT& r, const char* label)
  {
    auto* pad = new IVXYPadControl(r, {4, 5}, label, DistinctStyle(), 10.f);
    mGraphics.AddControl(pad);
    return pad;
  }
};

TEST_F(XYPadTest, PressAndDragSetBothValuesOverTheBounds)
{
  // A 19-unit label strip above the pad; the mapping still spans the whole bounds.
  IVXYPadControl* pad = Pad(IRECT(0, 0, 100, 100), "XY");
  EXPECT_EQ(pad->mWidgetRect, IRECT(0, 19, 100, 100));

  mGraphics.DispatchMouseDown({At(25, 19)});  // the pad's top edge
  EXPECT_TRUE(pad->mPadPressed);
  EXPECT_DOUBLE_EQ(pad->NormalizedValue(0), 0.25);
  EXPECT_NEAR(pad->NormalizedValue(1), 0.81, 1e-6);
  EXPECT_THAT(mDelegate.mLog, Contains("set 4 0.25"));
  EXPECT_THAT(mDelegate.mLog, Contains("set 5 0.81"));

  struct Case
  {
    float x, y;
    double v0, v1;
  };
  // Outside the bounds the point is clamped to them: the bottom-left and top-right corners.
  const Case cases[] = {{-10, 200, 0.0, 0.0}, {150, -50, 1.0, 1.0}, {50, 50, 0.5, 0.5}};
  for (const Case& c : cases)
  {
    mGraphics.DispatchMouseDrag({At(c.x, c.y, 1, 1)});
    EXPECT_DOUBLE_EQ(pad->NormalizedValue(0), c.v0) << c.x;
    EXPECT_DOUBLE_EQ(pad->NormalizedValue(1), c.v1) << c.y;
  }
  mGraphics.DispatchMouseUp({At(50, 50)});
  EXPECT_FALSE(pad->mPadPressed);
  // Hidden without lock, so the pointer follows; shown again where it is.
  EXPECT_EQ(mGraphics.LogOf("cursor"), (std::vector<std::string>{"cursor hide", "cursor show"}));
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
}

TEST_F(XYPadTest, HandleCentreReachesThePadCornerAndIsClippedToThePad)
{
  IVXYPadControl* pad = Pad(IRECT(0, 0, 100, 100), "XY");
  pad->StoreValue(1.0, 0);
  pad->StoreValue(1.0, 1);
  mGraphics.PrepareRegion(IRECT(0, 0, 400, 300));
  mGraphics.mLog.clear();
  pad->DrawSelf(mGraphics);
  const auto& log = mGraphics.mLog;
  EXPECT_THAT(log, Contains("stroke rect frame 0 19 100 100 t1 b1"));
  EXPECT_THAT(log, Contains("line shadow 50 19 50 100 t1"));  // cross hairs, no blend
  EXPECT_THAT(log, Contains("line shadow 0 59.5 100 59.5 t1"));
  // The clip is the pad less half the frame, set before the handle and released after it.
  const auto clips = Filter(log, "clip");
  EXPECT_EQ(clips, (std::vector<std::string>{"clip 0.5 19.5 99.5 99.5", "clip 0 0 400 300"}));
  EXPECT_THAT(log, Contains("ellipse fill 90 9 110 29"));

  // Unclipped, the handle's centre keeps its radius from the widget's edges.
  pad->mClipHandle = false;
  mGraphics.mLog.clear();
  pad->DrawSelf(mGraphics);
  EXPECT_THAT(mGraphics.mLog, Contains("ellipse fill 80 19 100 39"));
  EXPECT_TRUE(mGraphics.LogOf("clip").empty());
}

TEST_F(XYPadTest, PadWithoutAreaStoresNothing)
{
  for (const IRECT& r : {IRECT(10, 10, 10, 60), IRECT(10, 10, 60, 10)})
  {
    IVXYPadControl* pad = Pad(r, nullptr);
    pad->StoreValue(0.3, 0);
    pad->StoreValue(0.6, 1);
    mDelegate.mLog.clear();
    pad->OnMouseDown(10, 10, IMouseMod());
    pad->OnMouseDragged(20, 20, 10, 10, IMouseMod());
    EXPECT_EQ(pad->NormalizedValue(0), 0.3);
    EXPECT_EQ(pad->NormalizedValue(1), 0.6);
    EXPECT_TRUE(Filter(mDelegate.mLog, "set").empty());
    mGraphics.RemoveControl(pad);
  }
}

}  // namespace
