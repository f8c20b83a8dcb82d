// Meter packets and the waveform preview.
#include "SynthMeters.h"
#include "SynthOscillator.h"
#include "SynthTestUtil.h"

namespace
{
StereoBuffer Preview(SynthEngine* e, int points = kScopePoints)
{
  // The fill value 9 lies far above the levels expected here, so a point left unwritten shows up
  // in the peak.
  StereoBuffer p{std::vector<double>(points, 9.), std::vector<double>(points, 9.)};
  SynthEngine::RenderWavePreview(e, p.left.data(), p.right.data(), points);
  return p;
}

int RisingZeroCrossings(const std::vector<double>& x)
{
  int n = 0;
  // Zero belongs to the upper side, so a point exactly on it is not counted twice, and a curve
  // that starts at 0 and rises adds nothing.
  for (size_t i = 1; i < x.size(); ++i)
    n += x[i - 1] < 0. && x[i] >= 0.;
  return n;
}

TEST(SynthWavePreview, SilentBeforeTheFirstResetAndWhileVoicesIdle)
{
  auto e = MakeEngine(0.);
  StereoBuffer p = Preview(e.get());
  EXPECT_EQ(Peak(p.left), 0.);
  EXPECT_EQ(Peak(p.right), 0.);
  SynthEngine::ApplySampleRate(e.get(), 48000.);
  p = Preview(e.get());
  EXPECT_EQ(Peak(p.left), 0.);  // AMP idle level 0
}

TEST(SynthWavePreview, CoversOneFmPeriodAtTheAmpLevel)
{
  auto e = MakeEngine();
  SynthEngine::SetParam(e.get(), kParamAmpIdleLevel, 0.8);  // the height without a note
  StereoBuffer p = Preview(e.get());
  EXPECT_EQ(RisingZeroCrossings(p.left), 1);
  EXPECT_NEAR(Peak(p.left), 0.8, 0.01);
  // The knobs count from zero, so 2 and 1 stand for 3 and 2. The period in carrier cycles is the
  // divider without the common factor, here 2.
  SynthEngine::SetParam(e.get(), kParamFmMultiplier, 2.);  // 3:2: two carrier cycles per period
  SynthEngine::SetParam(e.get(), kParamFmDivider, 1.);
  p = Preview(e.get());
  EXPECT_EQ(RisingZeroCrossings(p.left), 2);
  EXPECT_EQ(RisingZeroCrossings(p.right), 2);
}

TEST(SynthWavePreview, SymmetryLevelIsTheRiseFraction)
{
  auto e = MakeEngine();
  SynthEngine::SetParam(e.get(), kParamAmpIdleLevel, 1.);
  for (auto [idle, rising] : {std::pair{0., false}, {1., true}})
  {
    SynthEngine::SetParam(e.get(), kParamSymmetryIdleLevel, idle);
    const StereoBuffer p = Preview(e.get());
    int up = 0, down = 0;
    for (size_t i = 1; i < p.left.size(); ++i)
    {
      // Equal neighbours count neither way, so a flat stretch is no step in the wrong direction;
      // the lower bound below makes sure the curve really moves.
      up += p.left[i] > p.left[i - 1];
      down += p.left[i] < p.left[i - 1];
    }
    EXPECT_LE(rising ? down : up, 1) << "symmetry " << idle;  // the cycle may wrap once
    EXPECT_GT(rising ? up : down, 400);
  }
}

TEST(SynthWavePreview, FollowsEverySettingThatShapesIt)
{
  const std::pair<int, double> changes[] = {
      {kParamSymmetryWaveform, 1.},  {kParamSaturationIdleLevel, 0.9},
      {kParamShapingIdleLevel, 0.1}, {kParamShapingFlip, 1.},
      {kParamFmIdleLevel, 0.9},      {kParamFmMultiplier, 4.},
      {kParamSymmetryIdleLevel, 0.3}};
  auto e = MakeEngine();
  SynthEngine::SetParam(e.get(), kParamAmpIdleLevel, 1.);
  // The result is dropped: the engine has to have drawn once before the first change, so that this
  // change too is tested against an earlier drawing.
  Preview(e.get());
  // One engine takes the changes one after another with a preview after each; a fresh one gets the
  // same changes up to this one and draws once. If a preview kept anything a change should have
  // renewed, the two would differ.
  for (auto [index, value] : changes)
  {
    SynthEngine::SetParam(e.get(), index, value);
    auto fresh = MakeEngine();
    SynthEngine::SetParam(fresh.get(), kParamAmpIdleLevel, 1.);
    for (auto [i, v] : changes)
    {
      SynthEngine::SetParam(fresh.get(), i, v);
      if (i == index)
        break;
    }
    const StereoBuffer a = Preview(e.get()), b = Preview(fresh.get());
    EXPECT_EQ(a.left, b.left) << "after parameter " << index;
    EXPECT_EQ(a.right, b.right) << "after parameter " << index;
  }
  // Any number of points, the shape the same at the shared positions.
  const StereoBuffer wide = Preview(e.get(), 1024), narrow = Preview(e.get(), 512);
  // Point i of n sits at i/n of the period, so point 2i of 1024 and point i of 512 fall on the
  // same spot.
  for (int i = 0; i < 512; ++i)
    EXPECT_EQ(wide.left[2 * i], narrow.left[i]);
}

TEST(SynthMeters, PacketCarriesTheGroupLevelsAndTheAmpEnvelope)
{
  auto e = MakeEngine();
  SynthEngine::SetParam(e.get(), kParamAmpIdleLevel, 0.7);
  SynthEngine::SetParam(e.get(), kParamFilterIdleLevel, 0.25);
  SynthEngine::SetParam(e.get(), kParamFilterLfoAmount, 1.);  // stereo, 0.5 at phase 0
  // Values 0 and 1 are the left and right level of the group asked for, value 2 the AMP envelope.
  // Nothing has been played or rendered, so the envelopes are idle and the LFO is at phase 0.
  const IMeterPacket p = MakeMeterPacket(e.get(), kGroupFilter);
  EXPECT_EQ(p.mControlTag, 8);
  EXPECT_EQ(p.mChannelCount, 5);
  EXPECT_EQ(p.mFirstChannel, 0);
  EXPECT_FLOAT_EQ(p.mValues[0], 0.f);    // 0.25 - 0.5, clamped
  EXPECT_FLOAT_EQ(p.mValues[1], 0.75f);  // 0.25 + 0.5
  EXPECT_FLOAT_EQ(p.mValues[2], 0.7f);
  EXPECT_EQ(p.mValues[3], 0.f);
  EXPECT_EQ(p.mValues[4], 0.f);
  EXPECT_EQ(MakeMeterPacket(e.get(), kGroupAmp).mValues[0], 0.7f);
}

TEST(SynthWavePreview, VectorAndScalarBuildsGiveTheSameBits)
{
  // A single path would only be compared with itself.
  if (SupportedRenderPaths().size() < 2)
    GTEST_SKIP() << "no vector path on this processor";
  struct Case
  {
    std::vector<std::pair<int, double>> params;
    int points;
  };
  // The odd counts 7 and 509 leave points over that fill no whole vector, so the handling of the
  // rest is compared too.
  const Case cases[] = {
      {{}, 512},
      {{{kParamSymmetryIdleLevel, 0.}}, 100},  // all on the descent
      {{{kParamSymmetryIdleLevel, 1.}}, 7},    // all on the rise, fewer points than a vector
      {{{kParamFmMultiplier, 15.},
        {kParamFmDivider, 6.},
        {kParamFmIdleLevel, 1.},
        {kParamSymmetryWaveform, 1.}},
       512},  // 16:7 at full depth, sine
      {{{kParamFmIdleLevel, 0.},
        {kParamSaturationIdleLevel, 0.9},
        {kParamShapingIdleLevel, 0.2},
        {kParamShapingFlip, 1.},
        {kParamSaturationFlip, 1.},
        {kParamSymmetryLfoAmount, 1.}},
       509},  // flips, stereo LFO
  };
  for (const Case& c : cases)
  {
    std::vector<StereoBuffer> previews;
    // The first path supplies the reference the others must match; a new engine for each keeps
    // state from passing between them.
    for (ERenderPath path : SupportedRenderPaths())
    {
      auto e = MakeEngine();
      SynthEngine::SetRenderPath(e.get(), path);
      // This gives the curve its height: at the default level 0 all previews would be silent and
      // equal whatever the paths computed.
      SynthEngine::SetParam(e.get(), kParamAmpIdleLevel, 1.);
      for (auto [index, value] : c.params)
        SynthEngine::SetParam(e.get(), index, value);
      previews.push_back(Preview(e.get(), c.points));
      EXPECT_EQ(previews.back().left, previews[0].left) << c.points << " " << RenderPathName(path);
      EXPECT_EQ(previews.back().right, previews[0].right)
          << c.points << " " << RenderPathName(path);
    }
  }
}
}  // namespace
