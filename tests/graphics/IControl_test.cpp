/*
 * Exercises a single control through a fixture that holds a test delegate and test graphics. A
 * value goes in through StoreValue, ApplyUserValue, ApplyDelegateValue, a pointer position or a
 * menu choice, and a commit shows up in the delegate's log as "set", the parameter index and the
 * normalised value. The tests compare that log with what the control itself holds, so a value that
 * is stored but not sent, or sent twice, fails. Geometry, hit testing, the disabled look, click
 * animation and the automation mark are checked on the same kind of control.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "TestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// NaN is unequal to everything, itself included, so the expectations name the clamped number and
// an EXPECT_EQ against it fails if a NaN gets through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class IControlTest : public ::testing::Test
{
protected:
  // Hooks the control to the event list, then hands it to the graphics, which owns it from there
  // on; a test must not delete it.
  TestControl* Add(TestControl* control)
  {
    control->mEvents = &mEvents;
    return static_cast<TestControl*>(mGraphics.AddControl(control));
  }

  std::vector<std::string> mEvents;  // outlives the controls that write to it
  // The graphics is built from the delegate, so the delegate has to be declared first. Members are
  // destroyed in reverse, so it also outlives the graphics.
  TestDelegate mDelegate;
  TestGraphics mGraphics{mDelegate};
};
}  // namespace

TEST_F(IControlTest, CommitClampsEveryValueAndNeverSendsNaN)
{
  struct Case
  {
    double stored;
    double committed;
  } cases[] = {{1.3, 1.0}, {-0.2, 0.0}, {kNaN, 0.0}, {0.25, 0.25}};
  // Bound to parameter 2, hence the "set 2" in the log; the control's one value has index 0.
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 2));
  for (const Case& c : cases)
  {
    mDelegate.mLog.clear();
    control->StoreValue(c.stored, 0);
    control->MarkDirty(true);
    EXPECT_EQ(control->NormalizedValue(0), c.committed) << c.stored;
    // Stops the test if the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(mDelegate.mLog.size(), 1u);
    EXPECT_EQ(mDelegate.mLog[0], "set 2 " + Num(c.committed));
    EXPECT_FALSE(std::isnan(mDelegate.GetParam(2)->Value()));
  }
}

TEST_F(IControlTest, OneValueControlTreatsEveryIndexAsValueZero)
{
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 0));
  control->StoreValue(0.4, 0);
  // Index 5 does not exist on a control with one value, yet the commit still sends value 0.
  control->MarkDirty(true, 5);
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"set 0 0.4"}));

  // The parameter's default is 0; a reset of "every value" resets value 0 and commits it.
  mDelegate.mLog.clear();
  control->ResetToDefault(-1);
  EXPECT_EQ(control->NormalizedValue(0), 0.0);
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"set 0 0"}));
}

TEST_F(IControlTest, CommitOfEveryValueSendsBoundOnesInOrderThenActsOnce)
{
  int actions = 0;
  // Three values, of which the middle one, bound to -1, has no parameter and sends nothing.
  // Parameter 4 stands before 2, so the expected log follows the list order and not the parameter
  // numbers.
  auto* control = new TestControl("c", IRECT(0, 0, 10, 10), std::vector<int>{4, -1, 2});
  control->mOnAction = [&](IControl*) { ++actions; };
  Add(control);
  control->StoreValue(0.5, 0);
  control->StoreValue(0.7, 2);
  control->MarkDirty(true, -1);
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"set 4 0.5", "set 2 0.7"}));
  EXPECT_EQ(actions, 1);

  mDelegate.mLog.clear();
  // Marking dirty without a commit sends nothing and does not run the action again.
  control->MarkDirty(false, -1);
  EXPECT_TRUE(mDelegate.mLog.empty());
  EXPECT_EQ(actions, 1);
}

TEST_F(IControlTest, ControlWithoutValuesIsUnboundEverywhere)
{
  int actions = 0;
  auto* control = new TestControl("c", IRECT(0, 0, 10, 10), std::vector<int>{});
  control->mOnAction = [&](IControl*) { ++actions; };
  Add(control);
  EXPECT_EQ(control->NValues(), 0);
  EXPECT_EQ(control->ValueIndexAt(5, 5), -1);
  EXPECT_EQ(control->LinkedParamIdx(0), -1);
  EXPECT_EQ(control->LinkedParam(0), nullptr);
  // None of these four calls reaches the delegate, and between them they run the action twice.
  control->MarkDirty(true, 0);
  control->ResetToDefault(-1);
  control->ApplyUserValue(0.5, 0);
  control->ApplyDelegateValue(0.5, 0);
  EXPECT_TRUE(mDelegate.mLog.empty());
  EXPECT_EQ(actions, 2);  // the action runs without bound values too
}

TEST_F(IControlTest, DelegateValueIsIgnoredDuringItsOwnDragAndNaNIsStoredClamped)
{
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 2));
  // The press captures the control, so a value coming from the delegate meanwhile is dropped and
  // the control keeps its starting 0.0. After the release the same 0.9 is accepted.
  mGraphics.DispatchMouseDown({At(5, 5)});
  control->ApplyDelegateValue(0.9, 0);
  EXPECT_EQ(control->NormalizedValue(0), 0.0);
  mGraphics.DispatchMouseUp({At(5, 5)});

  control->ApplyDelegateValue(0.9, 0);
  EXPECT_EQ(control->NormalizedValue(0), 0.9);
  control->ApplyDelegateValue(kNaN, 0);
  EXPECT_EQ(control->NormalizedValue(0), 0.0);
  // Neither path commits to the plug-in.
  EXPECT_EQ(Filter(mDelegate.mLog, "set"), std::vector<std::string>{});
}

TEST_F(IControlTest, UserValueCommitsOnlyWhenItDiffers)
{
  int actions = 0;
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 2));
  control->mOnAction = [&](IControl*) { ++actions; };
  // A new control holds 0.0, so applying 0.0 is no change and the action does not run.
  control->ApplyUserValue(0.0, 0);
  EXPECT_EQ(actions, 0);
  control->ApplyUserValue(0.6, 0);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"set 2 0.6"}));
}

TEST_F(IControlTest, ValueFromPointerIsClampedAndRoundedToThousandths)
{
  // The area is 100 units each way. For x = 22.345 the fraction is (22.345 - 10) / 100 = 0.12345,
  // rounded to 0.123. Along Y it counts up from the bottom: y = 400 gives (200 - 400) / 100 = -2,
  // clamped to 0.
  const IRECT area(10, 100, 110, 200);
  struct Case
  {
    EDirection dir;
    float x, y;
    double expected;
  } cases[] = {
      {kAlongY, 50, 100, 1.0},         // top
      {kAlongY, 50, 200, 0.0},         // bottom
      {kAlongY, 50, 400, 0.0},         // below: clamped first
      {kAlongX, 22.345f, 150, 0.123},  // 0.12345
      {kAlongX, -5, 150, 0.0},        {kAlongX, 200, 150, 1.0},
  };
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 2));
  for (const Case& c : cases)
  {
    control->SetValueFromPointer(c.dir, area, 0, c.x, c.y);
    EXPECT_NEAR(control->NormalizedValue(0), c.expected, 1e-9) << c.x << "," << c.y;
  }
  // x = 60 is half way, 0.5. The last two arguments are limits and not a range to scale into: 0.5
  // is cut to 0.4, where scaling would give 0.3.
  control->SetValueFromPointer(kAlongX, area, 0, 60, 150, 0.2, 0.4);
  EXPECT_DOUBLE_EQ(control->NormalizedValue(0), 0.4);
}

TEST_F(IControlTest, ValueFromPointerOverAZeroSizeAreaLeavesTheValueAlone)
{
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 2));
  control->ApplyUserValue(0.3, 0);
  mDelegate.mLog.clear();
  // The first area has no width and the second no height, so the fraction would be 0 / 0. The
  // starting value of 0.3 makes a wrongly applied result visible.
  control->SetValueFromPointer(kAlongX, IRECT(5, 5, 5, 9), 0, 5, 6);
  control->SetValueFromPointer(kAlongY, IRECT(5, 5, 9, 5), 0, 6, 5);
  EXPECT_EQ(control->NormalizedValue(0), 0.3);
  EXPECT_TRUE(mDelegate.mLog.empty());
}

TEST_F(IControlTest, HitTestIsHalfOpenAndAnEmptyHitAreaHitsNothing)
{
  // The left and top edges belong to the area, the right and bottom ones do not, so neighbours
  // that share an edge do not both claim a point on it.
  TestControl control("c", IRECT(10, 10, 20, 20));
  EXPECT_TRUE(control.HitTest(10, 10));
  EXPECT_FALSE(control.HitTest(20, 15));
  EXPECT_FALSE(control.HitTest(15, 20));
  control.mHitArea = IRECT();
  EXPECT_FALSE(control.HitTest(0, 0));
  EXPECT_FALSE(control.HitTest(15, 15));
}

TEST_F(IControlTest, MoveKeepsTheHitAreaOffsetAndClampsToTheEditor)
{
  TestControl control("c", IRECT(10, 10, 30, 20));
  control.mHitArea = IRECT(12, 11, 28, 19);
  control.mHovered = true;
  // x = -4 is clamped to 0, a shift of -10 from the old left edge, and the hit area follows by the
  // same amount: 12 to 2 and 28 to 18. The move also drops the hover.
  control.MoveTo(-4, 10);
  EXPECT_EQ(control.mBounds, IRECT(0, 10, 20, 20));
  EXPECT_EQ(control.mHitArea, IRECT(2, 11, 18, 19));
  EXPECT_FALSE(control.mHovered);

  // A NaN height leaves the height at 10 while the width becomes 5. Unlike a move, a resize gives
  // up the separate hit area and sets it to the bounds.
  control.ResizeTo(5, std::nanf(""));
  EXPECT_EQ(control.mBounds, IRECT(0, 10, 5, 10));
  EXPECT_EQ(control.mHitArea, control.mBounds);
}

TEST_F(IControlTest, DisabledStateSetsTheBlendWeight)
{
  TestControl control("c", IRECT(0, 0, 10, 10));
  // A custom weight does not survive: disabling sets 0.25 and enabling sets 1, so 0.6 is not
  // restored.
  control.mBlendSpec.mWeight = 0.6f;
  control.SetDisabledState(true);
  EXPECT_EQ(control.mBlendSpec.mWeight, 0.25f);
  control.SetDisabledState(false);
  EXPECT_EQ(control.mBlendSpec.mWeight, 1.f);
}

TEST_F(IControlTest, BindingAnIndexOutsideTheListThrowsAndChangesNothing)
{
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 2));
  // Cleaned first, so that NeedsRedraw reports what BindParameter does. The control has one value,
  // so index 1 is past the end.
  control->MarkClean();
  EXPECT_THROW(control->BindParameter(4, 1), std::out_of_range);
  EXPECT_EQ(control->LinkedParamIdx(0), 2);
  EXPECT_FALSE(control->NeedsRedraw());
  control->BindParameter(4, 0);
  EXPECT_EQ(control->LinkedParamIdx(0), 4);
  EXPECT_TRUE(control->NeedsRedraw());
}

TEST_F(IControlTest, MenuChoiceIsTheParametersRealValue)
{
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), 0));
  // Parameter 0 runs from 0 to 10, so index 3 is taken as the real value 3 and normalises to 3 /
  // 10, not to 3 / 3 by its place in the menu.
  IPopupMenu menu(nullptr, 0, false, {"0", "1", "2", "3"});
  menu.SetChosenIndex(3);
  control->OnMenuChoice(&menu, 0);  // refused: prompts are off by default
  EXPECT_EQ(control->NormalizedValue(0), 0.0);

  control->mNoValuePrompt = false;
  // A null menu and a negative value index are both ignored, even with prompts allowed.
  control->OnMenuChoice(nullptr, 0);
  control->OnMenuChoice(&menu, -1);
  EXPECT_EQ(control->NormalizedValue(0), 0.0);
  control->OnMenuChoice(&menu, 0);
  EXPECT_DOUBLE_EQ(control->NormalizedValue(0), 0.3);  // 3 of 0..10
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"set 0 0.3"}));
}

TEST_F(IControlTest, ClickAnimationRunsOnTheSteadyClockUntilItsTimeHasPassed)
{
  ScriptedClock clock;
  int ended = 0;
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10), -1, PlainClickAction));
  control->mOnAnimationEnd = [&](IControl*) { ++ended; };
  EXPECT_EQ(control->AnimationElapsedFraction(), 0.0);

  // The commit runs the click action, which starts the animation; cleaning the control then leaves
  // the animation as the reason for a dirty result. Half is reached at 50 ms, so it lasts 100 ms,
  // and 50 + 51 = 101 ms is past its end.
  control->MarkDirty(true);
  control->MarkClean();
  IRECTList rects;
  clock.AdvanceMs(50);
  EXPECT_DOUBLE_EQ(control->AnimationElapsedFraction(), 0.5);
  EXPECT_TRUE(mGraphics.IsDirty(rects));  // still running, so still dirty
  mGraphics.MarkAllControlsClean();
  clock.AdvanceMs(51);
  EXPECT_TRUE(mGraphics.IsDirty(rects));  // the step finishes it and marks it dirty once more
  EXPECT_EQ(ended, 1);
  mGraphics.MarkAllControlsClean();
  EXPECT_FALSE(mGraphics.IsDirty(rects));
}

TEST_F(IControlTest, AnAnimationOfZeroLengthEndsAtTheNextFrame)
{
  ScriptedClock clock;
  TestControl* control = Add(new TestControl("c", IRECT(0, 0, 10, 10)));
  control->mAnimationStep = PlainAnimationStep;
  control->SetAnimationTiming(0);
  IRECTList rects;
  // Called for its side effect: IsDirty runs the animation step, and with a length of 0 this first
  // run ends the animation and clears the step.
  mGraphics.IsDirty(rects);
  EXPECT_FALSE(control->mAnimationStep);
}

TEST_F(IControlTest, AutomationMarkTakesTheColourOfItsKind)
{
  TestControl* control = Add(new TestControl("c", IRECT(10, 20, 50, 60), 2));
  control->SetAutomationMark(true, 2);
  EXPECT_EQ(control->mAutomationMarkColor, kColorGreen);
  control->SetAutomationMark(true, 7);  // unknown kind: the colour stays
  EXPECT_EQ(control->mAutomationMarkColor, kColorGreen);
  // The mark sits 5 units in from the right and top edges of the bounds: 50 - 5 = 45 and 20 + 5 =
  // 25.
  control->DrawAutomationMark(mGraphics);
  EXPECT_EQ(mGraphics.LogOf("circle"), (std::vector<std::string>{"circle 255,0,255,0 45 25 2"}));
}
