// The meters and the scope: packets checked before use, marker drags with the locks, handles
// redrawn as the pointer moves over them, and the scope's ribbons.
#include <cmath>
#include <cstring>
#include <utility>

#include "EditorTest.h"
#include "IVMeterControl2.h"
#include "IVScopeControl2.h"
#include "SynthMeters.h"

using namespace editortest;

namespace
{
using Meter = IVMeterControl2<5>;
using Scope = IVScopeControl2<2, 512>;
constexpr int kSymmetryMeterTag = kFirstMeterControlTag + kGroupSymmetry;

IMeterPacket MeterPacket(int first, float l, float r, float amp)
{
  IMeterPacket p{};
  p.mControlTag = kSymmetryMeterTag;
  p.mChannelCount = 5;
  p.mFirstChannel = first;
  p.mValues[first < 0 || first > 4 ? 0 : first] = l;
  if (first >= 0 && first + 1 < 5)
    p.mValues[first + 1] = r;
  if (first >= 0 && first + 2 < 5)
    p.mValues[first + 2] = amp;
  return p;
}

class Meters : public EditorTest
{
protected:
  // The SYMMETRY meter at (-2, 295, 94, 679): thirds split at x = 30 and 62.
  Meter* meter = dynamic_cast<Meter*>(g.ControlWithTag(kSymmetryMeterTag));
  Meter* amp = dynamic_cast<Meter*>(g.ControlWithTag(kFirstMeterControlTag + kGroupAmp));
};
}  // namespace

TEST_F(Meters, PacketsSetTheLevelsAndMalformedOnesAreIgnored)
{
  IMeterPacket p = MeterPacket(0, 0.25f, 2.f, 0.5f);
  plug.SendMessageToControl(kSymmetryMeterTag, 0, sizeof p, &p);  // no editor open: dropped
  meter->OnDelegateMessage(0, sizeof p, &p);
  EXPECT_EQ(meter->NormalizedValue(0), 0.25);
  EXPECT_EQ(meter->NormalizedValue(1), 1.0);  // clamped
  EXPECT_EQ(meter->mAmpLevel, 0.5f);

  const double peak = meter->NormalizedValue(2);
  struct Bad
  {
    int msgTag, size, first;
  } bad[] = {{1, 32, 0}, {0, 31, 0}, {0, 32, 3}, {0, 32, -1}, {0, 32, 1 << 30}};
  for (const Bad& b : bad)
  {
    IMeterPacket q = MeterPacket(0, 0.9f, 0.9f, 0.9f);
    q.mFirstChannel = b.first;
    meter->OnDelegateMessage(b.msgTag, b.size, &q);
    EXPECT_EQ(meter->NormalizedValue(0), 0.25) << b.size << " " << b.first;
    EXPECT_EQ(meter->NormalizedValue(2), peak);
  }
  meter->OnDelegateMessage(0, 32, nullptr);

  // Levels that are not numbers count as 0; the level lines then vanish (alpha 0).
  IMeterPacket nan = MeterPacket(0, NAN, INFINITY, NAN);
  meter->OnDelegateMessage(0, sizeof nan, &nan);
  EXPECT_EQ(meter->NormalizedValue(0), 0.0);
  EXPECT_EQ(meter->NormalizedValue(1), 0.0);
  EXPECT_EQ(meter->mAmpLevel, 0.f);
  g.mLog.clear();
  meter->DrawSelf(g);
  EXPECT_EQ(g.LogOf("rect 0,0,255,127").size(), 1u);
  EXPECT_EQ(g.LogOf("rect 0,255,0,128").size(), 1u);
}

TEST_F(Meters, DraggingSustainMovesTheLockedMarkersEachClampedOnItsOwn)
{
  SetParam(kParamSymmetryPeakLevel, 0.95);  // peak near the top
  SetParam(kParamSymmetrySustainLevel, 0.5);
  SetParam(kParamSymmetryIdleLevel, 0.2);
  struct Case
  {
    bool peakLocked, idleLocked;
    double peak, idle;
  } cases[] = {{true, true, 1.0, 0.3}, {false, true, 0.95, 0.3}, {false, false, 0.95, 0.2}};
  for (const Case& c : cases)
  {
    SetParam(kParamSymmetryPeakLevel, 0.95);
    SetParam(kParamSymmetrySustainLevel, 0.5);
    SetParam(kParamSymmetryIdleLevel, 0.2);
    plug.mPeakMarkerLocked = c.peakLocked;
    plug.mIdleMarkerLocked = c.idleLocked;
    plug.mGestures.clear();
    Hover(46.f, 400.f);
    EXPECT_EQ(meter->mSelected, 2);
    Press(46.f, 400.f);
    DragBy(46.f, 400.f - 38.4f, 0.f, -38.4f);  // a tenth of the meter's height
    Release(46.f, 400.f - 38.4f);
    EXPECT_NEAR(plug.Normalized(kParamSymmetrySustainLevel), 0.6, 1e-6);
    EXPECT_NEAR(plug.Normalized(kParamSymmetryPeakLevel), c.peak, 1e-6);
    EXPECT_NEAR(plug.Normalized(kParamSymmetryIdleLevel), c.idle, 1e-6);
    EXPECT_TRUE(Balanced(plug.mGestures));
  }
  // A drag beyond the meter stops at its edge: from 0.6 up by at most the travel to the top.
  SetParam(kParamSymmetrySustainLevel, 0.1);
  Hover(46.f, 650.f);
  Press(46.f, 650.f);
  DragBy(46.f, -500.f, 0.f, -1150.f);
  Release(46.f, -500.f);
  EXPECT_NEAR(plug.Normalized(kParamSymmetrySustainLevel),
              std::min(1.0, 0.1 + (650.0 - 295.0) / 384.0), 1e-6);
}

// With no packets flowing nothing else redraws the meter: the pointer's arrival, a move to
// another marker and its leaving each draw the handles once; a move within a marker draws none.
TEST_F(Meters, HoverAndExitRedrawTheHandlesWhenTheSelectedMarkerChanges)
{
  using Handles = std::pair<size_t, size_t>;
  // The handles the next frame draws: those in the selected colour, and all of them.
  const auto nextFrame = [&]
  {
    g.mLog.clear();
    Frame();
    return Handles(g.LogOf("circle 255,121,33,9").size(), g.LogOf("circle").size());
  };
  Frame();
  Hover(46.f, 400.f);  // over sustain
  EXPECT_EQ(nextFrame(), Handles(1, 3));
  Hover(47.f, 420.f);
  EXPECT_EQ(nextFrame(), Handles(0, 0));
  Hover(10.f, 400.f);  // over peak
  EXPECT_EQ(nextFrame(), Handles(1, 3));
  Hover(618.f, 50.f);  // away from every meter
  EXPECT_EQ(nextFrame(), Handles(0, 3));
  Hover(620.f, 52.f);
  EXPECT_EQ(nextFrame(), Handles(0, 0));
}

TEST_F(Meters, DoubleClickingPeakFollowsTheLock)
{
  for (bool locked : {true, false})
  {
    SetParam(kParamSymmetryPeakLevel, 0.9);
    SetParam(kParamSymmetrySustainLevel, 0.3);
    plug.mPeakMarkerLocked = locked;
    Hover(10.f, 400.f);
    EXPECT_EQ(meter->mSelected, 1);
    DoubleClick(10.f, 400.f);
    EXPECT_NEAR(plug.Normalized(kParamSymmetryPeakLevel), locked ? 0.3 : 0.5, 1e-6);
  }
}

TEST_F(Meters, AmpMeterHasOnlySustainWhereverThePointerIs)
{
  ASSERT_NE(amp, nullptr);
  const double peak = plug.Normalized(kParamAmpPeakLevel);
  const double idle = plug.Normalized(kParamAmpIdleLevel);
  SetParam(kParamAmpSustainLevel, 0.5);
  const float x = amp->mBounds.L + 5.f;  // the left third, which is peak elsewhere
  Hover(x, 400.f);
  EXPECT_EQ(amp->mSelected, 2);
  Press(x, 400.f);
  DragBy(x, 361.6f, 0.f, -38.4f);
  Release(x, 361.6f);
  EXPECT_NEAR(plug.Normalized(kParamAmpSustainLevel), 0.6, 1e-6);
  EXPECT_EQ(plug.Normalized(kParamAmpPeakLevel), peak);
  EXPECT_EQ(plug.Normalized(kParamAmpIdleLevel), idle);
  g.mLog.clear();
  amp->DrawSelf(g);
  EXPECT_EQ(g.LogOf("circle").size(), 1u);
}

TEST_F(EditorTest, ScopeTakesWholeFramesAndDrawsAtMostTwoFiniteRibbons)
{
  auto* scope = dynamic_cast<Scope*>(g.ControlWithTag(kScopeControlTag));
  ASSERT_NE(scope, nullptr);
  IScopePacket frame{};
  frame.mControlTag = kScopeControlTag;
  frame.mChannelCount = 7;  // more than the frame holds
  for (int i = 0; i < kScopePoints; ++i)
  {
    frame.mSamples[0][i] = 3.f * std::sin(2.f * 3.14159265f * i / kScopePoints);  // clipped
    frame.mSamples[1][i] = i == 100 ? NAN : 0.f;
  }
  scope->OnDelegateMessage(0, sizeof frame - 1, &frame);  // short: not taken
  EXPECT_EQ(scope->mFrame.mControlTag, -1);
  scope->OnDelegateMessage(0, sizeof frame, &frame);
  EXPECT_EQ(scope->mFrame.mChannelCount, 7);

  g.mLog.clear();
  scope->DrawSelf(g);
  EXPECT_EQ(g.LogOf("path fill").size(), 2u);
  const IRECT& w = scope->mWidgetRect;
  const float a = 0.95f * w.H() / 2.f;
  int vertices = 0;
  for (const std::string& e : g.LogOf("path"))
  {
    float x, y;
    if (std::sscanf(e.c_str(), "path %*s %f %f", &x, &y) != 2)
      continue;
    ++vertices;
    ASSERT_TRUE(std::isfinite(x) && std::isfinite(y)) << e;
    EXPECT_GE(y, w.MH() - a - 4.f - 1e-3f) << e;
    EXPECT_LE(y, w.MH() + a + 4.f + 1e-3f) << e;
  }
  // The flat channel needs only its ends, the sine far fewer than its 513 points per edge.
  EXPECT_LT(vertices, 2 * 513);
  EXPECT_EQ(g.LogOf("path fill")[1], "path fill 255,255,0,128 b1");
}

// The engine's packets reach the open editor's meters and scope through the idle tick while a
// note plays, and the scope falls flat once the sound has stopped.
TEST_F(EditorTest, MetersAndScopeFollowTheEngineWhileANotePlays)
{
  plug.mEditorGraphics = &g;  // as the delegate holds an open editor (given back below)
  ASSERT_EQ(plug.DoInitialize(), 0);
  double left[512] = {}, right[512] = {};
  double* outputs[2] = {left, right};
  auto* meter = dynamic_cast<Meter*>(g.ControlWithTag(kFirstMeterControlTag + kGroupAmp));
  auto* scope = dynamic_cast<Scope*>(g.ControlWithTag(kScopeControlTag));
  auto scopeSum = [&]
  {
    float sum = 0.f;
    for (int c = 0; c < 2; ++c)
      for (float s : scope->mFrame.mSamples[c])
        sum += std::fabs(s);
    return sum;
  };

  plug.ReceiveMidiMsg({0, 0x90, 60, 100});
  for (int b = 0; b < 8; ++b)
    plug.RenderBlock(nullptr, outputs, 512);
  plug.OnPeriodicIdle();
  EXPECT_GT(meter->mAmpLevel, 0.f);
  EXPECT_EQ(scope->mFrame.mControlTag, kScopeControlTag);
  EXPECT_GT(scopeSum(), 0.f);

  plug.ReceiveMidiMsg({0, 0x80, 60, 0});
  for (int b = 0; b < 2000; ++b)
  {
    plug.RenderBlock(nullptr, outputs, 512);
    if (b % 16 == 0)
      plug.OnPeriodicIdle();
  }
  plug.OnPeriodicIdle();
  EXPECT_EQ(meter->mAmpLevel, 0.f);
  EXPECT_LT(scopeSum(), 1e-3f);
  plug.mEditorGraphics = nullptr;
}
