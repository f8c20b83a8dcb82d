/*
 * Checks how a vector control splits its bounds into label, value and widget rectangles, and what
 * the button painter then draws for each shape and state. A probe control goes into a recording
 * graphics object, and its drawing is compared as log text in which colours appear under their
 * palette role names. Layout happens on the way into the graphics object, so style, label and
 * value text must be set before that; shape and state matter only when drawing. The later tests
 * also drive a real button through a timed click and restyle controls in bulk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "IVButtonControls.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// A vector control that lays out with a chosen inset and draws one button shape in chosen states.
class VectorProbe : public IControl, public IVectorBase
{
public:
  VectorProbe(const IRECT& bounds, const IVStyle& style, const char* label, bool inset)
      : IControl(bounds), IVectorBase(style, false, false), mInset(inset)
  {
    // IVectorBase does not derive from IControl, so the probe has to name itself as the control
    // that LayoutOwner works for.
    mOwnerControl = this;
    mLabelText.Set(label);
  }
  // The rectangles are computed here, not in the constructor, so the label and value texts present
  // at this moment decide them.
  void OnBoundsChanged() override { LayoutOwner(mInset); }
  void DrawSelf(IGraphics& g) override
  {
    DrawButtonShape(g, mShapeKind, mWidgetRect, mPressed, mHovered, mIsDisabled);
  }

  // True shrinks the widget to leave room for frame and shadow; false leaves it the full bounds
  // less the label and value strips.
  bool mInset;
  bool mPressed = false;
};

class IVectorBaseTest : public ControlTest
{
protected:
  VectorProbe* AddProbe(const IRECT& r, const IVStyle& style, const char* label = "",
                        bool inset = true)
  {
    auto* probe = Add(new VectorProbe(r, style, label, inset));
    // Log entries name colours by role, so the palette registered here must be the one the probe
    // draws with.
    mGraphics.NameRoles(style.palette);
    return probe;
  }
};

TEST_F(IVectorBaseTest, DefaultStyleInsetsTheWidgetForFrameAndShadowButNotAtTheTop)
{
  VectorProbe* probe = AddProbe(IRECT(0, 0, 100, 50), kStyleDefault);
  // The left, right and bottom each lose 3.5: 3 for the shadow offset and 0.5 for half of the
  // 1-unit frame. The shadow falls down and to the right, so the top loses only the 0.5.
  EXPECT_EQ(probe->mWidgetRect, IRECT(3.5f, 0.5f, 96.5f, 46.5f));
  EXPECT_EQ(probe->mLabelRect, IRECT());
  // The hit area keeps the full bounds: the inset is for drawing and does not narrow where a press
  // counts.
  EXPECT_EQ(probe->mHitArea, IRECT(0, 0, 100, 50));
  // The painter shrinks once more: face (7, 1, 93, 43), shadow (10, 4, 96, 46).
  Draw(probe);
  EXPECT_EQ(mGraphics.LogOf("rrect "),
            (std::vector<std::string>{"rrect shadow 10 4 96 46 b1", "rrect fill 7 1 93 43"}));
  EXPECT_EQ(mGraphics.LogOf("stroke rrect frame 7 1 93 43 t1 b1").size(), 1u);
}

TEST_F(IVectorBaseTest, LabelStripIsTheMeasuredTextAndOnlyReservedForText)
{
  // A visible label style with an empty text reserves nothing.
  VectorProbe* empty = AddProbe(IRECT(0, 0, 100, 100), kStyleDefault, "", false);
  EXPECT_EQ(empty->mLabelRect, IRECT());
  EXPECT_EQ(empty->mWidgetRect.T, 0.f);

  // "Gain" in the 19-unit label style: 4 x 9.5 wide, 19 high, centred, at the top.
  VectorProbe* labelled = AddProbe(IRECT(0, 0, 100, 100), kStyleDefault, "Gain", false);
  // The text is 38 wide, so it reaches 19 to each side of the centre at 50, from 31 to 69.
  EXPECT_EQ(labelled->mLabelRect, IRECT(31, 0, 69, 19));
  // The hit area starts below the strip, so the label itself takes no press.
  EXPECT_EQ(labelled->mHitArea, IRECT(0, 19, 100, 100));
  EXPECT_EQ(labelled->mWidgetRect, IRECT(0, 19, 100, 100));
}

TEST_F(IVectorBaseTest, ValueBoxFollowsTheValueStyleAlignment)
{
  struct Case
  {
    EVAlign align;
    IRECT value;
    IRECT widget;
  };
  // "12.5" at size 14 measures 28 by 14; the box is 0.66 of that width to each side of centre.
  const Case cases[] = {
      {kVAlignBottom, IRECT(50 - 18.48f, 86, 50 + 18.48f, 100), IRECT(0, 0, 100, 86)},
      {kVAlignTop, IRECT(50 - 18.48f, 0, 50 + 18.48f, 14), IRECT(0, 14, 100, 100)},
      {kVAlignMiddle, IRECT(50 - 18.48f, 43, 50 + 18.48f, 57), IRECT(0, 0, 100, 100)},
  };
  for (const Case& c : cases)
  {
    IVStyle style;
    style.valueStyle.mVAlign = c.align;
    auto* probe = new VectorProbe(IRECT(0, 0, 100, 100), style, "", false);
    // The text has to be there before AddControl, because the value box is measured from it during
    // layout.
    probe->mValueText.Set("12.5");
    mGraphics.AddControl(probe);
    // Left and right come from the inexact product 28 x 0.66 = 18.48 and need a tolerance; top and
    // bottom are whole numbers and are compared exactly.
    EXPECT_NEAR(probe->mValueRect.L, c.value.L, 1e-4) << c.align;
    EXPECT_NEAR(probe->mValueRect.R, c.value.R, 1e-4) << c.align;
    EXPECT_EQ(probe->mValueRect.T, c.value.T) << c.align;
    EXPECT_EQ(probe->mValueRect.B, c.value.B) << c.align;
    // A value at the top or bottom takes its 14 units off the widget, while one in the middle lies
    // over the widget and takes nothing.
    EXPECT_EQ(probe->mWidgetRect, c.widget) << c.align;
  }
}

TEST_F(IVectorBaseTest, LayoutWaitsForTheGraphicsObject)
{
  // Never added, so there is no graphics object to measure text with: LayoutRects hands its input
  // back and the stored rectangles stay empty.
  VectorProbe probe(IRECT(0, 0, 100, 50), kStyleDefault, "Label", true);
  EXPECT_EQ(probe.LayoutRects(probe.mBounds, true), probe.mBounds);
  EXPECT_EQ(probe.mWidgetRect, IRECT());
}

// Hovering adds a blended layer over the normal fill, pressing swaps the fill and drops the
// shadow, and disabling dims the fill and blends the shadow at 0.25. A layered fill works inwards
// by 3 units, so the handle (7, 1, 93, 43) gets an inner face of (10, 4, 90, 40).
TEST_F(IVectorBaseTest, RectangleStatesUseTheirPaletteRoles)
{
  struct Case
  {
    const char* name;
    bool pressed, hovered, disabled, layered;
    std::vector<std::string> faces;  // the painted faces, in order, without the frame
  };
  const std::string h = " 7 1 93 43";  // the handle
  const Case cases[] = {
      {"normal", false, false, false, false, {"shadow 10 4 96 46 b1", "fill" + h}},
      {"hovered",
       false,
       true,
       false,
       false,
       {"shadow 10 4 96 46 b1", "fill" + h, "highlight" + h + " b1"}},
      {"pressed", true, false, false, false, {"pressed" + h}},
      {"disabled", false, false, true, false, {"shadow 10 4 96 46 b0.25", "fill/dim" + h}},
      {"layered",
       false,
       false,
       false,
       true,
       {"shadow 10 4 96 46 b1", "pressed" + h, "shadow 10 4 96 46", "fill 10 4 90 40"}},
      {"layered pressed",
       true,
       false,
       false,
       true,
       {"pressed" + h + " b1", "shadow" + h + " b1", "fill 10 4 93 43", "pressed 10 4 90 40 b1"}},
  };
  for (const Case& c : cases)
  {
    IVStyle style = DistinctStyle();
    style.layeredFill = c.layered;
    VectorProbe* probe = AddProbe(IRECT(0, 0, 100, 50), style);
    probe->mPressed = c.pressed;
    probe->mHovered = c.hovered;
    probe->SetDisabledState(c.disabled);
    Draw(probe);
    std::vector<std::string> faces;
    // Frame entries begin with "stroke", so this prefix leaves them out; the six characters cut
    // off are "rrect ".
    for (const std::string& e : mGraphics.LogOf("rrect "))
      faces.push_back(e.substr(6));
    EXPECT_EQ(faces, c.faces) << c.name;
    // The frame is never shaded.
    EXPECT_EQ(mGraphics.LogOf("stroke rrect frame" + h + " t1").size(), 1u) << c.name;
  }
}

TEST_F(IVectorBaseTest, CornerRoundingAndCappedShape)
{
  IVStyle style = DistinctStyle();
  style.cornerRounding = 0.5f;
  // Without shadow and frame nothing is inset, and the face is the whole 100 by 40 bounds.
  style.shadowed = false;
  style.framed = false;
  VectorProbe* probe = AddProbe(IRECT(0, 0, 100, 40), style);
  Draw(probe);
  // At a height of 40 a full rounding would be a radius of 20; the rounding of 0.5 gives 10.
  EXPECT_EQ(mGraphics.LogOf("rrect fill"),
            std::vector<std::string>{"rrect fill 0 0 100 40 r10,10,10,10"});
  // A capped shape rounds only the first two corners in the list and keeps the other two square.
  probe->mShapeKind = kShapeCapped;
  Draw(probe);
  EXPECT_EQ(mGraphics.LogOf("rrect fill"),
            std::vector<std::string>{"rrect fill 0 0 100 40 r10,10,0,0"});
  style.cornerRounding = 0.f;
  probe->ApplyStyle(style);
  Draw(probe);
  EXPECT_EQ(mGraphics.LogOf("rrect fill"), std::vector<std::string>{"rrect fill 0 0 100 40"});
}

TEST_F(IVectorBaseTest, DisabledEllipseLosesItsShadowButNotItsFrame)
{
  // Unlike a disabled rectangle, which keeps a faint shadow, the disabled ellipse drops it
  // entirely. Draw starts a fresh log, so the shadow of the first drawing cannot show up in the
  // second check.
  VectorProbe* probe = AddProbe(IRECT(0, 0, 50, 50), DistinctStyle(), "", false);
  probe->mShapeKind = kShapeEllipse;
  Draw(probe);
  EXPECT_EQ(mGraphics.LogOf("ellipse shadow").size(), 1u);
  probe->SetDisabledState(true);
  Draw(probe);
  EXPECT_TRUE(mGraphics.LogOf("ellipse shadow").empty());
  EXPECT_EQ(mGraphics.LogOf("ellipse fill/dim 0 0 50 50").size(), 1u);
  EXPECT_EQ(mGraphics.LogOf("stroke ellipse frame 0 0 50 50").size(), 1u);
}

TEST_F(IVectorBaseTest, TriangleTurnsClockwiseWithTheShapeAngle)
{
  IVStyle style = DistinctStyle();
  style.framed = false;
  style.shadowed = false;
  struct Case
  {
    float angle;
    const char* points;  // bottom-left, top-centre, bottom-right after the turn
  };
  // With y pointing down, a quarter turn about the centre (20, 20) sends an offset (dx, dy) to
  // (-dy, dx). The bottom-left corner has offset (-20, 20), which becomes (-20, -20), the point
  // (0, 0).
  const Case cases[] = {
      {0.f, "0,40 20,0 40,40"}, {90.f, "0,0 40,20 0,40"}, {180.f, "40,0 20,40 0,0"}};
  for (const Case& c : cases)
  {
    style.shapeAngle = c.angle;
    VectorProbe* probe = AddProbe(IRECT(0, 0, 40, 40), style);
    probe->mShapeKind = kShapeTriangle;
    Draw(probe);
    const std::vector<std::string> fill = mGraphics.LogOf("triangle fill ");
    ASSERT_EQ(fill.size(), 1u);
    // Rounding of the turn leaves tiny residues; compare the text of rounded coordinates.
    float x1, y1, x2, y2, x3, y3;
    // All six numbers must be read, since the coordinates are not initialised and are used below.
    ASSERT_EQ(std::sscanf(fill[0].c_str(), "triangle fill %f,%f %f,%f %f,%f", &x1, &y1, &x2, &y2,
                          &x3, &y3),
              6);
    // Rounding to integers also turns a tiny negative residue into "0" instead of "-0".
    const std::string text =
        std::to_string(std::lround(x1)) + "," + std::to_string(std::lround(y1)) + " " +
        std::to_string(std::lround(x2)) + "," + std::to_string(std::lround(y2)) + " " +
        std::to_string(std::lround(x3)) + "," + std::to_string(std::lround(y3));
    EXPECT_EQ(text, c.points) << c.angle;
  }
}

TEST_F(IVectorBaseTest, RippleIsDrawnOnlyWhilePressedAndAnimating)
{
  auto* button = new IVButtonControl(IRECT(0, 0, 100, 50), RippleClickAction, "", DistinctStyle(),
                                     false, false, kShapeRect);
  mGraphics.AddControl(button);
  mGraphics.NameRoles(button->mVStyle.palette);
  mGraphics.DispatchMouseDown({At(30, 20)});
  EXPECT_EQ(button->NormalizedValue(0), 1.0);
  After(50);  // runs the animation step
  // The animation step sets the radius and drawing only reads it, so time has to pass before Draw.
  // The circle is centred on the press at (30, 20), not on the button.
  EXPECT_FLOAT_EQ(button->mRippleRadius, 25.f);
  Draw(button);
  // Clipped to the handle, then the clip of the region restored.
  EXPECT_EQ(mGraphics.LogOf("circle"), std::vector<std::string>{"circle highlight 30 20 25"});
  After(60);  // the step finishes: the button is released
  // No mouse-up is sent: the end of the animation alone brings the value back to 0.
  EXPECT_EQ(button->NormalizedValue(0), 0.0);
  Draw(button);
  EXPECT_TRUE(mGraphics.LogOf("circle").empty());
}

TEST_F(IVectorBaseTest, StyleAllVectorControlsRestylesOnlyVectorControls)
{
  VectorProbe* probe = AddProbe(IRECT(0, 0, 100, 50), kStyleDefault);
  mGraphics.AddControl(new TestControl("plain", IRECT(0, 0, 10, 10)));
  IVStyle style = DistinctStyle();
  // Half of this frame would move the widget's top from 0.5 to 2 if a layout ran, so the unchanged
  // rectangle below shows that none did.
  style.frameWidth = 4.f;
  mGraphics.StyleAllVectorControls(style);
  EXPECT_EQ(probe->mVStyle, style);
  // Restyling does not lay out again.
  EXPECT_EQ(probe->mWidgetRect, IRECT(3.5f, 0.5f, 96.5f, 46.5f));
}

}  // namespace
