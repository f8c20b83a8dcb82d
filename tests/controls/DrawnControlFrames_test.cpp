// Golden pixels of whole frames drawn through the real backend, the controls driven by the
// graphics object's dispatch: a knob and a slider dragged with and without the fine modifier, the
// XY pad's handle pushed into its corner, the range slider's handles pushed into each other, a swatch recoloured through the colour panel, a bitmap
// knob stepping its frames and an SVG switch cycling its documents. Pixels are sampled inside
// uniform areas, away from anti-aliased edges.
#include <cstring>
#include <string>

#include "IBitmapControls.h"
#include "IPictureControls.h"
#include "ISVGControls.h"
#include "IVColorSwatchControl.h"
#include "IVKnobControl.h"
#include "IVSliderControl.h"
#include "IVTrackControlBase.h"
#include "IVXYPadControl.h"
#include "platform/skia/PngWriter.h"
#include "platform/skia/SkiaTestGraphics.h"

namespace skiatest
{
namespace
{

const IColor kGreen(255, 0, 200, 0);
const IColor kBlack(255, 0, 0, 0);
const IColor kGrey(255, 128, 128, 128);

// Opaque, distinct colours for the roles these controls paint; no label, value or shadow.
IVStyle GoldenStyle()
{
  IVStyle style;
  style.labelVisible = false;
  style.valueVisible = false;
  style.shadowed = false;
  style.palette.SetColor(kRoleFill, kBlue);
  style.palette.SetColor(kRolePressed, kGrey);
  style.palette.SetColor(kRoleFrame, kBlack);
  style.palette.SetColor(kRoleShadow, kGreen);
  style.palette.SetColor(kRoleExtra1, kRed);
  return style;
}

// The real backend with a colour panel that answers at once with a scripted colour.
class FrameGraphics : public SkiaTestGraphics
{
public:
  using SkiaTestGraphics::SkiaTestGraphics;

  bool ChooseColor(const IColor& start, const char*,
                   const std::function<void(const IColor&)>& chosen) override
  {
    mPanelStart = start;
    chosen(mPanelAnswer);
    return true;
  }

  IColor mPanelStart;
  IColor mPanelAnswer;
};

struct IPixel
{
  int x, y;
  IColor expected;
};

class ControlFrames : public ::testing::Test
{
protected:
  ControlFrames() : g(delegate, 200, 200)
  {
    g.AttachBackground(new IPanelControl(IRECT(0, 0, 200, 200), IFillPattern(kWhite), false),
                       false);
    g.Ready();
  }
  ~ControlFrames() override { EXPECT_TRUE(g.CanvasStatusOk()); }

  // Draws what is dirty into the next buffer of the ring and shows it.
  void Frame()
  {
    IRECTList dirty;
    if (g.IsDirty(dirty))
      g.DrawDirtyRects(dirty);
  }
  // B, G, R, A bytes of an opaque shown pixel.
  IColor Px(int x, int y) const
  {
    const SkiaPixelRing& ring = g.mRing;
    const uint8_t* p = ring.ShownPixels() + (y * ring.ShownWidth() + x) * 4;
    return IColor(p[3], p[2], p[1], p[0]);
  }
  void ExpectPixels(const std::vector<IPixel>& pixels) const
  {
    for (const IPixel& p : pixels)
      EXPECT_TRUE(Near(Px(p.x, p.y), p.expected)) << "at " << p.x << ", " << p.y;
  }
  void Drag(float x, float y, float dX, float dY, bool fine)
  {
    g.DispatchMouseDown({IMouseInfo{x, y, 0.f, 0.f, IMouseMod()}});
    IMouseInfo drag{x + dX, y + dY, dX, dY, IMouseMod()};
    drag.ms.S = fine;
    g.DispatchMouseDrag({drag});
    g.DispatchMouseUp({IMouseInfo{x + dX, y + dY, 0.f, 0.f, IMouseMod()}});
  }

  SkiaTestDelegate delegate;
  FrameGraphics g;
};

TEST_F(ControlFrames, KnobDraggedWithAndWithoutTheFineModifier)
{
  struct Case
  {
    bool fine;
    double value;
    std::vector<IPixel> pixels;
  };
  // Widget 100 x 100, track 4: the arc (red) at radius 48 from -135 degrees, the body (blue) of
  // radius 44, the needle (black) from the centre. 50 units up at gearing 4 is a quarter.
  const Case cases[] = {
      {false,
       0.75,
       {{16, 16, kRed},
        {83, 16, kRed},
        {50, 3, kRed},
        {77, 38, kBlack},
        {50, 20, kBlue},
        {30, 50, kBlue},
        {2, 84, kWhite}}},
      {true,
       0.525,
       {{16, 16, kRed},
        {83, 16, kWhite},
        {52, 30, kBlack},
        {50, 20, kBlue},
        {77, 38, kBlue},
        {30, 50, kBlue}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.fine ? "fine" : "plain");
    auto* knob = new IVKnobControl(
        IRECT(0, 0, 100, 100), [](IControl*) {}, "", GoldenStyle(), false, false, -135.f, 135.f,
        -135.f, kAlongY, 4.0, 4.f);
    g.AddControl(knob);
    knob->StoreValue(0.5, 0);
    Frame();
    // At 0.5 the needle points straight up and the arc reaches the top.
    ExpectPixels({{50, 20, kBlack}, {2, 50, kRed}, {98, 50, kWhite}, {70, 50, kBlue}});
    Drag(50, 50, 0, -50, c.fine);
    EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), c.value);
    Frame();
    ExpectPixels(c.pixels);
    g.RemoveControl(knob);
    Frame();
  }
}

TEST_F(ControlFrames, SliderDraggedWithAndWithoutTheFineModifier)
{
  struct Case
  {
    bool fine;
    double value;
    std::vector<IPixel> pixels;
  };
  // Track (8, 8, 192, 12): red up to the value, green beyond; the blue handle 16 across.
  const Case cases[] = {{false, 0.75, {{120, 9, kRed}, {146, 4, kBlue}, {170, 10, kGreen}}},
                        {true, 0.525, {{90, 9, kRed}, {120, 9, kGreen}, {105, 4, kBlue}}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.fine ? "fine" : "plain");
    auto* slider = new IVSliderControl(
        IRECT(0, 0, 200, 20), [](IControl*) {}, "", GoldenStyle(), false, kAlongX, 1.0, 8.f, 2.f,
        false);
    g.AddControl(slider);
    // The press at the middle jumps there; 46 units are a quarter of the track.
    Drag(100, 10, 46, 0, c.fine);
    EXPECT_DOUBLE_EQ(slider->NormalizedValue(0), c.value);
    Frame();
    ExpectPixels(c.pixels);
    ExpectPixels({{50, 10, kRed}, {100, 1, kWhite}, {50, 14, kWhite}});
    g.RemoveControl(slider);
    Frame();
  }
}

TEST_F(ControlFrames, PadHandleInItsCornerIsClippedToThePad)
{
  // Two values without parameters.
  auto* pad = new IVXYPadControl(IRECT(20, 20, 120, 120), {-1, -1}, nullptr, GoldenStyle(), 10.f);
  g.AddControl(pad);
  // Dragged far beyond the top-right corner: both values 1.
  g.DispatchMouseDown({IMouseInfo{60, 60, 0.f, 0.f, IMouseMod()}});
  g.DispatchMouseDrag({IMouseInfo{1000, -1000, 940, -1060, IMouseMod()}});
  EXPECT_EQ(pad->NormalizedValue(0), 1.0);
  EXPECT_EQ(pad->NormalizedValue(1), 1.0);
  Frame();
  // Pressed (grey) inside the pad, nothing of it outside.
  ExpectPixels({{114, 25, kGrey}, {125, 25, kWhite}, {114, 15, kWhite}, {60, 90, kWhite}});
  g.DispatchMouseUp({IMouseInfo{1000, -1000, 0.f, 0.f, IMouseMod()}});
  Frame();
  ExpectPixels({{114, 25, kBlue}, {125, 25, kWhite}});
}

TEST_F(ControlFrames, RangeSliderHandleStopsAtTheOtherHandle)
{
  // Track (8, 28, 192, 32) with values at 8 + 184 v; the lower value's handle (blue) points up
  // from below the track, the upper's down from above, the red stretch between them.
  auto* range = new IVRangeSliderControl(IRECT(0, 0, 200, 60), {-1, -1}, "", GoldenStyle(), kAlongX,
                                         8.f, 2.f);
  g.AddControl(range);
  range->StoreValue(0.25, 0);
  range->StoreValue(0.75, 1);
  Frame();
  ExpectPixels({{54, 42, kBlue},
                {146, 18, kBlue},
                {146, 42, kWhite},
                {54, 18, kWhite},
                {100, 30, kRed},
                {30, 30, kWhite}});
  // The lower handle, found by hovering, pushed far past the upper one stops at it.
  g.mHoverEnabled = true;
  g.DispatchMouseOver(54, 42, IMouseMod());
  g.DispatchMouseDown({IMouseInfo{54, 42, 0.f, 0.f, IMouseMod()}});
  g.DispatchMouseDrag({IMouseInfo{190, 42, 136.f, 0.f, IMouseMod()}});
  g.DispatchMouseUp({IMouseInfo{190, 42, 0.f, 0.f, IMouseMod()}});
  g.DispatchMouseOut();
  EXPECT_DOUBLE_EQ(range->NormalizedValue(0), 0.75);
  EXPECT_DOUBLE_EQ(range->NormalizedValue(1), 0.75);
  Frame();
  ExpectPixels({{146, 42, kBlue}, {146, 18, kBlue}, {54, 42, kWhite}, {100, 30, kWhite}});
}

TEST_F(ControlFrames, SwatchRecolouredThroughTheColourPanel)
{
  IVStyle style = GoldenStyle();
  style.framed = false;
  int chosenCell = -1;
  auto* swatch = new IVColorSwatchControl(IRECT(0, 0, 100, 40), nullptr,
                                          [&](int cell, const IColor&) { chosenCell = cell; },
                                          style, 1, {kRoleFill, kRoleExtra1}, {});
  g.AddControl(swatch);
  Frame();
  ExpectPixels({{25, 20, kBlue}, {75, 20, kRed}, {50, 20, kWhite}});
  const IColor yellow(255, 250, 220, 0);
  g.mPanelAnswer = yellow;
  g.DispatchMouseDown({IMouseInfo{75, 20, 0.f, 0.f, IMouseMod()}});
  g.DispatchMouseUp({IMouseInfo{75, 20, 0.f, 0.f, IMouseMod()}});
  EXPECT_EQ(g.mPanelStart, kRed);
  EXPECT_EQ(chosenCell, 1);
  Frame();
  ExpectPixels({{25, 20, kBlue}, {75, 20, yellow}});
}

TEST_F(ControlFrames, BitmapKnobStepsThroughItsFrames)
{
  // Three 10 x 10 frames stacked: red, green, blue.
  Bytes rgba;
  for (const IColor& c : {kRed, kGreen, kBlue})
    for (int i = 0; i < 100; ++i)
      rgba.insert(rgba.end(), {uint8_t(c.R), uint8_t(c.G), uint8_t(c.B), 255});
  const Bytes png = EncodePng(10, 30, rgba);
  const IBitmapHandle strip = g.FetchBitmap("frames.png", png.data(), int(png.size()), 3, false, 1);
  ASSERT_NE(strip.mBitmap, nullptr);
  // Gearing 2 over a drag span 10 high: each 10 units up is half the range, the next frame.
  auto* knob = new IBKnobControl(10, 10, strip, -1, kAlongY, 2.0);
  g.AddControl(knob);
  std::vector<IColor> seen;
  for (int i = 0; i < 3; ++i)
  {
    Frame();
    seen.push_back(Px(15, 15));
    EXPECT_TRUE(Near(Px(9, 15), kWhite));
    Drag(15, 15, 0, -10, false);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(Near(seen[0], kRed));
  EXPECT_TRUE(Near(seen[1], kGreen));
  EXPECT_TRUE(Near(seen[2], kBlue));
}

TEST_F(ControlFrames, SVGSwitchCyclesItsDocuments)
{
  std::vector<ISVGHandle> docs;
  for (const char* fill : {"#ff0000", "#00c800", "#0000ff"})
  {
    const std::string text = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" )") +
                             R"(height="10"><rect width="10" height="10" fill=")" + fill +
                             R"("/></svg>)";
    docs.push_back(g.FetchSVG(fill, text.data(), int(text.size()), "px", 72.f));
    ASSERT_TRUE(docs.back());
  }
  auto* sw = new ISVGSwitchControl(IRECT(0, 0, 40, 40), docs, -1, nullptr);
  g.AddControl(sw);
  std::vector<IColor> seen;
  for (int i = 0; i < 4; ++i)
  {
    Frame();
    seen.push_back(Px(20, 20));
    g.DispatchMouseDown({IMouseInfo{20, 20, 0.f, 0.f, IMouseMod()}});
    g.DispatchMouseUp({IMouseInfo{20, 20, 0.f, 0.f, IMouseMod()}});
  }
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(Near(seen[0], kRed));
  EXPECT_TRUE(Near(seen[1], kGreen));
  EXPECT_TRUE(Near(seen[2], kBlue));
  EXPECT_TRUE(Near(seen[3], kRed));
}

}  // namespace
}  // namespace skiatest
