/*
 * Checks the vector-drawn buttons, switches, tabs, radio buttons and label: which shape and colour
 * stand for which state, how a click picks the next state, and when actions run. Clicks go through
 * the graphics object's dispatch, so hit testing, the stored value and the bound parameter are
 * exercised together, and After moves an animation on. The log names style colours by their role,
 * such as fill or pressed, so a drawn state can be read from it. The tests near the end cover the
 * limits: a single state, bounds without area and disabled states.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "IVButtonControls.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
using ::testing::IsEmpty;

namespace
{
// Without frame, shadow, label and value the widget takes up the whole bounds, so the expected
// rectangles in these tests are simple divisions of the bounds. The colours stay those of
// DistinctStyle, which the log can tell apart.
IVStyle PlainStyle()
{
  IVStyle style = DistinctStyle();
  style.framed = false;
  style.shadowed = false;
  style.labelVisible = false;
  style.valueVisible = false;
  return style;
}

using VButtonControlsTest = ControlTest;

TEST_F(VButtonControlsTest, ButtonWithoutAnimationStaysPressed)
{
  int actions = 0;
  // This click action only counts and starts no animation. Nothing sets the value back after the
  // click, so it stays at 1 and the pressed colour remains.
  auto* button = Add(new IVButtonControl(
      IRECT(0, 0, 100, 50), [&](IControl*) { ++actions; }, "", PlainStyle(), false, false,
      kShapeRect));
  Click(50, 25);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(button->NormalizedValue(0), 1.0);
  Draw(button);
  EXPECT_EQ(mGraphics.LogOf("rrect"), std::vector<std::string>{"rrect pressed 0 0 100 50"});
}

TEST_F(VButtonControlsTest, ButtonIsHitOnlyInItsWidget)
{
  IVStyle style = DistinctStyle();
  auto* button = Add(new IVButtonControl(IRECT(0, 0, 100, 69), PlainClickAction, "Go", style, false,
                                         false, kShapeRect));
  // The label strip (19 high) and the frame and shadow insets are not the widget.
  EXPECT_EQ(button->mWidgetRect, IRECT(3.5f, 19.5f, 96.5f, 65.5f));
  // The first point lies in the label strip, above 19.5. The third is inside the bounds but to the
  // right of the widget, which ends at 96.5.
  EXPECT_FALSE(button->HitTest(50, 10));
  EXPECT_TRUE(button->HitTest(50, 30));
  EXPECT_FALSE(button->HitTest(98, 30));
  Draw(button);
  // Backdrop, body, label, value; the label in the label style over its strip.
  EXPECT_EQ(mGraphics.mLog.front(), "rect background 0 0 100 69 b1");
  // The two characters are 19 wide, so the text is centred from 50 - 9.5 to 50 + 9.5.
  EXPECT_EQ(mGraphics.LogOf("text"),
            std::vector<std::string>{"text 'Go' 255,0,0,0 40.5 0 59.5 19 b1"});
}

TEST_F(VButtonControlsTest, SwitchBoundToAnEnumerationCyclesItsEntries)
{
  auto* sw = Add(new IVSwitchControl(IRECT(0, 0, 100, 60), 1, nullptr, DistinctStyle(), false));
  // The number of states comes from the parameter's three entries, and the name stands in for the
  // label that was not given.
  EXPECT_EQ(sw->mStateCount, 3);
  EXPECT_STREQ(sw->mLabelText.Get(), "Mode");  // the parameter's name
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i)
  {
    Click(50, 40);
    texts.push_back(sw->mValueText.Get());
  }
  // The entries are Saw, Square and Sine in that order, and the switch starts at state 0. Each
  // text is read after its click, so the first is Square and the third, Saw, is the wrap from the
  // last entry.
  EXPECT_EQ(texts, (std::vector<std::string>{"Square", "Sine", "Saw", "Square"}));
  // The ripple click action: pressed while the mouse is down only.
  mGraphics.DispatchMouseDown({At(50, 40)});
  EXPECT_TRUE(sw->mSwitchPressed);
  mGraphics.DispatchMouseUp({At(50, 40)});
  EXPECT_FALSE(sw->mSwitchPressed);
}

TEST_F(VButtonControlsTest, SwitchRemovedByItsOwnActionIsNotTouchedAgain)
{
  // The action runs inside the switch's own commit; the value text must not be written after.
  auto* sw = Add(new IVSwitchControl(IRECT(0, 0, 100, 60), 1, nullptr, DistinctStyle(), false));
  // The action removes the very control that is running it, so the checks after the click ask the
  // graphics object and the parameter and no longer use the pointer.
  sw->mOnAction = [this](IControl* c) { mGraphics.RemoveControl(c); };
  const int before = mGraphics.NControls();
  Click(50, 40);
  EXPECT_EQ(mGraphics.NControls(), before - 1);
  EXPECT_EQ(mDelegate.GetParam(1)->Value(), 1.0);
}

TEST_F(VButtonControlsTest, ToggleShowsOnAboveHalf)
{
  auto* toggle =
      Add(new IVToggleControl(IRECT(0, 0, 100, 50), nullptr, "", PlainStyle(), "off", "on", false));
  struct Case
  {
    double value;
    const char* face;
    const char* text;
  };
  // The switch to on comes strictly above half, and face and text must change together: 0.5 gives
  // the fill colour with off, 0.51 the pressed colour with on.
  const Case cases[] = {{0.5, "rrect fill", "text 'off'"}, {0.51, "rrect pressed", "text 'on'"}};
  for (const Case& c : cases)
  {
    toggle->StoreValue(c.value, 0);
    Draw(toggle);
    EXPECT_EQ(mGraphics.LogOf(c.face).size(), 1u) << c.value;
    // Shown although the style hides values.
    EXPECT_EQ(mGraphics.LogOf(c.text).size(), 1u) << c.value;
  }
}

TEST_F(VButtonControlsTest, SlideSwitchGlidesToTheNextPositionAndJumpsForTheHost)
{
  int arrived = 0;
  // There are three positions and the switch starts at index 2, so the value is 2 / 2 = 1. Each
  // position is 90 / 3 = 30 wide, which puts the handle at 60 to 90.
  auto* slide = Add(new IVSlideSwitchControl(
      IRECT(0, 0, 90, 30), [&](IControl*) { ++arrived; }, "", PlainStyle(), false, kAlongX, 3, 2));
  EXPECT_EQ(slide->NormalizedValue(0), 1.0);
  EXPECT_EQ(slide->mHandleRect, IRECT(60, 0, 90, 30));
  Click(45, 15);
  // The click wraps from position 2 to 0. The value changes at once, while the handle is still at
  // its old place and follows by animation.
  EXPECT_EQ(slide->NormalizedValue(0), 0.0);
  // Half way: between position 2 and position 0.
  After(50);
  // The left edge has gone from 60 to 30 on its way to 0. The action has not run yet, because it
  // waits for the handle to arrive.
  EXPECT_EQ(slide->mHandleRect, IRECT(30, 0, 60, 30));
  EXPECT_EQ(arrived, 0);
  After(60);
  EXPECT_EQ(slide->mHandleRect, IRECT(0, 0, 30, 30));
  EXPECT_EQ(arrived, 1);
  // A value from elsewhere moves the handle at once.
  slide->ApplyDelegateValue(0.5, 0);
  // Value 0.5 is position 1, from 30 to 60. No time passes between the call and this check, so the
  // handle cannot have glided there.
  EXPECT_EQ(slide->mHandleRect, IRECT(30, 0, 60, 30));
  Draw(slide);
  EXPECT_EQ(mGraphics.LogOf("rrect shadow"), std::vector<std::string>{"rrect shadow 0 0 90 30"});
}

TEST_F(VButtonControlsTest, TabsSplitTheWidgetAndAClickSelectsByPosition)
{
  auto* tabs = Add(new IVTabSwitchControl(IRECT(0, 0, 90, 30), nullptr, {"A", "B", "C"}, "",
                                          PlainStyle(), kShapeRect, kAlongX));
  ASSERT_EQ(tabs->mTabRects.GetSize(), 3);
  EXPECT_EQ(tabs->mTabRects.Get()[1], IRECT(30, 0, 60, 30));
  // The x of 30 is the edge shared by the first two tabs, and it belongs to the tab that starts
  // there. Index 1 of three tabs is the value 1 / 2 = 0.5.
  Click(30, 15);
  EXPECT_EQ(tabs->NormalizedValue(0), 0.5);
  EXPECT_STREQ(tabs->SelectedLabel(), "B");
  Draw(tabs);
  EXPECT_EQ(mGraphics.LogOf("rrect"),
            (std::vector<std::string>{"rrect fill 0 0 30 30", "rrect pressed 30 0 60 30",
                                      "rrect fill 60 0 90 30"}));
  EXPECT_EQ(mGraphics.LogOf("text").size(), 3u);
}

TEST_F(VButtonControlsTest, TabsFromAParameterTakeItsTextsAndName)
{
  auto* bare = Add(
      new IVTabSwitchControl(IRECT(0, 0, 90, 30), 1, {}, "", PlainStyle(), kShapeRect, kAlongX));
  // An empty list makes the control take one tab for each of the parameter's entries, and the
  // empty label takes the parameter's name.
  ASSERT_EQ(bare->mTabTexts.GetSize(), 3);
  EXPECT_STREQ(bare->mTabTexts.Get(2)->Get(), "Sine");
  EXPECT_STREQ(bare->mLabelText.Get(), "Mode");
  EXPECT_EQ(bare->mTabRects.GetSize(), 3);
  Draw(bare);  // every tab asks whether it is disabled
  EXPECT_EQ(mGraphics.LogOf("rrect").size(), 3u);

  auto* named = Add(new IVTabSwitchControl(IRECT(0, 40, 90, 70), 1, {"x", "y", "z"}, "Mine",
                                           PlainStyle(), kShapeRect, kAlongX));
  // Texts and a label that are given win over those of the parameter, even though the control is
  // bound to it.
  EXPECT_STREQ(named->mTabTexts.Get(0)->Get(), "x");
  EXPECT_STREQ(named->mLabelText.Get(), "Mine");
}

TEST_F(VButtonControlsTest, CappedColumnRoundsTheOuterCornersAndShadesDisabledTabs)
{
  IVStyle style = PlainStyle();
  // Full rounding gives a radius of half a tab's side, 20 / 2 = 10. Only the first and last tabs
  // get one, so the column reads as a single rounded shape.
  style.cornerRounding = 1.f;
  auto* tabs = Add(new IVTabSwitchControl(IRECT(0, 0, 20, 60), nullptr, {"a", "b", "c"}, "", style,
                                          kShapeCapped, kAlongY));
  tabs->DisableState(1, true);
  // Value 1 selects the last tab, so the dimmed tab in the middle and the pressed one can be told
  // apart in the log.
  tabs->StoreValue(1.0, 0);
  Draw(tabs);
  EXPECT_EQ(mGraphics.LogOf("rrect"),
            (std::vector<std::string>{"rrect fill 0 0 20 20 r0,10,0,0", "rrect fill/dim 0 20 20 40",
                                      "rrect pressed 0 40 20 60 r0,0,0,10"}));
}

TEST_F(VButtonControlsTest, OneStateTabClickStoresZeroNotNaN)
{
  auto* tabs = Add(new IVTabSwitchControl(IRECT(0, 0, 90, 30), nullptr, {"only"}, "", PlainStyle(),
                                          kShapeRect, kAlongX));
  // With one tab, dividing index 0 by the count less one would be 0 / 0. Starting from 0.7 shows
  // that the click does write a value, and that it is 0.
  tabs->StoreValue(0.7, 0);
  Click(45, 15);
  EXPECT_FALSE(std::isnan(tabs->NormalizedValue(0)));
  EXPECT_EQ(tabs->NormalizedValue(0), 0.0);
}

TEST_F(VButtonControlsTest, BoundsWithoutAreaDrawNothing)
{
  // With the full style (label, value, frame, shadow) the frame and shadow insets used to turn
  // such a widget inside out, and the painters filled and stroked it anyway.
  using Make = std::function<IControl*(const IRECT&)>;
  const IVStyle style = DistinctStyle();
  const std::pair<const char*, Make> controls[] = {
      {"button", [&](const IRECT& r)
       { return new IVButtonControl(r, nullptr, "Go", style, false, false, kShapeRect); }},
      {"round button", [&](const IRECT& r)
       { return new IVButtonControl(r, nullptr, "Go", style, true, true, kShapeEllipse); }},
      {"triangle button", [&](const IRECT& r)
       { return new IVButtonControl(r, nullptr, "Go", style, false, false, kShapeTriangle); }},
      {"switch", [&](const IRECT& r) { return new IVSwitchControl(r, 1, "Sw", style, false); }},
      {"toggle", [&](const IRECT& r)
       { return new IVToggleControl(r, nullptr, "T", style, "off", "on", true); }},
      {"slide switch",
       [&](const IRECT& r) { return new IVSlideSwitchControl(r, 1, "Sl", style, true, kAlongX); }},
      {"tabs", [&](const IRECT& r)
       { return new IVTabSwitchControl(r, 1, {}, "", style, kShapeTabbed, kAlongX); }},
      {"radio",
       [&](const IRECT& r)
       {
         return new IVRadioButtonControl(r, 1, {"a", "b", "c"}, "R", style, kShapeEllipse, kAlongY,
                                         10.f);
       }},
  };
  // One rectangle is empty, one has height but no width, and one has width but no height, since a
  // check on just one side would let the others through.
  for (const IRECT& bounds : {IRECT(), IRECT(20, 20, 20, 60), IRECT(20, 20, 60, 20)})
  {
    for (const auto& [name, make] : controls)
    {
      SCOPED_TRACE(std::string(name) + " at " + Rect(bounds));
      IControl* control = Add(make(bounds));
      Draw(control);
      EXPECT_THAT(mGraphics.mLog, IsEmpty());
      // Pressed, hovered and on.
      control->StoreValue(1.0, 0);
      control->mHovered = true;
      // Not every control in the list has to be a switch, so the flag is set only where the cast
      // succeeds.
      if (auto* sw = dynamic_cast<ISwitchControlBase*>(control))
        sw->mSwitchPressed = true;
      Draw(control);
      EXPECT_THAT(mGraphics.mLog, IsEmpty());
      mGraphics.RemoveControl(control);
    }
  }
}

TEST_F(VButtonControlsTest, ParameterSpanningOneStateBindsOneState)
{
  // A parameter spans at least one step, so a one-entry enumeration still has two values; a
  // span below 1 is what gives a bound switch a single state.
  ASSERT_TRUE(mDelegate.GetParam(5)->SetupDouble("Narrow", 0.25, 0.0, 0.5, 0.01));
  struct Case
  {
    const char* name;
    // Construction waits until the loop calls it, so each control is built, clicked and removed
    // before the next one takes the same place.
    std::function<ISwitchControlBase*()> make;
    std::vector<std::string> faces;  // after a click
  };
  const Case cases[] = {
      {"switch",
       [&] { return new IVSwitchControl(IRECT(0, 0, 90, 30), 5, "", PlainStyle(), true); },
       {"rrect fill 0 0 90 30"}},
      {"slide switch",
       [&] {
         return new IVSlideSwitchControl(IRECT(0, 0, 90, 30), 5, "", PlainStyle(), true, kAlongX);
       },
       {"rrect shadow 0 0 90 30", "rrect fill 0 0 90 30"}},  // one handle over the whole track
      {"tabs",
       [&]
       {
         return new IVTabSwitchControl(IRECT(0, 0, 90, 30), 5, {}, "", PlainStyle(), kShapeRect,
                                       kAlongX);
       },
       {"rrect pressed 0 0 90 30"}},  // the only tab, selected
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ISwitchControlBase* control = Add(c.make());
    EXPECT_EQ(control->mStateCount, 1);
    control->DisableState(1, true);  // past the only state: ignored
    EXPECT_FALSE(control->IsStateDisabled(1));
    // The value 0.6 belongs to no state, so the click has to replace it with 0, the value of the
    // only one.
    control->StoreValue(0.6, 0);
    Click(45, 15);
    EXPECT_EQ(control->NormalizedValue(0), 0.0);
    EXPECT_EQ(control->SelectedIndex(), 0);
    // The parameter began at 0.25, so 0 shows that the click was passed on to it.
    EXPECT_EQ(mDelegate.GetParam(5)->Value(), 0.0);
    Draw(control);
    EXPECT_EQ(Filter(mGraphics.mLog, "rrect"), c.faces);
    mGraphics.RemoveControl(control);
  }
}

TEST_F(VButtonControlsTest, RadioButtonsDrawSmallButtonsAndColourTheSelectedText)
{
  auto* radio = Add(new IVRadioButtonControl(IRECT(0, 0, 100, 60), nullptr, {"one", "two"}, "",
                                             PlainStyle(), kShapeEllipse, kAlongY, 10.f));
  radio->StoreValue(1.0, 0);
  Draw(radio);
  // Each entry gets a row 30 high. Its 10 unit button is centred in a 30 x 30 square at the left
  // of the row, so it starts at 10 across and at 10 and 40 down, and the text begins at 30.
  EXPECT_EQ(mGraphics.LogOf("ellipse"),
            (std::vector<std::string>{"ellipse fill 10 10 20 20", "ellipse pressed 10 40 20 50"}));
  EXPECT_EQ(mGraphics.LogOf("text"),
            (std::vector<std::string>{"text 'one' extra1 30 0 100 30 b1",
                                      "text 'two' pressed 30 30 100 60 b1"}));
  radio->mRadioOnlyHit = true;
  // The hit area is wider than the drawn button: 25 still counts although the button ends at 20,
  // while 35 lies over the text and gives -1.
  EXPECT_EQ(radio->TabIndexAt(25, 45), 1);
  EXPECT_EQ(radio->TabIndexAt(35, 45), -1);
}

TEST_F(VButtonControlsTest, LabelDrawsItsTextWithAShadowWhileEnabled)
{
  auto* label = Add(new IVLabelControl(IRECT(0, 0, 100, 20), "Hey", DistinctStyle()));
  Draw(label);
  // The shadow is the same text moved by 3 in both directions, and it is drawn first so that the
  // real text lies over it.
  EXPECT_EQ(mGraphics.LogOf("text"),
            (std::vector<std::string>{"text 'Hey' shadow 3 3 103 23 b1",
                                      "text 'Hey' 255,0,0,0 0 0 100 20 b1"}));
  EXPECT_EQ(mGraphics.LogOf("stroke rect frame 0 0 100 20").size(), 1u);
  label->SetDisabledState(true);
  Draw(label);
  // Disabling drops the shadow, so just one text entry is left.
  EXPECT_EQ(mGraphics.LogOf("text").size(), 1u);
}

}  // namespace
