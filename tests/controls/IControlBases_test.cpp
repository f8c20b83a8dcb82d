/*
 * Checks how the switch, knob and slider bases turn presses, drags and wheel turns into a
 * normalized value from 0 to 1. Each test adds a probe to the recording graphics, dispatches mouse
 * events at points inside its rectangle and reads the value back. Controls not bound to a
 * parameter, index -1, move continuously or by their own state count, while those bound to the
 * stepped parameter 5 snap to quarters. Expected values come from the distance dragged divided by
 * the span and the gearing.
 */
#include <gtest/gtest.h>

#include "IControlBases.h"
#include "IPlugParameter.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// Inherits the base's constructors and gives it an empty DrawSelf, so the input handling can be
// tested without any drawing.
template <class Base>
class Probe : public Base
{
public:
  using Base::Base;
  void DrawSelf(IGraphics&) override {}
};
using SwitchProbe = Probe<ISwitchControlBase>;
using KnobProbe = Probe<IKnobControlBase>;
using SliderProbe = Probe<ISliderControlBase>;

IMouseMod Shift()
{
  IMouseMod mod;
  mod.S = true;
  return mod;
}

class ControlBasesTest : public ControlTest
{
protected:
  // Five values, 0 to 4, make four steps, so one step is 0.25 of the normalized range.
  ControlBasesTest()
  {
    // Parameter 5: 0..4 in whole steps, linear.
    mDelegate.GetParam(5)->SetupDouble("Steps", 0.0, 0.0, 4.0, 1.0, "", IParam::kFlagStepped);
  }
};

TEST_F(ControlBasesTest, SwitchStepsThroughItsStatesAndWraps)
{
  // Four states lie 1/3 apart. The third press has to land on exactly 1.0, because the wrap to 0
  // on the fourth depends on the last state being recognised.
  auto* sw = Add(new SwitchProbe(IRECT(0, 0, 20, 20), -1, nullptr, 4));
  std::vector<double> seen;
  for (int i = 0; i < 5; ++i)
  {
    Click(5, 5);
    seen.push_back(sw->NormalizedValue(0));
  }
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_DOUBLE_EQ(seen[0], 1.0 / 3);
  EXPECT_DOUBLE_EQ(seen[1], 2.0 / 3);
  EXPECT_EQ(seen[2], 1.0);  // the rounded sum still reaches the last state
  EXPECT_EQ(seen[3], 0.0);
  EXPECT_DOUBLE_EQ(seen[4], 1.0 / 3);

  // Two states toggle; one state always stores 0.
  auto* two = Add(new SwitchProbe(IRECT(30, 0, 50, 20), -1, nullptr, 2));
  Click(35, 5);
  EXPECT_EQ(two->NormalizedValue(0), 1.0);
  Click(35, 5);
  EXPECT_EQ(two->NormalizedValue(0), 0.0);
  auto* one = Add(new SwitchProbe(IRECT(60, 0, 80, 20), -1, nullptr, 1));
  Click(65, 5);
  EXPECT_EQ(one->NormalizedValue(0), 0.0);
}

TEST_F(ControlBasesTest, DisabledStatesFollowTheStateCountOfTheParameter)
{
  // Built for 2 states, bound to the enumeration of three: state 2 exists once attached.
  auto* sw = Add(new SwitchProbe(IRECT(0, 0, 20, 20), 1, nullptr, 2));
  // Attaching takes the state count from the parameter, and the flag array must grow with it, or
  // state 2 would have no flag to set.
  EXPECT_EQ(sw->mStateCount, 3);
  ASSERT_EQ(sw->mStateDisabled.GetSize(), 3);
  sw->DisableState(0, true);
  sw->DisableState(2, true);
  sw->DisableState(7, true);  // outside: ignored
  EXPECT_TRUE(sw->IsStateDisabled(0));
  EXPECT_FALSE(sw->IsStateDisabled(1));
  EXPECT_TRUE(sw->IsStateDisabled(2));
  EXPECT_FALSE(sw->IsStateDisabled(7));
  EXPECT_FALSE(sw->IsStateDisabled(-1));
  sw->DisableAllStates(false);
  EXPECT_FALSE(sw->IsStateDisabled(2));

  // A parameter with fewer states than built keeps the flags of the states that remain.
  auto* bound = new SwitchProbe(IRECT(0, 30, 20, 50), 3, nullptr, 4);
  // Set before Add on purpose: the flag has to survive the change from four states to two when the
  // switch is attached. State 3 then falls outside the range and reads as enabled.
  bound->DisableState(1, true);
  Add(bound);
  EXPECT_EQ(bound->mStateCount, 2);
  EXPECT_TRUE(bound->IsStateDisabled(1));
  EXPECT_FALSE(bound->IsStateDisabled(3));
}

TEST_F(ControlBasesTest, KnobDragMovesByTheGearingOverTheDragSpan)
{
  struct Case
  {
    IMouseMod mod;
    double expected;
  };
  // 100 units up over a span of 100 at gearing 4 gives 100 / 100 / 4 = 0.25. Shift makes the
  // movement ten times finer, 0.025.
  const Case cases[] = {{IMouseMod(), 0.25}, {Shift(), 0.025}};
  for (const Case& c : cases)
  {
    auto* knob = Add(new KnobProbe(IRECT(0, 0, 100, 100), -1, kAlongY, 4.0));
    knob->mConcealPointer = false;
    mGraphics.DispatchMouseDown({At(50, 50)});
    IMouseInfo drag = At(50, -50, 0, -100);  // 100 units up
    drag.ms = c.mod;
    mGraphics.DispatchMouseDrag({drag});
    mGraphics.DispatchMouseUp({At(50, -50)});
    EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), c.expected) << c.mod.S;
    // The next case uses the same rectangle, so this knob must go first, and the new one starts
    // again from 0.
    mGraphics.RemoveControl(knob);
  }
}

TEST_F(ControlBasesTest, KnobHidesAndLocksThePointerWhileDragging)
{
  auto* knob = Add(new KnobProbe(IRECT(0, 0, 100, 100), -1, kAlongX, 1.0));
  mGraphics.DispatchMouseDown({At(10, 10)});
  EXPECT_TRUE(knob->mKnobDragging);
  mGraphics.DispatchMouseDrag({At(60, 10, 50, 0)});
  EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), 0.5);
  mGraphics.DispatchMouseUp({At(60, 10)});
  EXPECT_FALSE(knob->mKnobDragging);
  // The log must hold one hide and one show for the whole gesture, so the drag event adds no
  // cursor call of its own.
  EXPECT_EQ(mGraphics.LogOf("cursor"), (std::vector<std::string>{"cursor hide", "cursor show"}));
}

TEST_F(ControlBasesTest, SteppedKnobJumpsWhileTheDragValueRunsOn)
{
  auto* knob = Add(new KnobProbe(IRECT(0, 0, 100, 100), 5, kAlongY, 1.0));
  knob->mConcealPointer = false;
  mGraphics.DispatchMouseDown({At(50, 50)});
  std::vector<double> stored;
  for (int i = 0; i < 5; ++i)
  {
    mGraphics.DispatchMouseDrag({At(50, 50, 0, -10)});  // 0.1 each
    stored.push_back(knob->NormalizedValue(0));
  }
  EXPECT_EQ(stored, (std::vector<double>{0.0, 0.25, 0.25, 0.5, 0.5}));
  EXPECT_NEAR(knob->mDragValue, 0.5, 1e-9);
}

TEST_F(ControlBasesTest, WheelStepsByHundredthsOrByOneParameterStep)
{
  auto* plain = Add(new KnobProbe(IRECT(0, 0, 50, 50), -1, kAlongY, 1.0));
  // Three notches of a hundredth each; with Shift below, three of a thousandth are added to that.
  mGraphics.DispatchMouseWheel(10, 10, IMouseMod(), 3.f);
  EXPECT_NEAR(plain->NormalizedValue(0), 0.03, 1e-9);
  mGraphics.DispatchMouseWheel(10, 10, Shift(), 3.f);
  EXPECT_NEAR(plain->NormalizedValue(0), 0.033, 1e-9);

  auto* stepped = Add(new SliderProbe(IRECT(100, 0, 150, 50), 5, kAlongY, 1.0, 0.f));
  mGraphics.DispatchMouseWheel(110, 10, IMouseMod(), 3.f);
  // With a stepped parameter only the wheel's direction counts: 3 notches move one step up, and
  // -0.1 with Shift still moves a whole step down.
  EXPECT_DOUBLE_EQ(stepped->NormalizedValue(0), 0.25);
  mGraphics.DispatchMouseWheel(110, 10, Shift(), -0.1f);
  EXPECT_DOUBLE_EQ(stepped->NormalizedValue(0), 0.0);
  mGraphics.DispatchMouseWheel(110, 10, IMouseMod(), -1.f);  // clamped at the bottom
  EXPECT_DOUBLE_EQ(stepped->NormalizedValue(0), 0.0);
}

TEST_F(ControlBasesTest, SliderPressJumpsUnlessStepped)
{
  auto* plain = Add(new SliderProbe(IRECT(0, 0, 100, 20), -1, kAlongX, 1.0, 0.f));
  plain->mConcealPointer = false;
  mGraphics.DispatchMouseDown({At(75, 10)});
  // The press alone sets the value from the pointer's place on the track, 75 of 100.
  EXPECT_DOUBLE_EQ(plain->NormalizedValue(0), 0.75);
  // Without a hidden pointer the drag follows the pointer.
  mGraphics.DispatchMouseDrag({At(20, 10, -55, 0)});
  EXPECT_DOUBLE_EQ(plain->NormalizedValue(0), 0.2);
  mGraphics.DispatchMouseUp({At(20, 10)});

  auto* stepped = Add(new SliderProbe(IRECT(0, 30, 100, 50), 5, kAlongX, 1.0, 0.f));
  mGraphics.DispatchMouseDown({At(75, 40)});
  EXPECT_EQ(stepped->NormalizedValue(0), 0.0);
  // Stepped: relative, snapped to quarters.
  mGraphics.DispatchMouseDrag({At(105, 40, 30, 0)});
  // A movement of 30 over 100 is 0.3, or 1.2 steps, which snaps to 0.25. The pointer itself is at
  // 105, beyond the track's end, so a value taken from its position would be 1.
  EXPECT_DOUBLE_EQ(stepped->NormalizedValue(0), 0.25);
  mGraphics.DispatchMouseUp({At(105, 40)});
}

TEST_F(ControlBasesTest, DragOverAZeroSpanLeavesTheValue)
{
  auto* knob = Add(new KnobProbe(IRECT(0, 0, 100, 100), -1, kAlongY, 1.0));
  knob->mConcealPointer = false;
  knob->StoreValue(0.4, 0);
  mGraphics.DispatchMouseDown({At(50, 50)});
  // Changed only after the press, so that the press still hits the knob. Dividing the drag by this
  // height of 0 would give no finite value, so the drag must leave 0.4 as it was.
  knob->mHitArea = IRECT(50, 50, 50, 50);  // the drag span collapses
  mGraphics.DispatchMouseDrag({At(50, 40, 0, -10)});
  EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), 0.4);
}

}  // namespace
