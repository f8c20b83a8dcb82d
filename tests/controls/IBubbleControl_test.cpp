/*
 * Checks where a value bubble is placed, how it fades in and out, what it draws and which bubble a
 * touch is given. The fixture gives the recording graphics one bubble and one caller bound to
 * parameter 2; a test shows the bubble through ShowValueBubble or a bubble action and then reads
 * its rectangle, arrow side, fade state or draw log. The fade tests advance time with After, and
 * the durations within one test add up, so changing one wait shifts what every later expectation
 * in that test sees.
 */
#include <gtest/gtest.h>

#include "IBubbleControl.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
class BubbleTest : public ControlTest
{
protected:
  // The bubble has to be added before it can be fetched from mValueBubbles. The caller spans x 10
  // to 50 and y 100 to 120, and the expected rectangles below are worked out from those edges.
  BubbleTest()
  {
    mGraphics.AddBubble(kTextDefault);
    mBubble = static_cast<IBubbleControl*>(mGraphics.mValueBubbles.Get(0));
    mCaller = new TestControl("caller", IRECT(10, 100, 50, 120), 2);
    mGraphics.AddControl(mCaller);
  }
  // Asks for a bubble beside the point, along X. The minimum content of 50 x 30 is larger than the
  // short text needs, so the expected sizes do not depend on text measurement.
  void Show(IControl* caller, float x, float y)
  {
    mGraphics.ShowValueBubble(caller, "0.50", kAlongX, x, y, IRECT(0, 0, 50, 30));
  }
  IBubbleControl* mBubble;
  TestControl* mCaller;
};

TEST_F(BubbleTest, SitsBesideThePointOrFlipsToTheCallersLeft)
{
  // Content 50 x 30 at least, plus padding 5 and margin 10 a side: 80 x 50.
  Show(mCaller, 50, 110);
  // The bubble starts at the point's x and is centred on its y: 50 + 80 = 130 across, and 110 - 25
  // = 85 to 110 + 25 = 135 down. Side 3 puts the callout on the left, towards the caller.
  EXPECT_EQ(mBubble->mBubbleRect, IRECT(50, 85, 130, 135));
  EXPECT_EQ(mBubble->mArrowSide, 3);
  EXPECT_EQ(mBubble->mBounds, mBubble->mBubbleRect);

  auto* right = new TestControl("right", IRECT(350, 100, 390, 120));
  mGraphics.AddControl(right);
  Show(right, 390, 110);
  // Starting at 390 the bubble would reach 470, so it moves left until its right edge meets the
  // caller's left edge: 350 - 80 = 270. The callout changes to side 1, the right.
  EXPECT_EQ(mBubble->mBubbleRect, IRECT(270, 85, 350, 135));
  EXPECT_EQ(mBubble->mArrowSide, 1);
  EXPECT_EQ(mBubble->mBubbleCaller, right);
}

TEST_F(BubbleTest, AboveTheCallerOrBelowWhenThereIsNoRoom)
{
  mGraphics.ShowValueBubble(mCaller, "0.50", kAlongY, 30, 100, IRECT(0, 0, 50, 30));
  // Along Y the bubble is centred on the point's x and ends at its y: 30 - 40 = -10 across, 100 -
  // 50 = 50 down. The negative left edge is expected as it stands; only the vertical room leads to
  // a flip here.
  EXPECT_EQ(mBubble->mBubbleRect, IRECT(-10, 50, 70, 100));
  EXPECT_EQ(mBubble->mArrowSide, 2);
  auto* top = new TestControl("top", IRECT(10, 5, 50, 25));
  mGraphics.AddControl(top);
  mGraphics.ShowValueBubble(top, "0.50", kAlongY, 30, 5, IRECT(0, 0, 50, 30));
  // Above the point the top would be 5 - 50 = -45. Moving down by the caller's height and the
  // bubble's own puts it at 25, the caller's bottom edge.
  EXPECT_EQ(mBubble->mBubbleRect, IRECT(-10, 25, 70, 75));  // moved down by 20 + 50
  EXPECT_EQ(mBubble->mArrowSide, 0);
}

TEST_F(BubbleTest, FadesInHoldsAndFadesOut)
{
  EXPECT_TRUE(mBubble->mIsHidden);
  Show(mCaller, 50, 110);
  EXPECT_FALSE(mBubble->mIsHidden);
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kFadingIn);
  After(100);
  // Half of the full weight 0.95 after 100 ms, which makes the whole fade 200 ms long.
  EXPECT_NEAR(mBubble->mBubbleBlend.mWeight, 0.475f, 1e-5);
  // Shown again while fading in: only moves.
  Show(mCaller, 60, 110);
  EXPECT_EQ(mBubble->mBubbleRect.L, 60);
  // 100 + 110 = 210 ms since the first Show completes the fade. Had the second Show restarted it,
  // the bubble would still be fading in here.
  After(110);
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kShown);
  After(900);
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kShown);
  EXPECT_FLOAT_EQ(mBubble->mBubbleBlend.mWeight, 0.95f);
  // 900 ms into the hold the bubble is still up; at 1010 ms it has started to fade out.
  After(110);
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kFadingOut);
  After(100);
  EXPECT_NEAR(mBubble->mBubbleBlend.mWeight, 0.475f, 1e-5);
  After(110);
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kHidden);
  EXPECT_TRUE(mBubble->mIsHidden);
  EXPECT_EQ(mBubble->mBubbleBlend.mWeight, 0.f);
  // A hidden bubble must also drop its animation step, not just reach weight 0.
  EXPECT_EQ(mBubble->mAnimationStep, nullptr);
}

TEST_F(BubbleTest, StaysWhileItsCallerIsHeld)
{
  mGraphics.DispatchMouseDown({At(20, 110)});
  Show(mCaller, 50, 110);
  After(210);
  After(1010);
  // The fade-in and the hold have both run out by now, so only the pressed caller keeps the bubble
  // up. Several rounds show that the hold is renewed each time and not extended just once.
  for (int i = 0; i < 3; ++i)
  {
    After(210);
    EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kShown) << i;
  }
  mGraphics.DispatchMouseUp({At(20, 110)});
  // After the release the next wait is enough to start the fade-out, without another full hold of
  // about a second.
  After(210);
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kFadingOut);
}

// Compares the whole log, so the order of calls counts as well: shadow, body path, fill, stroke,
// then text. The body is the bounds less the margin of 10. The callout's base runs from y 115 to
// 105 around the middle, 110, and its tip at x 50 touches the edge of the bounds. Every paint call
// must carry the bubble's weight.
TEST_F(BubbleTest, BodyIsOneRoundedPathWithTheCalloutOnItsSide)
{
  Show(mCaller, 50, 110);
  mBubble->mBubbleBlend.mWeight = 0.5f;
  mGraphics.mLog.clear();
  mBubble->DrawSelf(mGraphics);
  // Body (60, 95, 120, 125): left side, callout 10 long pointing left at the middle.
  const std::vector<std::string> expected = {"quick shadow 60 95 120 125 50 85 130 135 2 5 10 b0.5",
                                             "path start 60 100",
                                             "path arc 65 100 5 270 360",
                                             "path arc 115 100 5 0 90",
                                             "path arc 115 120 5 90 180",
                                             "path arc 65 120 5 180 270",
                                             "path line 60 115",
                                             "path line 50 110",
                                             "path line 60 105",
                                             "path close",
                                             "path fill 255,255,255,255 kept b0.5",
                                             "path stroke 255,0,0,0 t2 b0.5",
                                             "text '0.50' 255,0,0,0 60 95 120 125 b0.5"};
  EXPECT_EQ(mGraphics.mLog, expected);
}

TEST_F(BubbleTest, BubbleActionsShowTheParameterText)
{
  mGraphics.AddControl(new TestControl("unbound", IRECT(100, 100, 120, 120)));
  // Index 1 is the control just added, since the fixture's caller took index 0.
  BubbleRightAction(mGraphics.GetControl(1));  // unbound: nothing
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kHidden);
  mDelegate.GetParam(2)->Set(0.25);
  BubbleAboveAction(mCaller);
  EXPECT_EQ(mBubble->mFadeState, IBubbleControl::kFadingIn);
  EXPECT_NE(std::string(mBubble->mBubbleText.Get()).find("dB"), std::string::npos);
  EXPECT_EQ(mBubble->mArrowSide, 2);
}

TEST_F(BubbleTest, EachTouchTakesTheNextBubbleAndKeepsIt)
{
  mGraphics.AddBubble(kTextDefault);
  auto* second = new TestControl("second", IRECT(100, 100, 140, 120), 2);
  second->mAcceptsMultiTouch = true;
  mCaller->mAcceptsMultiTouch = true;
  mGraphics.AddControl(second);
  mGraphics.mMultiTouchEnabled = true;
  auto touch = [](uint64_t id, float x, float y)
  {
    IMouseInfo info = At(x, y);
    info.ms.touchID = id;
    return info;
  };
  // Both touches go down in one call, each on its own caller, before any bubble is shown. A bubble
  // is then matched to the touch that holds its caller.
  mGraphics.DispatchMouseDown({touch(1, 20, 110), touch(2, 110, 110)});
  Show(mCaller, 50, 110);
  Show(second, 140, 110);
  auto* a = static_cast<IBubbleControl*>(mGraphics.mValueBubbles.Get(0));
  auto* b = static_cast<IBubbleControl*>(mGraphics.mValueBubbles.Get(1));
  // Taken in turn, whichever comes first: one bubble per touch.
  ASSERT_NE(a->mFollowedTouch, b->mFollowedTouch);
  // The test does not fix which bubble is taken first, so it picks out the one following touch 1.
  IBubbleControl* first = a->mFollowedTouch == 1 ? a : b;
  EXPECT_EQ(first->mBubbleCaller, mCaller);
  // The touch's own bubble shows its next value.
  Show(mCaller, 60, 110);
  EXPECT_EQ(first->mBubbleRect.L, 60);
  // A caller held by no touch, or by two, shows nothing.
  auto* free = new TestControl("free", IRECT(200, 200, 220, 220));
  mGraphics.AddControl(free);
  Show(free, 220, 210);
  EXPECT_NE(a->mBubbleCaller, free);
  EXPECT_NE(b->mBubbleCaller, free);
}

TEST_F(BubbleTest, WithoutBubblesNothingIsShown)
{
  // The fixture's graphics already has a bubble, so this test needs a graphics of its own.
  TestDelegate delegate;
  ControlTestGraphics bare(delegate);
  auto* caller = new TestControl("c", IRECT(0, 0, 10, 10));
  bare.AddControl(caller);
  bare.ShowValueBubble(caller, "x", kAlongX, 0, 0, IRECT());
  EXPECT_EQ(bare.NBubbles(), 0);
}

}  // namespace
