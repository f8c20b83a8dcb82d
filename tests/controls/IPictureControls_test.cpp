/*
 * Checks the controls that show bitmaps, SVG documents, filled panels and the corner grip by
 * reading the log of a recording graphics object. Each test makes a control, usually hands it to
 * the graphics object, draws it and compares the logged calls with coordinates worked out by hand.
 * Draw leaves just the latest drawing in the log, so a cached picture can be told from one made
 * again. Where a test calls DrawSelf directly, it empties the log itself first.
 */
#include <gtest/gtest.h>

#include "IPictureControls.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// A parsed document of a given size that draws nothing.
class SizedDocument : public ISVGDocument
{
public:
  SizedDocument(float w, float h)
  {
    mContainerWidth = w;
    mContainerHeight = h;
  }
  // Succeeds for any size, zero included, so a document without width is known by its numbers and
  // not by a false return.
  bool IntrinsicSize(const char*, float, float& w, float& h) const override
  {
    w = mContainerWidth;
    h = mContainerHeight;
    return true;
  }
  void Render(void*) const override {}
};

// The width and height are those of the whole strip, not of one frame: 20 x 100 with 5 vertical
// frames makes each frame 20 x 20.
IBitmapHandle Strip(APIBitmap* bitmap, int w, int h, int frames, bool horizontal)
{
  IBitmapHandle handle;
  handle.mBitmap = bitmap;
  handle.mW = w;
  handle.mH = h;
  handle.mNumFrames = frames;
  handle.mFramesAreHorizontal = horizontal;
  return handle;
}

class PictureControlsTest : public ControlTest
{
protected:
  TestBitmap mBitmap{20, 100, 1.f, 1.f};
};

TEST_F(PictureControlsTest, BitmapShowsTheFrameNearestItsValue)
{
  // Parameter index -1 leaves the control unbound, so the value comes only from StoreValue below.
  auto* control = new IBitmapControl(10, 10, Strip(&mBitmap, 20, 100, 5, false), -1, kSourceOver);
  EXPECT_EQ(control->mBounds, IRECT(10, 10, 30, 30));  // one 20 x 20 frame
  mGraphics.AttachBackground(control, false);
  struct Case
  {
    double value;
    const char* blit;
  };
  // (5 - 1) x 0.6 + 0.5 = 2.9: frame 2, 40 units down the strip.
  const Case cases[] = {{0.0, "blit 20x100 10 10 30 30 0 0"},
                        {0.6, "blit 20x100 10 10 30 30 0 40"},
                        {1.0, "blit 20x100 10 10 30 30 0 80"}};
  // Value 0 gives 0 + 0.5, so frame 0. Value 1 gives 4.5, so frame 4 at 4 x 20 = 80: the top of
  // the range still picks the last frame and not one past it.
  for (const Case& c : cases)
  {
    control->StoreValue(c.value, 0);
    Draw(control);
    EXPECT_EQ(mGraphics.LogOf("blit"), std::vector<std::string>{c.blit}) << c.value;
  }
}

TEST_F(PictureControlsTest, BitmapWithoutFramesOrPixelsDividesNothing)
{
  // An empty handle (what a failed load gives): no frames, no bitmap. Nothing is drawn.
  IBitmapHandle empty;
  empty.mNumFrames = 0;
  auto* missing = new IBitmapControl(0, 0, empty, -1, kSourceOver);
  EXPECT_EQ(missing->mBounds, IRECT());
  mGraphics.AttachBackground(missing, false);
  Draw(missing);
  EXPECT_TRUE(mGraphics.LogOf("blit").empty());

  // A bitmap whose frame count is 0 counts as one frame.
  auto* noFrames = new IBitmapControl(0, 0, Strip(&mBitmap, 20, 100, 0, true), -1, kSourceOver);
  EXPECT_EQ(noFrames->mBounds, IRECT(0, 0, 20, 100));
  mGraphics.AddControl(noFrames);
  // The highest value would reach furthest along a strip. With one frame it gives (1 - 1) x 1 +
  // 0.5, so the offset stays 0.
  noFrames->StoreValue(1.0, 0);
  Draw(noFrames);
  EXPECT_EQ(mGraphics.LogOf("blit"), std::vector<std::string>{"blit 20x100 0 0 20 100 0 0"});
}

TEST_F(PictureControlsTest, MissingBackgroundBitmapAndSVGDrawNothing)
{
  mGraphics.AddBackgroundBitmap("no-such-file.png");
  mGraphics.AddBackgroundSVG("no-such-file.svg");
  // Both controls are added although their files do not load, so indexes 0 and 1 exist for the
  // draws below.
  ASSERT_EQ(mGraphics.NControls(), 2);
  Draw(mGraphics.GetControl(0));
  Draw(mGraphics.GetControl(1));
  EXPECT_TRUE(mGraphics.mLog.empty());
}

TEST_F(PictureControlsTest, SVGIsFittedOrCachedInALayerPerSizeAndScale)
{
  // Both controls get this same document, so the difference between their logs comes from the
  // caching flag alone.
  ISVGHandle svg{std::make_shared<SizedDocument>(100.f, 50.f)};
  auto* plain = new ISVGControl(IRECT(0, 0, 200, 200), svg, false);
  mGraphics.AddControl(plain);
  Draw(plain);
  EXPECT_EQ(mGraphics.mLog, std::vector<std::string>{"svg 100x50 0 0 200 200 b1"});

  auto* cached = new ISVGControl(IRECT(0, 0, 200, 200), svg, true);
  mGraphics.AddControl(cached);
  Draw(cached);
  // The first draw makes one bitmap, renders the document into it and blits the result. Later
  // draws need just the blit while the layer still fits.
  EXPECT_EQ(mGraphics.LogOf("bitmap").size(), 1u);
  EXPECT_EQ(mGraphics.LogOf("svg"), std::vector<std::string>{"svg 100x50 0 0 200 200"});
  EXPECT_EQ(mGraphics.LogOf("blit").size(), 1u);
  Draw(cached);  // reused
  EXPECT_TRUE(mGraphics.LogOf("bitmap").empty());
  EXPECT_EQ(mGraphics.LogOf("blit").size(), 1u);
  // Halving the bounds makes the 200 x 200 layer useless. Without a new bitmap the old picture
  // would be drawn at the wrong size.
  mGraphics.SetControlBounds(mGraphics.ControlIndex(cached), IRECT(0, 0, 100, 100));
  Draw(cached);  // made again for the new size
  EXPECT_EQ(mGraphics.LogOf("bitmap").size(), 1u);

  // A document without size has nothing to fit by.
  auto* flat = new ISVGControl(IRECT(0, 0, 50, 50),
                               ISVGHandle{std::make_shared<SizedDocument>(0.f, 10.f)}, false);
  mGraphics.AddControl(flat);
  Draw(flat);
  EXPECT_TRUE(mGraphics.mLog.empty());
}

TEST_F(PictureControlsTest, PanelFillsItsRectangleAndFramesItOnRequest)
{
  mGraphics.AddBackgroundPanel(IFillPattern(kColorBlue));
  IControl* panel = mGraphics.GetControl(0);
  EXPECT_TRUE(panel->mMouseTransparent);
  Draw(panel);
  // The panel covers the whole 400 x 300 surface. Colours are logged alpha first, so 255,0,0,255
  // is opaque blue.
  EXPECT_EQ(mGraphics.mLog,
            (std::vector<std::string>{"path start 0 0", "path line 400 0", "path line 400 300",
                                      "path line 0 300", "path close", "path fill 255,0,0,255"}));
  // This panel lives on the stack and is never attached, so it is drawn without the graphics
  // object holding it.
  IPanelControl framed(IRECT(0, 0, 10, 10), IFillPattern(kColorBlue), true);
  Draw(&framed);
  EXPECT_EQ(mGraphics.LogOf("stroke"),
            std::vector<std::string>{"stroke rect 255,240,240,240 0 0 10 10 t1"});
}

TEST_F(PictureControlsTest, CornerResizerKeepsItsSizeOnScreenAndRestoresTheEditor)
{
  // A separate graphics object is needed because the grip's size depends on the draw scale, here
  // 2.
  ControlTestGraphics scaled(mDelegate, 400, 300, 2.f);
  scaled.AddCornerResizer(0, false, kColorRed, kColorGreen, kColorBlue, 20.f);
  auto* grip =
      static_cast<ICornerResizerControl*>(scaled.SpecialControl(ESpecialControl::kCornerResizer));
  ASSERT_NE(grip, nullptr);
  // The grip asks for 20 units on screen. At scale 2 that is 10 drawing units, so it starts at 400
  // - 10 = 390 and 300 - 10 = 290.
  EXPECT_EQ(grip->mBounds, IRECT(390, 290, 400, 300));
  // A second one changes nothing.
  scaled.AddCornerResizer(1, true, kColorRed, kColorGreen, kColorBlue, 40.f);
  EXPECT_EQ(scaled.SpecialControl(ESpecialControl::kCornerResizer), grip);
  EXPECT_EQ(scaled.mResizeMode, 0);

  // Mouse-over is dispatched with hovering switched on, at a point inside the 10 unit grip.
  scaled.mHoverEnabled = true;
  scaled.DispatchMouseOver(395, 295, IMouseMod());
  EXPECT_EQ(scaled.mCursorKind, kCursorSizeNWSE);
  mGraphics.mLog.clear();
  scaled.mLog.clear();
  grip->DrawSelf(scaled);
  // The second colour given, green, is the one used under the mouse. The triangle fills the lower
  // right half of the square.
  EXPECT_EQ(scaled.LogOf("triangle"),
            std::vector<std::string>{"triangle 255,0,255,0 390,300 400,290 400,300"});
  grip->OnMouseExited();
  EXPECT_EQ(scaled.mCursorKind, kCursorArrow);

  // A press on the grip starts the resize, and while it lasts the third colour, blue, replaces the
  // hover colour.
  scaled.DispatchMouseDown({At(395, 295)});
  EXPECT_TRUE(scaled.mCornerResizeActive);
  scaled.mLog.clear();
  grip->DrawSelf(scaled);
  EXPECT_EQ(scaled.LogOf("triangle 255,0,0,255").size(), 1u);
  scaled.DispatchMouseUp({At(395, 295)});

  // Back to the size it was made with, at draw scale 1.
  scaled.SetSizeAndScale(500, 400, 2.f, true);
  // At 500 x 400 and scale 2 the grip covers 490 to 500 by 390 to 400, so this point hits it only
  // because the grip has moved with the corner.
  scaled.DispatchDoubleClick(495, 395, IMouseMod());
  EXPECT_EQ(scaled.Width(), 400);
  EXPECT_EQ(scaled.Height(), 300);
  EXPECT_EQ(scaled.GetDrawScale(), 1.f);
  // At scale 1 the same 20 units on screen are 20 drawing units, so the grip now starts at 380,
  // 280.
  EXPECT_EQ(grip->mBounds, IRECT(380, 280, 400, 300));
}

}  // namespace
