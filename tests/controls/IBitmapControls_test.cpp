// The bitmap-drawn controls through the recording backend: a knob stepping through its frames as
// it is dragged, a switch stepping through a strip on presses, the rotating knob, the slider's
// track and handle, bitmap-font text, and empty or multi-frame strips.
#include <gtest/gtest.h>

#include "IBitmapControls.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{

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

class BitmapControlsTest : public ControlTest
{
protected:
  std::vector<std::string> Blits(IControl* c)
  {
    Draw(c);
    return mGraphics.LogOf("blit");
  }

  TestBitmap mPixels{64, 64, 1.f, 1.f};
};

TEST_F(BitmapControlsTest, KnobStepsThroughItsFramesAsItIsDragged)
{
  // Five 20 x 20 frames stacked; the knob's drag span is its bounds, 20 high, at gearing 4: each
  // 20 units up is a quarter, the next frame. Shift makes it a fortieth (the same frame).
  auto* knob = Add(new IBKnobControl(10, 10, Strip(&mPixels, 20, 100, 5, false), -1));
  EXPECT_EQ(knob->mBounds, IRECT(10, 10, 30, 30));
  std::vector<std::string> frames{Blits(knob).at(0)};
  mGraphics.DispatchMouseDown({At(20, 20)});
  for (int i = 0; i < 4; ++i)
  {
    mGraphics.DispatchMouseDrag({At(20, 0, 0, -20)});
    frames.push_back(Blits(knob).at(0));
  }
  IMouseInfo fine = At(20, 40, 0, 20);
  fine.ms.S = true;
  mGraphics.DispatchMouseDrag({fine});
  frames.push_back(Blits(knob).at(0));
  mGraphics.DispatchMouseUp({At(20, 40)});
  EXPECT_EQ(frames, (std::vector<std::string>{
                        "blit 20x100 10 10 30 30 0 0", "blit 20x100 10 10 30 30 0 20",
                        "blit 20x100 10 10 30 30 0 40", "blit 20x100 10 10 30 30 0 60",
                        "blit 20x100 10 10 30 30 0 80", "blit 20x100 10 10 30 30 0 80"}));
  EXPECT_DOUBLE_EQ(knob->NormalizedValue(0), 0.975);
}

TEST_F(BitmapControlsTest, SwitchStepsThroughTheStripAndWraps)
{
  struct Case
  {
    int frames;
    std::vector<double> values;  // after each press
  };
  const Case cases[] = {{4, {1.0 / 3, 2.0 / 3, 1.0, 0.0, 1.0 / 3}},
                        {1, {1.0, 0.0, 1.0}},
                        {0, {1.0, 0.0}}};  // an empty strip counts as one frame
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.frames);
    auto* sw =
        Add(new IBSwitchControl(IRECT(0, 0, 40, 40), Strip(&mPixels, 10, 40, c.frames, false), -1));
    std::vector<double> seen;
    for (size_t i = 0; i < c.values.size(); ++i)
    {
      mGraphics.DispatchMouseDown({At(20, 20)});
      mGraphics.DispatchMouseUp({At(20, 20)});
      seen.push_back(sw->NormalizedValue(0));
    }
    ASSERT_EQ(seen.size(), c.values.size());
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_NEAR(seen[i], c.values[i], 1e-12) << i;
    EXPECT_FALSE(sw->mSwitchPressed);
    mGraphics.RemoveControl(sw);
  }
  // The frame shown is centred in the rectangle given: (40 - 10) / 2 across.
  auto* sw = Add(new IBSwitchControl(IRECT(0, 0, 40, 40), Strip(&mPixels, 10, 40, 4, false), -1));
  EXPECT_EQ(sw->mBounds, IRECT(15, 15, 25, 25));
  sw->StoreValue(2.0 / 3, 0);
  EXPECT_EQ(Blits(sw), std::vector<std::string>{"blit 10x40 15 15 25 25 0 20"});
}

TEST_F(BitmapControlsTest, RotaterTurnsTheWholeBitmap)
{
  auto* knob =
      Add(new IBKnobRotaterControl(IRECT(0, 0, 40, 60), Strip(&mPixels, 30, 30, 1, false), -1));
  struct Case
  {
    double value;
    const char* rotated;
  };
  for (const Case& c : {Case{0.0, "rotated 20 30 -130"}, Case{0.5, "rotated 20 30 0"},
                        Case{1.0, "rotated 20 30 130"}})
  {
    knob->StoreValue(c.value, 0);
    mGraphics.mLog.clear();
    knob->DrawSelf(mGraphics);
    EXPECT_EQ(mGraphics.LogOf("rotated"), std::vector<std::string>{c.rotated});
  }
}

TEST_F(BitmapControlsTest, SliderMovesItsHandleAlongTheTrack)
{
  struct Case
  {
    const char* name;
    EDirection dir;
    IBitmapHandle handle;
    bool withTrack;
    IRECT bounds, track, at0, at1;
  };
  TestBitmap trackPixels{6, 100, 1.f, 1.f};
  const IBitmapHandle track = Strip(&trackPixels, 6, 100, 1, false);
  const Case cases[] = {
      // Along X without a track bitmap: a strip as high as the handle.
      {"x", kAlongX, Strip(&mPixels, 10, 20, 1, false), false, IRECT(5, 5, 105, 25),
       IRECT(5, 5, 105, 25), IRECT(5, 5, 15, 25), IRECT(95, 5, 105, 25)},
      // Along Y with a track bitmap: the track is that bitmap centred in the bounds.
      {"y", kAlongY, Strip(&mPixels, 20, 10, 1, false), true, IRECT(0, 0, 20, 120),
       IRECT(7, 10, 13, 110), IRECT(7, 100, 27, 110), IRECT(7, 10, 27, 20)},
      // Two frames side by side: the travel is the whole strip's, so the handle stops short.
      {"strip", kAlongX, Strip(&mPixels, 20, 20, 2, true), false, IRECT(0, 0, 100, 20),
       IRECT(0, 0, 100, 20), IRECT(0, 0, 10, 20), IRECT(80, 0, 90, 20)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const IBitmapHandle noTrack;
    auto* slider = Add(new IBSliderControl(c.bounds.L, c.bounds.T,
                                           c.dir == kAlongX ? c.bounds.W() : c.bounds.H(), c.handle,
                                           c.withTrack ? track : noTrack, -1, c.dir, 1.0));
    EXPECT_EQ(slider->mBounds, c.bounds);
    EXPECT_EQ(slider->mTrackRect, c.track);
    EXPECT_EQ(slider->GetHandleBounds(0.0), c.at0);
    EXPECT_EQ(slider->GetHandleBounds(1.0), c.at1);
    slider->StoreValue(1.0, 0);
    const auto blits = Blits(slider);
    ASSERT_EQ(blits.size(), c.withTrack ? 2u : 1u);
    if (c.withTrack)
    {
      EXPECT_EQ(blits[0], "blit 6x100 7 10 13 110 0 0");
    }
    // The handle is its first frame.
    EXPECT_EQ(blits.back(), "blit " + std::to_string(c.handle.mW) + "x" +
                                std::to_string(c.handle.mH) + " " + Rect(c.at1) + " 0 0");
    mGraphics.RemoveControl(slider);
  }
}

TEST_F(BitmapControlsTest, EmptyStripsDrawNothingAndDivideNothing)
{
  const IBitmapHandle empty = Strip(nullptr, 0, 0, 0, false);
  IControl* controls[] = {
      Add(new IBButtonControl(5, 5, empty, nullptr)),
      Add(new IBSwitchControl(5, 5, empty, -1)),
      Add(new IBKnobControl(IRECT(0, 0, 30, 30), empty, -1)),
      Add(new IBKnobRotaterControl(5, 5, empty, -1)),
      Add(new IBSliderControl(5, 5, 100, empty, empty, -1, kAlongY, 1.0)),
      Add(new IBTextControl(IRECT(0, 0, 50, 10), empty, kTextDefault, "abc", 5, 10, 0, false, false,
                            kSourceOver)),
  };
  for (IControl* c : controls)
  {
    c->StoreValue(1.0, 0);
    mGraphics.mLog.clear();
    c->DrawSelf(mGraphics);
    // (The rotater hands the empty handle on; turning it draws nothing.)
    EXPECT_TRUE(mGraphics.LogOf("blit").empty());
  }
}

TEST_F(BitmapControlsTest, TextIsDrawnWithOneGlyphFramePerCharacter)
{
  // 96 glyphs of 10 x 10 stacked: 'A' (65) is frame 34, 330 units down.
  TestBitmap glyphPixels{10, 960, 1.f, 1.f};
  auto* text = Add(new IBTextControl(IRECT(0, 0, 100, 10), Strip(&glyphPixels, 10, 960, 96, false),
                                     kTextDefault.WithAlign(kAlignNear), "AB", 10, 10, 2, false,
                                     false, kPlus));
  EXPECT_EQ(text->mBlendSpec, IBlendSpec(kPlus, 1.f));
  EXPECT_EQ(Blits(text), (std::vector<std::string>{"blit 10x960 0 0 10 10 0 330",
                                                   "blit 10x960 12 0 22 10 0 340"}));
}

}  // namespace
