// The ring knob: hover zones, drags of centre and ring, double clicks, the label band, and its
// face drawn through the real backend from the pixel cache.
#include <cstring>

#include "EditorTest.h"
#include "platform/skia/SkiaTestGraphics.h"

using namespace editortest;

namespace
{
class RingKnob : public EditorTest
{
protected:
  // The SYMMETRY panel's "Attack": centre attack time, ring attack curve; its shader rectangle
  // is (89, 313, 144, 388) and its label band starts below y = 372.25 (the "Decay" knob covers
  // it from y = 379).
  IRingCenterControl* knob = Of<IRingCenterControl>(kParamSymmetryAttackTime);
  static constexpr float kCx = 116.5f, kCy = 350.f;  // the centre zone
  static constexpr float kRingX = 91.f;              // the ring zone, at the centre's height
};
}  // namespace

TEST_F(RingKnob, DragsTheValueOfTheHoveredZoneWithBalancedGestures)
{
  struct Case
  {
    float x;
    int param;
    double k;  // change per knob height dragged up
  } cases[] = {{kCx, kParamSymmetryAttackTime, 0.4}, {kRingX, kParamSymmetryAttackCurve, 0.3}};
  for (const Case& c : cases)
  {
    SetParam(c.param, 0.5);
    plug.mGestures.clear();
    g.mLog.clear();
    Hover(c.x, kCy);
    EXPECT_STREQ(plug.mVersionText->mText.Get(), GetParamDisplayName(c.param));
    Press(c.x, kCy);
    // The cursor is hidden and held: every step is a movement from the press point.
    DragBy(c.x, kCy, 0.f, -7.5f);
    DragBy(c.x, kCy, 0.f, -7.5f);
    EXPECT_NEAR(plug.Normalized(c.param), 0.5 + c.k * 15.0 / 75.0, 1e-6) << c.param;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.3f", 0.5 + c.k * 15.0 / 75.0);
    EXPECT_STREQ(plug.mValueCaption->mText.Get(), shown);
    // Far beyond the top it stops at 1.
    DragBy(c.x, kCy, 0.f, -1000.f);
    EXPECT_EQ(plug.Normalized(c.param), 1.0);
    Release(c.x, kCy);
    EXPECT_EQ(g.LogOf("cursor"), (std::vector<std::string>{"cursor hide", "cursor show"}));
    EXPECT_TRUE(Balanced(plug.mGestures));
  }
  // The centre never moved while the ring was dragged.
  EXPECT_EQ(plug.Normalized(kParamSymmetryAttackTime), 1.0);
}

TEST_F(RingKnob, DoubleClickSetsTheMiddleNotTheDefault)
{
  const iplug::IParam* attack = plug.GetParam(kParamSymmetryAttackTime);
  ASSERT_NE(attack->ToNormalized(attack->Default()), 0.5);
  SetParam(kParamSymmetryAttackTime, 0.9);
  SetParam(kParamSymmetryAttackCurve, 0.9);
  Hover(kCx, kCy);
  DoubleClick(kCx, kCy);
  EXPECT_EQ(plug.Normalized(kParamSymmetryAttackTime), 0.5);
  EXPECT_EQ(plug.Normalized(kParamSymmetryAttackCurve), 0.9);
}

TEST_F(RingKnob, LabelBandDoesNothing)
{
  const double before = plug.Normalized(kParamSymmetryAttackTime);
  Hover(kCx, kCy);
  Hover(kCx, 375.f);
  EXPECT_EQ(knob->mHoverZone, 0);
  EXPECT_TRUE(plug.mVersionText->mIsHidden);
  plug.mGestures.clear();
  g.mLog.clear();
  Press(kCx, 375.f);
  DragBy(kCx, 375.f, 0.f, -30.f);
  Release(kCx, 375.f);
  EXPECT_EQ(plug.Normalized(kParamSymmetryAttackTime), before);
  EXPECT_TRUE(g.LogOf("cursor").empty()) << g.LogOf("cursor")[0];
}

TEST_F(RingKnob, SingleValueKnobTreatsItsRingAsTheCentre)
{
  // "Fine" (1) in the pitch row: shader rectangle (90.5, 113, 147, 188).
  auto* fine = Of<IRingCenterControl>(1);
  EXPECT_TRUE(fine->mSingleValue);
  Hover(92.f, 140.f);
  EXPECT_EQ(fine->mHoverZone, 1);
  EXPECT_STREQ(plug.mVersionText->mText.Get(), GetParamDisplayName(kParamPitchFine));
  fine->DrawSelf(g);
  EXPECT_EQ(fine->mUniforms.uMouse[1], -1.f);
}

TEST_F(RingKnob, MovingWithinAZoneDoesNotRedraw)
{
  Hover(kCx, kCy);
  Frame();
  Hover(kCx + 2.f, kCy + 1.f);
  EXPECT_FALSE(knob->NeedsRedraw());
  Hover(kRingX, kCy);
  EXPECT_TRUE(knob->NeedsRedraw());
  Hover(300.f, 100.f);  // away
  EXPECT_EQ(knob->mHoverZone, 0);
}

TEST_F(RingKnob, WithoutItsProgramOnlyTheLabelIsDrawnAndInputStillWorks)
{
  IRingCenterControl* bare =
      new IRingCenterControl(IRECT(400, 400, 475, 475), "Bare", kParamVibratoAmount, -1, &plug,
                             plug.mLabelStyle, kColorWhite, kColorBlack);
  bare->mEffect = nullptr;  // as a failed compilation leaves it
  g.AddControl(bare);
  EXPECT_EQ(bare->mEffect, nullptr);
  g.mLog.clear();
  bare->DrawSelf(g);
  ASSERT_EQ(g.mLog.size(), 1u) << g.mLog[0];
  EXPECT_EQ(g.mLog[0].rfind("text 'Bare'", 0), 0u) << g.mLog[0];
  SetParam(kParamVibratoAmount, 0.5);
  Hover(437.5f, 430.f);
  Press(437.5f, 430.f);
  DragBy(437.5f, 430.f, 0.f, -75.f);
  Release(437.5f, 430.f);
  EXPECT_NEAR(plug.Normalized(kParamVibratoAmount), 0.9, 1e-6);
}

// The knob's face through the real backend: each device pixel is the program's value at its
// centre, at backing 1 and 2, and a second draw of the same state evaluates nothing.
TEST(RingKnobFrames, FaceIsTheProgramAtEveryPixelAndIsCached)
{
  for (float scale : {1.f, 2.f})
  {
    ScriptedClock clock;
    EditorPlug plug;
    skiatest::SkiaTestGraphics g{plug, 200, 200};
    g.Ready(scale);
    auto* knob =
        new IRingCenterControl(IRECT(10.3f, 20, 85.3f, 95), "", 52, 53, &plug, kTextDefault,
                               IColor(255, 243, 66, 19), IColor(255, 121, 33, 9));
    g.AddControl(knob);
    plug.GetParam(kParamSymmetryAttackTime)->SetNormalized(0.3);
    plug.GetParam(kParamSymmetryAttackCurve)->SetNormalized(0.8);
    g.Clear();
    knob->DrawSelf(g);
    const long evaluated = knob->ShadedPixelCount();
    EXPECT_GT(evaluated, 0);

    const RingProgram program(knob->mUniforms);
    const IRECT s = knob->GetShaderRect();
    int checked = 0;
    for (int py = static_cast<int>(s.T * scale); py < static_cast<int>(s.B * scale); py += 3)
      for (int px = static_cast<int>(s.L * scale) + 1; px < static_cast<int>(s.R * scale); px += 3)
      {
        const RingPixel p = program.Shade((px + 0.5f) / scale - s.L, (py + 0.5f) / scale - s.T);
        if (p.a < 0.5f)
          continue;
        const IColor want(
            static_cast<int>(p.a * 255 + 0.5f), static_cast<int>(p.r / p.a * 255 + 0.5f),
            static_cast<int>(p.g / p.a * 255 + 0.5f), static_cast<int>(p.b / p.a * 255 + 0.5f));
        ASSERT_TRUE(skiatest::Near(g.At(px, py), want, 3)) << px << "," << py << " at " << scale;
        ++checked;
      }
    EXPECT_GT(checked, 100);

    const IColor sample =
        g.At(static_cast<int>((s.L + 27) * scale), static_cast<int>((s.T + 27) * scale));
    g.Clear();
    knob->DrawSelf(g);
    EXPECT_EQ(knob->ShadedPixelCount(), evaluated);
    EXPECT_EQ(g.At(static_cast<int>((s.L + 27) * scale), static_cast<int>((s.T + 27) * scale)),
              sample);
    // Another value is another state.
    plug.GetParam(kParamSymmetryAttackTime)->SetNormalized(0.6);
    knob->StoreValue(0.6, 0);
    knob->DrawSelf(g);
    EXPECT_GT(knob->ShadedPixelCount(), evaluated);
  }
}
