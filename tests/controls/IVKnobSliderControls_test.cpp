// The vector knob and slider: their geometry through the recording backend, drags through the
// graphics object's dispatch with and without the fine modifier, the editable value box, and
// bounds too small to hold a widget.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "IVKnobControl.h"
#include "IVSliderControl.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
using ::testing::Contains;

namespace
{

IVStyle BareStyle()
{
  IVStyle style = DistinctStyle();
  style.labelVisible = false;
  style.valueVisible = false;
  return style;
}

IMouseMod Fine(bool shift, bool control)
{
  IMouseMod mod;
  mod.S = shift;
  mod.C = control;
  return mod;
}

class KnobSliderTest : public ControlTest
{
protected:
  KnobSliderTest()
  {
    mGraphics.mHoverEnabled = true;
    // The background (index 0) never takes mouse-over; the controls come above it.
    mGraphics.AttachBackground(new TestControl("background", IRECT()), false);
  }

  // Attached showing its parameter's value, as when the editor opens.
  template <class C>
  C* Add(C* control)
  {
    ControlTest::Add(control);
    if (const IParam* param = control->LinkedParam(0))
      control->StoreValue(param->GetNormalized(), 0);
    return control;
  }
  IVKnobControl* Knob(const IRECT& r, int paramIdx, const IVStyle& style, bool editable,
                      float origin = -135.f, IActionFunction action = nullptr)
  {
    if (action)
      return Add(new IVKnobControl(r, std::move(action), "", style, editable, false, -135.f, 135.f,
                                   origin, kAlongY, 4.0, 2.f));
    return Add(new IVKnobControl(r, paramIdx, "", style, editable, false, -135.f, 135.f, origin,
                                 kAlongY, 4.0, 2.f));
  }
  IVSliderControl* Slider(const IRECT& r, int paramIdx, const IVStyle& style, bool editable,
                          EDirection dir = kAlongX)
  {
    return Add(new IVSliderControl(r, paramIdx, "", style, editable, dir, 1.0, 8.f, 2.f, false));
  }
  // The press, a drag by (dX, dY) with the modifiers, and the release.
  void Drag(float x, float y, float dX, float dY, const IMouseMod& mod)
  {
    mGraphics.DispatchMouseDown({At(x, y)});
    IMouseInfo drag = At(x + dX, y + dY, dX, dY);
    drag.ms = mod;
    mGraphics.DispatchMouseDrag({drag});
    mGraphics.DispatchMouseUp({At(x + dX, y + dY)});
  }
};

TEST_F(KnobSliderTest, KnobArcBodyAndNeedleFollowTheSweep)
{
  struct Case
  {
    float origin;
    double value;
    const char* arc;
    const char* needle;  // from 0.1 to 1 of the body's radius 45
  };
  // Widget 100 x 100, track 2: the arc at radius 49, the body 90 across.
  const Case cases[] = {
      {-135.f, 0.5, "path arc 50 50 49 -135 0", "line frame 50 45.5 50 5 t2.5 b1"},
      {0.f, 0.25, "path arc 50 50 49 -67.5 0", nullptr},  // bipolar: from the value to the origin
      {0.f, 0.75, "path arc 50 50 49 0 67.5", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.arc);
    IVKnobControl* knob = Knob(IRECT(0, 0, 100, 100), -1, BareStyle(), false, c.origin);
    knob->StoreValue(c.value, 0);
    const auto log = Draw(knob);
    EXPECT_EQ(Filter(log, "path arc"), std::vector<std::string>{c.arc});
    EXPECT_EQ(Filter(log, "path stroke extra1"),
              std::vector<std::string>{"path stroke extra1 t2 b1"});
    EXPECT_EQ(Filter(log, "ellipse fill"), std::vector<std::string>{"ellipse fill 5 5 95 95"});
    if (c.needle)
    {
      EXPECT_EQ(Filter(log, "line frame"), std::vector<std::string>{c.needle});
    }
    mGraphics.RemoveControl(knob);
  }
}

TEST_F(KnobSliderTest, KnobDraggedWithAndWithoutTheFineModifier)
{
  // The drag span of a 100 x 100 widget is 50 high: 50 units up at gearing 4 give 0.25, a tenth
  // of that with shift or control. The pointer is hidden during the drag (style default).
  struct Case
  {
    IMouseMod mod;
    double expected;
  };
  const Case cases[] = {
      {IMouseMod(), 0.25}, {Fine(true, false), 0.025}, {Fine(false, true), 0.025}};
  for (const Case& c : cases)
  {
    int actions = 0;
    IVKnobControl* knob =
        Knob(IRECT(0, 0, 100, 100), -1, BareStyle(), false, -135.f, [&](IControl*) { ++actions; });
    mGraphics.mLog.clear();
    Drag(50, 50, 0, -50, c.mod);
    EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), c.expected);
    EXPECT_EQ(actions, 2);  // the drag, then once more at the release
    EXPECT_EQ(mGraphics.LogOf("cursor"), (std::vector<std::string>{"cursor hide", "cursor show"}));
    EXPECT_FALSE(knob->mKnobDragging);
    mGraphics.RemoveControl(knob);
  }
}

TEST_F(KnobSliderTest, SliderTrackAndHandleAlongEitherAxis)
{
  struct Case
  {
    EDirection dir;
    IRECT bounds;
    bool shadowedRect;  // a rectangular handle moves by half the shadow across the track
    const char* track;
    const char* handle;  // the handle's face at value 1
  };
  const Case cases[] = {
      {kAlongX, IRECT(0, 0, 200, 20), false, "rrect shadow 8 8 192 12 b1",
       "ellipse fill 184 2 200 18"},
      {kAlongX, IRECT(0, 0, 200, 20), true, "rrect shadow 8 8 192 12 b1",
       "rrect fill 187.5 4 196.5 16"},
      {kAlongY, IRECT(0, 0, 20, 200), false, "rrect shadow 8 8 12 192 b1",
       "ellipse fill 2 0 18 16"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.handle);
    IVSliderControl* slider = Slider(c.bounds, -1, BareStyle(), false, c.dir);
    if (c.shadowedRect)
      slider->mShapeKind = kShapeRect;
    slider->StoreValue(1.0, 0);
    const auto log = Draw(slider);
    EXPECT_THAT(log, Contains(c.track));
    EXPECT_EQ(Filter(log, "rrect extra1"),
              std::vector<std::string>{std::string("rrect extra1 ") +
                                       (c.dir == kAlongX ? "8 8 192 12 b1" : "8 8 12 192 b1")});
    EXPECT_THAT(log, Contains(std::string("stroke rrect frame ") +
                              (c.dir == kAlongX ? "8 8 192 12 t1 b1" : "8 8 12 192 t1 b1")));
    const std::string face = c.shadowedRect ? "rrect fill" : "ellipse fill";
    EXPECT_EQ(Filter(log, face), std::vector<std::string>{c.handle});
    mGraphics.RemoveControl(slider);
  }
}

TEST_F(KnobSliderTest, SliderJumpsToThePressThenDragsFinely)
{
  // Track 8..192 (184 long): the press at 100 gives 0.5; with the pointer hidden the drag is
  // relative, 46 units being a quarter, or a fortieth with the fine modifier.
  struct Case
  {
    IMouseMod mod;
    double expected;
  };
  const Case cases[] = {{IMouseMod(), 0.75}, {Fine(true, false), 0.525}};
  for (const Case& c : cases)
  {
    IVSliderControl* slider = Slider(IRECT(0, 0, 200, 20), -1, BareStyle(), false);
    Drag(100, 10, 46, 0, c.mod);
    EXPECT_DOUBLE_EQ(slider->NormalizedValue(0), c.expected);
    EXPECT_FALSE(slider->mSliderDragging);
    mGraphics.RemoveControl(slider);
  }
}

TEST_F(KnobSliderTest, ValueTypedIntoTheBoxOfAnEditableControl)
{
  // Parameter 2: "Level" 0..1 in dB. Knob and slider with label and value box.
  struct Case
  {
    bool knob;
  };
  for (const Case c : {Case{true}, Case{false}})
  {
    SCOPED_TRACE(c.knob ? "knob" : "slider");
    IVStyle style = DistinctStyle();
    IControl* control = c.knob ? static_cast<IControl*>(Knob(IRECT(0, 0, 100, 140), 2, style, true))
                               : Slider(IRECT(0, 0, 200, 60), 2, style, true);
    auto* vector = dynamic_cast<IVectorBase*>(control);
    ASSERT_NE(vector, nullptr);
    EXPECT_STREQ(vector->mLabelText.Get(), "Level");  // the parameter's name
    EXPECT_STREQ(vector->mValueText.Get(), "0.50 dB");
    const IRECT box = vector->mValueRect;
    ASSERT_FALSE(box.Empty());
    EXPECT_FALSE(vector->mWidgetRect.Contains(box.MW(), box.MH()));

    mGraphics.mLog.clear();
    mGraphics.DispatchMouseDown({At(box.MW(), box.MH())});
    // The entry opens over the box and no drag starts (no value change, pointer shown).
    EXPECT_EQ(mGraphics.LogOf("text field").size(), 1u);
    EXPECT_TRUE(mGraphics.LogOf("cursor hide").empty());
    EXPECT_EQ(control->NormalizedValue(0), 0.5);
    mGraphics.DispatchMouseUp({At(box.MW(), box.MH())});
    mGraphics.ApplyTextEntryResult("0.75");
    EXPECT_DOUBLE_EQ(control->NormalizedValue(0), 0.75);
    EXPECT_STREQ(vector->mValueText.Get(), "0.75 dB");
    EXPECT_EQ(mDelegate.GetParam(2)->Value(), 0.75);

    // The widget of an editable control still starts a drag (hiding the pointer).
    const IRECT widget = vector->mWidgetRect;
    mGraphics.DispatchMouseDown({At(widget.MW(), widget.MH())});
    EXPECT_EQ(mGraphics.LogOf("cursor hide").size(), 1u);
    mGraphics.DispatchMouseUp({At(widget.MW(), widget.MH())});

    // The box only counts as the control's when its value can be typed.
    EXPECT_TRUE(control->HitTest(box.MW(), box.MH()));
    control->mNoValuePrompt = true;
    EXPECT_FALSE(control->HitTest(box.MW(), box.MH()));
    mGraphics.RemoveControl(control);
    mDelegate.GetParam(2)->Set(0.5);
  }
}

TEST_F(KnobSliderTest, KnobRemovedByItsValueMenuIsNotTouchedAgain)
{
  // Parameter 1 is an enumeration: its box opens a (synchronous) menu. The choice's action
  // removes the knob while its press is still running.
  auto* knob = Knob(IRECT(0, 0, 100, 140), 1, DistinctStyle(), true);
  knob->mOnAction = [this](IControl* c) { mGraphics.RemoveControl(c); };
  mGraphics.mMenuChoice = 2;
  const IRECT box = knob->mValueRect;
  const int before = mGraphics.NControls();
  mGraphics.DispatchMouseDown({At(box.MW(), box.MH())});
  mGraphics.DispatchMouseUp({At(box.MW(), box.MH())});
  EXPECT_EQ(mGraphics.NControls(), before - 1);
  EXPECT_EQ(mDelegate.GetParam(1)->Value(), 2.0);
}

TEST_F(KnobSliderTest, BoxOverTheWidgetThatCannotBeTypedIntoLeavesTheDrag)
{
  // A value drawn over the widget: the box is the widget. Not editable, a press there drags.
  IVStyle style = BareStyle();
  style.valueVisible = true;
  auto* knob = Add(new IVKnobControl(IRECT(0, 0, 100, 100), 2, "", style, false, true, -135.f,
                                     135.f, -135.f, kAlongY, 4.0, 2.f));
  EXPECT_EQ(knob->mValueRect, knob->mWidgetRect);
  Drag(50, 50, 0, -50, IMouseMod());
  EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), 0.75);
  EXPECT_TRUE(mGraphics.LogOf("text field").empty());
}

TEST_F(KnobSliderTest, HoverMarksTheBoxAndDoubleClickResets)
{
  auto* knob = Knob(IRECT(0, 0, 100, 140), 2, DistinctStyle(), true);
  const IRECT box = knob->mValueRect;
  mGraphics.DispatchMouseOver(box.MW(), box.MH(), IMouseMod());
  EXPECT_TRUE(knob->mValueBoxHovered);
  EXPECT_EQ(Filter(Draw(knob), "rect 10,0,0,0").size(), 1u);  // the faint box under the text
  mGraphics.DispatchMouseOver(50, 60, IMouseMod());
  EXPECT_FALSE(knob->mValueBoxHovered);
  mGraphics.DispatchMouseOver(box.MW(), box.MH(), IMouseMod());
  mGraphics.DispatchMouseOut();
  EXPECT_FALSE(knob->mValueBoxHovered);

  knob->StoreValue(0.9, 0);
  mGraphics.DispatchDoubleClick(50, 60, IMouseMod());
  EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), 0.5);  // the parameter's default
}

TEST_F(KnobSliderTest, BoundsWithoutRoomForAWidgetDrawNoWidgetAndKeepTheValue)
{
  // All zero, and smaller than the value box (the widget turns inside out).
  for (const IRECT& r : {IRECT(), IRECT(0, 0, 4, 4)})
  {
    SCOPED_TRACE(Rect(r));
    IVKnobControl* knob = Knob(r, 2, DistinctStyle(), false);
    IVSliderControl* slider = Slider(r, 2, DistinctStyle(), false);
    for (IControl* c : {static_cast<IControl*>(knob), static_cast<IControl*>(slider)})
    {
      const auto log = Draw(c);
      EXPECT_TRUE(Filter(log, "path arc").empty());
      EXPECT_TRUE(Filter(log, "ellipse").empty());
      EXPECT_TRUE(Filter(log, "rrect").empty());
      for (float x : {0.f, 1.f, 2.f})
        EXPECT_FALSE(c->HitTest(x, x));
      EXPECT_EQ(c->NormalizedValue(0), 0.5);
    }
    Drag(1, 1, 0, -10, IMouseMod());
    EXPECT_EQ(knob->NormalizedValue(0), 0.5);
    EXPECT_EQ(slider->NormalizedValue(0), 0.5);
    mGraphics.RemoveControl(knob);
    mGraphics.RemoveControl(slider);
  }
}

}  // namespace
