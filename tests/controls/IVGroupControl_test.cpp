// The vector group: bounds around its group's controls, the label set into a gap of the frame's
// top edge, and the frame closed at the top without a label.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "IVGroupControl.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
using ::testing::Contains;

namespace
{

class GroupTest : public ControlTest
{
protected:
  // The entries from the path's start to its stroke.
  static std::vector<std::string> PathOf(const std::vector<std::string>& log)
  {
    auto first = std::find_if(log.begin(), log.end(),
                              [](const std::string& e) { return e.rfind("path start", 0) == 0; });
    auto last = std::find_if(first, log.end(),
                             [](const std::string& e) { return e.rfind("path stroke", 0) == 0; });
    return std::vector<std::string>(first, last == log.end() ? last : last + 1);
  }
};

TEST_F(GroupTest, SurroundsItsGroupPaddedAndNeverItself)
{
  mGraphics.AddControl(new TestControl("a", IRECT(20, 40, 60, 80)), -1, "osc");
  mGraphics.AddControl(new TestControl("b", IRECT(50, 30, 90, 70)), -1, "osc");
  mGraphics.AddControl(new TestControl("none", IRECT()), -1, "osc");  // no bounds: ignored
  mGraphics.AddControl(new TestControl("other", IRECT(0, 0, 300, 300)), -1, "filter");
  auto* group = new IVGroupControl("osc", "Osc", DistinctStyle(), 5, 25, 5, 5);
  mGraphics.AddControl(group, -1, "osc");
  EXPECT_EQ(group->mBounds, IRECT(15, 5, 95, 85));
  EXPECT_TRUE(group->mMouseTransparent);

  // Again, now that the frame itself is one of the group: the same bounds.
  group->SetBoundsBasedOnGroup("osc", 5, 25, 5, 5);
  EXPECT_EQ(group->mBounds, IRECT(15, 5, 95, 85));
  group->SetBoundsBasedOnGroup("filter", 0, 0, 0, 0);
  EXPECT_EQ(group->mBounds, IRECT(0, 0, 300, 300));
  EXPECT_STREQ(group->mSurroundedGroup.Get(), "filter");

  // Before attaching only the name is kept.
  IVGroupControl unattached("osc", "", DistinctStyle(), 0, 0, 0, 0);
  unattached.SetBoundsBasedOnGroup("filter", 1, 1, 1, 1);
  EXPECT_EQ(unattached.mBounds, IRECT());
  EXPECT_STREQ(unattached.mSurroundedGroup.Get(), "filter");
}

TEST_F(GroupTest, FrameLeavesAGapForTheLabel)
{
  // Label "Osc": 28.5 x 19 (fixed test metrics), centred at the top. With cornerRounding 0.5 and
  // frame 1, the widget's top rises to the label's middle.
  IVStyle style = DistinctStyle();
  style.cornerRounding = 0.5f;
  style.shadowed = false;
  auto* group = new IVGroupControl(IRECT(0, 0, 200, 119), "Osc", style, 10);
  mGraphics.AddControl(group);
  EXPECT_EQ(group->mWidgetRect, IRECT(0, 9, 200, 119));
  // r = 110 x 0.5 x 0.5 = 27.5: the label box starts at 1 + 10 + 27.5 and is 20 wider.
  EXPECT_EQ(group->mLabelRect, IRECT(38.5, 0, 87, 19));
  const auto log = Draw(group);
  EXPECT_THAT(log, Contains("text 'Osc' 255,0,0,0 38.5 0 87 19 b1"));
  EXPECT_EQ(PathOf(log),
            (std::vector<std::string>{"path start 87 9.5", "path arc 172 37 27.5 0 90",
                                      "path arc 172 91 27.5 90 180", "path arc 28 91 27.5 180 270",
                                      "path arc 28 37 27.5 270 360", "path line 38.5 9.5",
                                      "path stroke frame t1"}));  // no blend
}

TEST_F(GroupTest, WithoutALabelTheFrameClosesAtTheTopCentre)
{
  auto* group = new IVGroupControl(IRECT(0, 0, 100, 50), nullptr, DistinctStyle(), 10);
  mGraphics.AddControl(group);
  EXPECT_EQ(group->mLabelRect, IRECT());
  EXPECT_EQ(group->mWidgetRect, IRECT(0, -0.5, 100, 50));
  const auto log = Draw(group);
  EXPECT_TRUE(Filter(log, "text").empty());
  const auto path = PathOf(log);
  ASSERT_EQ(path.size(), 7u);
  EXPECT_EQ(path.front(), "path start 50 0");
  EXPECT_EQ(path[5], "path line 50 0");
  EXPECT_EQ(path.back(), "path stroke shadow t1");

  // Zero-size bounds: nothing to frame.
  auto* empty = new IVGroupControl(IRECT(), nullptr, DistinctStyle(), 10);
  mGraphics.AddControl(empty);
  EXPECT_TRUE(Filter(Draw(empty), "path").empty());
}

}  // namespace
