#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "TestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// Leaves a transform and a saved state behind, as a careless control might.
class MessyControl : public TestControl
{
public:
  using TestControl::TestControl;
  void DrawSelf(IGraphics& g) override
  {
    TestControl::DrawSelf(g);
    g.SaveTransformState();
    g.ApplyTranslation(3, 4);
  }
};

class IGraphicsDirtyTest : public ::testing::Test
{
protected:
  TestControl* Add(TestControl* control)
  {
    mGraphics.AddControl(control);
    return control;
  }
  // One timer tick as the view runs it; returns the backend log of the frame.
  std::vector<std::string> Tick()
  {
    mGraphics.mLog.clear();
    IRECTList rects;
    if (mGraphics.IsDirty(rects))
    {
      mGraphics.MarkAllControlsClean();
      mGraphics.DrawDirtyRects(rects);
    }
    return mGraphics.mLog;
  }

  TestDelegate mDelegate;
  TestGraphics mGraphics{mDelegate};
};
}  // namespace

TEST_F(IGraphicsDirtyTest, NothingDirtyStartsNoFrame)
{
  TestControl* a = Add(new TestControl("a", IRECT(10, 10, 20, 20)));
  Tick();
  EXPECT_FALSE(a->NeedsRedraw());
  EXPECT_TRUE(Tick().empty());
  IRECTList empty;
  mGraphics.DrawDirtyRects(empty);
  EXPECT_TRUE(mGraphics.mLog.empty());
}

TEST_F(IGraphicsDirtyTest, DirtyBoundsArePaddedAndAlignedToDevicePixels)
{
  TestControl* a = Add(new TestControl("a", IRECT(10, 10, 20, 20)));
  IRECTList rects;
  ASSERT_TRUE(mGraphics.IsDirty(rects));
  EXPECT_EQ(rects.mRects, (std::vector<IRECT>{IRECT(9.25f, 9.25f, 20.75f, 20.75f)}));

  for (float screenScale : {1.f, 2.f})
  {
    mGraphics.ApplyScreenScale(screenScale);
    Tick();
    a->MarkDirty(false);
    EXPECT_EQ(Tick(), (std::vector<std::string>{
                          "start " + Num(screenScale), "transform 1 0 0 1 0 0", "path reset",
                          "clip 9 9 21 21", "draw a", "drawn 9 9 21 21", "finish"}))
        << screenScale;
  }
}

TEST_F(IGraphicsDirtyTest, FrameDrawsEveryControlMeetingTheAreaInListOrderEachClipped)
{
  TestControl* background = Add(new TestControl("background", IRECT(0, 0, 100, 100)));
  TestControl* a = Add(new MessyControl("a", IRECT(10, 10, 20, 20)));
  TestControl* over = Add(new TestControl("over", IRECT(15, 15, 40, 40)));
  TestControl* hidden = Add(new TestControl("hidden", IRECT(12, 12, 18, 18)));
  Add(new TestControl("far", IRECT(80, 80, 90, 90)));
  Tick();
  background->SetHidden(true);  // the background is drawn all the same
  background->MarkClean();
  hidden->SetHidden(true);
  a->MarkDirty(false);

  IRECTList rects;
  ASSERT_TRUE(mGraphics.IsDirty(rects));
  EXPECT_EQ(rects.Size(), 2);  // a hidden control still reports its area while dirty
  mGraphics.mLog.clear();
  mGraphics.MarkAllControlsClean();
  mGraphics.DrawDirtyRects(rects);
  EXPECT_EQ(mGraphics.LogOf("draw "),
            (std::vector<std::string>{"draw background", "draw a", "draw over"}));
  EXPECT_EQ(mGraphics.LogOf("drawn"),
            (std::vector<std::string>{"drawn 9 9 21 21", "drawn 9 9 21 21", "drawn 14 14 21 21"}));
  // Every control starts from the identity with an empty transform stack, whatever the one
  // before it left behind.
  const auto& log = mGraphics.mLog;
  const auto aDraw = std::find(log.begin(), log.end(), "draw a");
  const auto overDraw = std::find(log.begin(), log.end(), "draw over");
  ASSERT_NE(overDraw, log.end());
  EXPECT_NE(std::find(aDraw, overDraw, "transform 1 0 0 1 3 4"), overDraw);
  EXPECT_EQ(*(overDraw - 3), "transform 1 0 0 1 0 0");
  EXPECT_EQ(over->mBounds, IRECT(15, 15, 40, 40));
}

TEST_F(IGraphicsDirtyTest, UnionModeDrawsOneAreaOverEverythingBetween)
{
  TestControl* left = Add(new TestControl("left", IRECT(0, 0, 10, 10)));
  Add(new TestControl("middle", IRECT(40, 40, 50, 50)));
  TestControl* right = Add(new TestControl("right", IRECT(90, 90, 100, 100)));
  mGraphics.SetDrawUnionOnly(true);
  Tick();
  left->MarkDirty(false);
  right->MarkDirty(false);
  EXPECT_EQ(Tick(),
            (std::vector<std::string>{
                "start 1", "transform 1 0 0 1 0 0", "path reset", "clip -1 -1 11 11", "draw left",
                "drawn -1 -1 11 11", "transform 1 0 0 1 0 0", "path reset", "clip 39 39 51 51",
                "draw middle", "drawn 39 39 51 51", "transform 1 0 0 1 0 0", "path reset",
                "clip 89 89 101 101", "draw right", "drawn 89 89 101 101", "finish"}));
}

TEST_F(IGraphicsDirtyTest, ControlsCrossingAsABandAreDrawnWholeAndOnce)
{
  TestControl* a = Add(new TestControl("a", IRECT(10, 10, 30, 30)));
  TestControl* b = Add(new TestControl("b", IRECT(20, 0, 25, 50)));  // passes straight through a
  Tick();
  a->MarkDirty(false);
  b->MarkDirty(false);
  const std::vector<std::string> log = Tick();
  // The areas drawn for each control add up to its whole clip: nothing left stale beyond the
  // band, nothing drawn twice.
  auto drawnArea = [&](const std::string& name)
  {
    float area = 0.f;
    for (size_t i = 0; i + 1 < log.size(); ++i)
    {
      if (log[i] != "draw " + name)
        continue;
      float l, t, r, bottom;
      EXPECT_EQ(std::sscanf(log[i + 1].c_str(), "drawn %f %f %f %f", &l, &t, &r, &bottom), 4);
      area += (r - l) * (bottom - t);
    }
    return area;
  };
  EXPECT_EQ(drawnArea("a"), 22.f * 22.f);
  EXPECT_EQ(drawnArea("b"), 7.f * 52.f);
  EXPECT_EQ(Filter(log, "start").size(), 1u);
}

TEST_F(IGraphicsDirtyTest, FrameTimesGoToTheDisplaysRingAndWrap)
{
  ScriptedClock clock;
  IFrameTimeRing ring;
  mGraphics.AttachSpecialControl(ESpecialControl::kFrameTimeDisplay,
                                 new TestControl("fps", IRECT(10, 10, 210, 60)));
  mGraphics.mFrameTimeRing = [&] { return &ring; };

  clock.AdvanceMs(5000);  // long before: the first sample must not count it
  mGraphics.StartFrame(1.f);
  EXPECT_EQ(ring.mWriteIndex, 1);
  EXPECT_EQ(ring.mSamples[1], 0.f);
  for (int i = 0; i < 99; ++i)
  {
    clock.AdvanceMs(20);
    mGraphics.StartFrame(1.f);
  }
  EXPECT_EQ(ring.mWriteIndex, 0);  // the 100th sample wrapped to the first slot
  EXPECT_NEAR(ring.mSamples[0], 0.02f, 1e-6);

  // A second editor's first sample starts from its own first frame.
  TestGraphics other(mDelegate);
  IFrameTimeRing otherRing;
  other.AttachSpecialControl(ESpecialControl::kFrameTimeDisplay,
                             new TestControl("fps", IRECT(10, 10, 210, 60)));
  other.mFrameTimeRing = [&] { return &otherRing; };
  clock.AdvanceMs(7000);
  other.StartFrame(1.f);
  EXPECT_EQ(otherRing.mSamples[1], 0.f);
}
