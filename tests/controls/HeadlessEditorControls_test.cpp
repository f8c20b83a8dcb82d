// Controls in an editor opened through the platform layer, driven by the headless Cocoa driver:
// the colour panel and the text field are the platform's, answered by script, so the swatch and
// the editable knob are tested from the press to the stored colour or value and the next frame.
#include <gtest/gtest.h>

#include <optional>

#include "AppKit.h"
#include "HeadlessDriver.h"
#include "IGraphicsMac.h"
#include "IVColorSwatchControl.h"
#include "IVKnobControl.h"
#include "graphics/TestGraphics.h"
#include "platform/skia/SkiaTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using iplug::igraphics::test::TestDelegate;

namespace
{

constexpr int kWidth = 200;
constexpr int kHeight = 160;
const IColor kBlue(255, 0, 0, 200);
const IColor kRed(255, 200, 0, 0);

class HeadlessEditorControls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    compat::InstallCocoaDriver(&driver);
    mPool.emplace();
    window = (new NSWindow)
                 ->initWithContentRect(NSMakeRect(0, 0, kWidth, kHeight), NSWindowStyleMaskTitled,
                                       NSBackingStoreBuffered, false);
    window->makeKeyAndOrderFront(nullptr);
    delegate.mGraphicsFactory = [this]
    { return new IGraphicsMac(delegate, kWidth, kHeight, 60, 1.f); };
  }
  void TearDown() override
  {
    delegate.CloseEditorView();
    window->close();
    window->release();
    mPool.reset();
    compat::InstallCocoaDriver(nullptr);
  }

  // Opens the editor with the layout and puts its view into the window, as a host does.
  void Open(std::function<void(IGraphics*)> layout)
  {
    delegate.mLayoutBuilder = std::move(layout);
    auto* view = static_cast<NSView*>(delegate.OpenEditorView(nullptr));
    ASSERT_NE(view, nullptr);
    window->contentView()->addSubview(view);
    Ticks(2);
  }
  // A single click, however soon after the last (a double click resets a knob).
  void Click(float x, float y)
  {
    driver.MouseMove(x, y);
    driver.MouseDown(x, y, compat::HeadlessDriver::EButton::kLeft, 0, 1);
    driver.MouseUp(x, y);
  }
  void Ticks(int n) { driver.RunFor(n / 60.0 + 1e-6); }
  // The last presented frame's opaque pixel (B, G, R, A bytes).
  IColor Shown(int x, int y) const
  {
    const compat::PixelBuffer& image = driver.Frames().back().image;
    const uint8_t* p = image.bytes.data() + y * image.bytesPerRow + x * 4;
    return IColor(p[3], p[2], p[1], p[0]);
  }

  compat::HeadlessDriver driver;
  NSWindow* window = nullptr;
  TestDelegate delegate{6};

private:
  std::optional<NSAutoreleasePool> mPool;
};

TEST_F(HeadlessEditorControls, SwatchCellRecolouredThroughThePlatformColourPanel)
{
  IVStyle style;
  style.framed = false;
  style.shadowed = false;
  style.labelVisible = false;
  style.palette.SetColor(kRoleFill, kBlue);
  style.palette.SetColor(kRoleExtra1, kRed);
  IVColorSwatchControl* swatch = nullptr;
  int chosenCell = -1;
  IColor chosen;
  Open(
      [&](IGraphics* g)
      {
        swatch = new IVColorSwatchControl(IRECT(0, 0, 100, 40), nullptr,
                                          [&](int cell, const IColor& c)
                                          {
                                            chosenCell = cell;
                                            chosen = c;
                                          },
                                          style, IVColorSwatchControl::kRow,
                                          {kRoleFill, kRoleExtra1}, {});
        g->AddControl(swatch);
      });
  ASSERT_FALSE(driver.Frames().empty());
  EXPECT_EQ(Shown(75, 20), kRed);

  Click(75, 20);
  EXPECT_EQ(chosenCell, -1) << "nothing changes before the panel answers";
  ASSERT_TRUE(driver.ChooseColor(1.0, 0.8, 0.0, 1.0));
  EXPECT_EQ(chosenCell, 1);
  const IColor yellow(255, 255, 204, 0);
  EXPECT_EQ(chosen, yellow);
  EXPECT_EQ(swatch->Color(kRoleExtra1), yellow);
  EXPECT_EQ(swatch->Color(kRoleFill), kBlue);
  Ticks(2);
  EXPECT_EQ(Shown(75, 20), yellow);
  EXPECT_EQ(Shown(25, 20), kBlue);
}

TEST_F(HeadlessEditorControls, ValueTypedIntoAnEditableKnobThroughThePlatformTextField)
{
  // Parameter 2: 0..1 in steps of 0.01. The value box sits below the knob's widget.
  IVKnobControl* knob = nullptr;
  Open(
      [&](IGraphics* g)
      {
        // The value box is as high as its text measures.
        ASSERT_TRUE(g->RegisterFontFile("Roboto-Regular",
                                        skiatest::FontFile("Roboto-Regular.ttf").string().c_str()));
        knob = new IVKnobControl(IRECT(0, 0, 100, 140), 2, "", kStyleDefault, true, false, -135.f,
                                 135.f, -135.f, kAlongY, 4.0, 2.f);
        g->AddControl(knob);
      });
  const IRECT box = knob->mValueRect;
  ASSERT_GT(box.H(), 0.f);
  ASSERT_GT(box.T, knob->mWidgetRect.MH());

  driver.QueueTextAnswer("0.3");
  Click(box.MW(), box.MH());
  EXPECT_EQ(driver.PendingAnswers(), 0u) << "the box opened the platform's text field";
  EXPECT_DOUBLE_EQ(delegate.GetParam(2)->Value(), 0.3);
  EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), 0.3);
  EXPECT_EQ(delegate.OpenGestures(), 0);
  Ticks(2);
  EXPECT_FALSE(driver.Frames().empty());
  EXPECT_STREQ(knob->mValueText.Get(), "0.30 dB");

  // Dismissed: the value stays.
  driver.QueueTextAnswer(std::nullopt);
  Click(box.MW(), box.MH());
  EXPECT_EQ(driver.PendingAnswers(), 0u);
  EXPECT_DOUBLE_EQ(delegate.GetParam(2)->Value(), 0.3);
}

}  // namespace
