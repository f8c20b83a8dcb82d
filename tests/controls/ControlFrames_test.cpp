// Controls drawn through the real drawing backend: what reaches the pixels, and the text metrics
// the vector layout depends on.
#include <gtest/gtest.h>

#include "IFPSDisplayControl.h"
#include "IVButtonControls.h"
#include "IVTrackControlBase.h"
#include "graphics/TestGraphics.h"
#include "platform/skia/SkiaTestGraphics.h"

using namespace iplug::igraphics;
using iplug::igraphics::test::At;
using iplug::igraphics::test::TestDelegate;
using skiatest::FontFile;
using skiatest::Near;
using skiatest::SkiaTestGraphics;

namespace
{
constexpr IColor kFill(255, 200, 50, 50);
constexpr IColor kPressed(255, 50, 200, 50);
constexpr IColor kFrame(255, 0, 0, 0);
constexpr IColor kHighlight(255, 50, 50, 200);
constexpr IColor kShadow(255, 20, 20, 20);

IVStyle OpaqueStyle()
{
  IVStyle style;
  style.palette = IVColorSet({kColorClear, kFill, kPressed, kFrame, kHighlight, kShadow});
  style.valueVisible = false;
  return style;
}

class TrackProbe : public IVTrackControlBase
{
public:
  using IVTrackControlBase::IVTrackControlBase;
  void DrawSelf(IGraphics& g) override { DrawBody(g); }
};

class ControlFramesTest : public ::testing::Test
{
protected:
  ControlFramesTest()
  {
    g.Ready();
    EXPECT_TRUE(g.RegisterFontFile("Roboto-Regular", FontFile("Roboto-Regular.ttf").c_str()));
    g.AddBackgroundPanel(IFillPattern(kColorWhite));  // the control above it takes mouse-over
    g.mHoverEnabled = true;
  }
  IColor DrawnAt(IControl* c, int x, int y)
  {
    g.Clear();
    c->DrawSelf(g);
    return g.At(x, y);
  }

  TestDelegate delegate;
  SkiaTestGraphics g{delegate, 200, 200};
};

TEST_F(ControlFramesTest, MeasuredTextIsAsHighAsItsStyleSize)
{
  for (const IText& style : {kTextLabel, kTextValue, kTextDefault.WithSize(31.f)})
  {
    IRECT r;
    g.MeasureTextBounds(style, "Gain 12.5 dB", r);
    EXPECT_FLOAT_EQ(r.H(), style.mSize);
  }
  // So the label strip of a vector control is 19 high whatever the font draws.
  auto* button = new IVButtonControl(IRECT(0, 0, 100, 69), nullptr, "Gain", kStyleDefault, false,
                                     false, kShapeRect);
  g.AddControl(button);
  EXPECT_EQ(button->mLabelRect.T, 0.f);
  EXPECT_EQ(button->mLabelRect.B, 19.f);
  EXPECT_EQ(button->mWidgetRect.T, 19.5f);
}

TEST_F(ControlFramesTest, ButtonFaceShowsEachState)
{
  auto* button = new IVButtonControl(IRECT(0, 0, 100, 50), nullptr, "", OpaqueStyle(), false, false,
                                     kShapeRect);
  g.AddControl(button);
  // The face (7, 1, 93, 43), its shadow (10, 4, 96, 46), the frame along the face's edge.
  EXPECT_TRUE(Near(DrawnAt(button, 50, 22), kFill));
  EXPECT_TRUE(Near(g.At(94, 45), kShadow));
  EXPECT_TRUE(Near(g.At(98, 48), kColorClear));

  g.DispatchMouseOver(50, 22, IMouseMod());
  EXPECT_TRUE(Near(DrawnAt(button, 50, 22), kHighlight));

  g.DispatchMouseOut();
  g.DispatchMouseDown({At(50, 22)});  // no action, so it stays pressed
  EXPECT_TRUE(Near(DrawnAt(button, 50, 22), kPressed));
  EXPECT_TRUE(Near(g.At(94, 45), kColorClear));  // no shadow while pressed
  g.DispatchMouseUp({At(50, 22)});

  g.DispatchMouseOut();  // released over it, it would show as hovered
  button->StoreValue(0.0, 0);
  button->SetDisabledState(true);
  // The face darkened by a quarter, not faded; the shadow drawn at a quarter weight.
  EXPECT_TRUE(Near(DrawnAt(button, 50, 22), IColor(255, 137, 0, 0)));
  EXPECT_TRUE(Near(g.At(94, 45), IColor(64, 20, 20, 20), 5));
}

TEST_F(ControlFramesTest, SwitchCyclesItsStatesOnClicks)
{
  auto* sw = new IVSwitchControl(IRECT(0, 0, 100, 50), nullptr, "", OpaqueStyle(), 3, false);
  g.AddControl(sw);
  std::vector<double> values;
  for (int i = 0; i < 4; ++i)
  {
    g.DispatchMouseDown({At(50, 22)});
    EXPECT_TRUE(Near(DrawnAt(sw, 50, 22), kPressed)) << i;
    g.DispatchMouseUp({At(50, 22)});
    EXPECT_TRUE(Near(DrawnAt(sw, 50, 22), kHighlight)) << i;  // released, still under the mouse
    values.push_back(sw->NormalizedValue(0));
  }
  EXPECT_EQ(values, (std::vector<double>{0.5, 1.0, 0.0, 0.5}));
}

TEST_F(ControlFramesTest, TracksFillToTheirValuesWithAMarker)
{
  IVStyle style = OpaqueStyle();
  style.framed = false;
  auto* tracks = new TrackProbe(IRECT(0, 0, 100, 100), "", style, 2, 0, kAlongY, {});
  g.AddControl(tracks);
  tracks->StoreValue(0.25, 0);
  tracks->StoreValue(0.75, 1);
  EXPECT_TRUE(Near(DrawnAt(tracks, 25, 90), kFill));
  EXPECT_TRUE(Near(g.At(25, 60), kColorClear));
  EXPECT_TRUE(Near(g.At(75, 40), kFill));
  EXPECT_TRUE(Near(g.At(75, 25), kFrame));  // the marker (50, 25, 100, 26)
  EXPECT_TRUE(Near(g.At(75, 20), kColorClear));
}

TEST_F(ControlFramesTest, FrameTimeDisplayNamesTheBackendThatRuns)
{
  EXPECT_STREQ(g.DrawingBackendName(), "CAIRO | Raster");
  g.ShowFrameTimeDisplay(true);
  IControl* display = g.SpecialControl(ESpecialControl::kFrameTimeDisplay);
  // White behind the graph; a history of zeros reads as the highest rate, a full graph.
  EXPECT_TRUE(Near(DrawnAt(display, 11, 30), kColorWhite));
  EXPECT_TRUE(Near(g.At(100, 40), kColorSilver));
}

}  // namespace
