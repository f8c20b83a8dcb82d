// Envelope stages, curves, release and level following; the LFO's reach.
#include "SynthTestUtil.h"

namespace
{
// The first sample time at which the envelope has left `stage` (ignoring the release flag),
// evaluating every `step` samples; -1 if it never does within `limit`.
int64_t StageEnd(EnvelopeBank& bank, EnvelopeState& s, int stage, int64_t step, int64_t limit)
{
  // Each call scans from time 0, even when `s` has already moved on, so the decay scan evaluates
  // the attack's times again. The result is a multiple of `step` and can lie up to step - 1
  // samples after the true change.
  for (int64_t t = 0; t <= limit; t += step)
  {
    EvaluateEnvelope(bank, s, t);
    // A released sustain still reads as kStageSustain under this mask, so a release can be timed
    // until the envelope goes idle.
    if ((s.mStage & 3) != stage)
      return t;
  }
  return -1;
}

// Attack and decay are knob positions, not seconds; lengthIndex is the power of two that stretches
// both.
struct StageCase
{
  double attack, decay;
  int lengthIndex;
  double sampleRate;
  int64_t step;
};

class AmpEnvelopeStages : public testing::TestWithParam<StageCase>
{
};

TEST_P(AmpEnvelopeStages, LastTenTimesTheSquaredTimeTimesTheMultiplier)
{
  const StageCase c = GetParam();
  auto e = MakeEngine(c.sampleRate);
  SynthEngine::SetParam(e.get(), kParamAmpAttackTime, c.attack);
  SynthEngine::SetParam(e.get(), kParamAmpDecayTime, c.decay);
  SynthEngine::SetParam(e.get(), kParamEnvelopeLength, c.lengthIndex);
  EnvelopeBank& bank = e->mEnvelopes;
  EnvelopeState& amp = GetEnvelope(bank, 0, kGroupAmp);
  StartEnvelope(amp, 0, 1.f);
  // Index 2 gives 4: with attack 0.1 and decay 0.2 at 48 kHz the attack takes 10 x 0.01 x 48000 x
  // 4 = 19200 samples and the decay 76800, so the stages end at 19200 and 96000.
  const double multiplier = 1 << c.lengthIndex;
  const double attackSamples = 10. * c.attack * c.attack * c.sampleRate * multiplier;
  const double decaySamples = 10. * c.decay * c.decay * c.sampleRate * multiplier;
  // Two strides cover the coarse scan; the millionth allows for rounding in long stages, about 31
  // samples in 30.72 million.
  const double tolerance = 2. * c.step + attackSamples * 1e-6;
  const int64_t attackEnd =
      StageEnd(bank, amp, kStageAttack, c.step, static_cast<int64_t>(attackSamples * 2) + c.step);
  EXPECT_NEAR(static_cast<double>(attackEnd), attackSamples, tolerance);
  EXPECT_FLOAT_EQ(EvaluateEnvelope(bank, amp, attackEnd), 1.f);  // the fixed AMP peak
  // The attack scan has left the envelope in its decay; were it still in the attack, this scan
  // would return 0 at once. The result counts from the note's start, hence the sum of both stages.
  const int64_t decayEnd = StageEnd(bank, amp, kStageDecay, c.step,
                                    static_cast<int64_t>((attackSamples + decaySamples) * 2));
  EXPECT_NEAR(static_cast<double>(decayEnd), attackSamples + decaySamples, tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, AmpEnvelopeStages,
    testing::Values(StageCase{0.1, 0.2, 0, 48000., 1}, StageCase{0.1, 0.2, 2, 48000., 4},
                    StageCase{0.3, 0.05, 1, 44100., 1},
                    // Ten-second stages at 192 kHz and 16x: 30.7 million samples each.
                    StageCase{1., 1., 4, 192000., 1}));

TEST(AmpEnvelope, ZeroTimesSkipStagesAndTheDefaultReleaseTakesItsTime)
{
  auto e = MakeEngine(48000.);
  EnvelopeBank& bank = e->mEnvelopes;
  EnvelopeState& amp = GetEnvelope(bank, 0, kGroupAmp);
  SynthEngine::SetParam(e.get(), kParamAmpDecayTime, 0.);  // no decay either
  SynthEngine::SetParam(e.get(), kParamAmpSustainLevel, 0.6);
  StartEnvelope(amp, 0, 1.f);
  // StartEnvelope itself passes over stages of no length: the stage is right before any
  // evaluation.
  EXPECT_EQ(amp.mStage, kStageSustain);
  EXPECT_FLOAT_EQ(EvaluateEnvelope(bank, amp, 0), 0.6f);

  // Default release: time 0.25 -> 10 x 0.0625 s.
  ReleaseEnvelope(amp);
  // Only time 0 has been evaluated, so the release runs from there and the time found is its
  // length: 0.625 x 48000 = 30000 samples.
  const int64_t releaseEnd = StageEnd(bank, amp, kStageSustain, 1, 48000 * 2);
  EXPECT_NEAR(static_cast<double>(releaseEnd), 0.625 * 48000., 2.);
  EXPECT_EQ(amp.mStage, kStageIdle);

  // Release time 0: at the idle level one sample later, idle from the following evaluation.
  SynthEngine::SetParam(e.get(), kParamAmpReleaseTime, 0.);
  StartEnvelope(amp, 100000, 1.f);
  ReleaseEnvelope(amp);
  EXPECT_FLOAT_EQ(EvaluateEnvelope(bank, amp, 100001), 0.f);
  EvaluateEnvelope(bank, amp, 100002);
  EXPECT_EQ(amp.mStage, kStageIdle);
}

TEST(AmpEnvelope, CurvesBendTheAttackAroundTheStraightLine)
{
  auto e = MakeEngine(48000.);
  EnvelopeBank& bank = e->mEnvelopes;
  SynthEngine::SetParam(e.get(), kParamAmpAttackTime, 0.1);  // 4800 samples
  struct Case
  {
    double curve;
    float low, high;  // bounds of the value half-way
  };
  // Sample 2400 is half of the attack. Curve 0.5 is the straight line, 0 rises early and lies
  // above it, 1 rises late and lies below.
  for (const Case& c : {Case{0.5, 0.499f, 0.501f}, Case{0., 0.7f, 1.f}, Case{1., 0.f, 0.3f}})
  {
    SynthEngine::SetParam(e.get(), kParamAmpAttackCurve, c.curve);
    EnvelopeState& amp = GetEnvelope(bank, 0, kGroupAmp);
    StartEnvelope(amp, 0, 1.f);
    const float half = EvaluateEnvelope(bank, amp, 2400);
    EXPECT_GE(half, c.low) << c.curve;
    EXPECT_LE(half, c.high) << c.curve;
  }
}

TEST(GroupEnvelope, ReleaseFadesFromTheRunningAttackToIdle)
{
  auto e = MakeEngine(48000.);
  EnvelopeBank& bank = e->mEnvelopes;
  // SHAPING: 0.1 s attack, 0.1 s release, straight curves.
  for (auto [index, value] : {std::pair{kParamShapingIdleLevel, 0.2},
                              {kParamShapingPeakLevel, 1.},
                              {kParamShapingSustainLevel, 0.5},
                              {kParamShapingAttackTime, 0.1},
                              {kParamShapingReleaseTime, 0.1},
                              {kParamShapingAttackCurve, 0.5},
                              {kParamShapingReleaseCurve, 0.5}})
    SynthEngine::SetParam(e.get(), index, value);
  EnvelopeState& sha = GetEnvelope(bank, 1, kGroupShaping);
  StartEnvelope(sha, 0, 1.f);
  // ReleaseEnvelope is given no time, so this evaluation also sets where the release begins:
  // sample 1200, at level 0.4.
  const float atRelease = EvaluateEnvelope(bank, sha, 1200);  // a quarter into the attack
  EXPECT_NEAR(atRelease, 0.2f + 0.25f * 0.8f, 0.01f);
  ReleaseEnvelope(sha);
  // Half-way through the straight release the level lies half-way between the attack (still
  // rising underneath, now at 3/4) and idle.
  const float half = EvaluateEnvelope(bank, sha, 1200 + 2400);
  // At sample 3600 the attack stands at 0.8, and half of the way from there to 0.2 is 0.5. A fade
  // from the level frozen at the release, 0.4, would give 0.3.
  EXPECT_NEAR(half, 0.2f + 0.5f * (0.2f + 0.75f * 0.8f - 0.2f), 0.01f);
  EXPECT_FLOAT_EQ(EvaluateEnvelope(bank, sha, 1200 + 4801), 0.2f);
  EXPECT_EQ(sha.mStage, kStageIdle);
}

TEST(GroupEnvelope, LevelsFollowTheKnobsAndVelocityScalesThePeak)
{
  auto e = MakeEngine(48000.);
  EnvelopeBank& bank = e->mEnvelopes;
  for (auto [index, value] : {std::pair{kParamVelocityPeak, 1.},
                              {kParamShapingAttackTime, 0.1},
                              {kParamShapingPeakLevel, 1.},
                              {kParamShapingSustainLevel, 0.4},
                              {kParamShapingIdleLevel, 0.}})
    SynthEngine::SetParam(e.get(), index, value);
  EnvelopeState& soft = GetEnvelope(bank, 0, kGroupShaping);
  EnvelopeState& loud = GetEnvelope(bank, 1, kGroupShaping);
  StartEnvelope(soft, 0, 0.f);  // peak factor of velocity 0
  StartEnvelope(loud, 0, 1.f);
  // Sample 4801 is just past the attack. A factor of 0 lowers the peak from 1 to the sustain level
  // 0.4, not to silence.
  EXPECT_NEAR(EvaluateEnvelope(bank, soft, 4801), 0.4f, 1e-6f);  // only the sustain level
  EXPECT_NEAR(EvaluateEnvelope(bank, loud, 4801), 1.f, 1e-6f);
  // Ten seconds in, both envelopes are settled. The same sample is evaluated again after the knob
  // moves, so the new level has to come from the current setting, not from one stored at the
  // start.
  EvaluateEnvelope(bank, soft, 10 * 48000);
  EvaluateEnvelope(bank, loud, 10 * 48000);
  SynthEngine::SetParam(e.get(), kParamShapingSustainLevel, 0.7);
  EXPECT_FLOAT_EQ(EvaluateEnvelope(bank, soft, 10 * 48000), 0.7f);
  EXPECT_FLOAT_EQ(EvaluateEnvelope(bank, loud, 10 * 48000), 0.7f);
}

TEST(GroupLfo, AddsToTheEnvelopeWithinZeroToOneAndIgnoresTheLengthMultiplier)
{
  auto e = MakeEngine(48000.);
  EnvelopeBank& bank = e->mEnvelopes;
  SynthEngine::SetParam(e.get(), kParamEnvelopeLength, 4.);       // 16x: envelopes only
  SynthEngine::SetParam(e.get(), kParamSaturationLfoAmount, 1.);  // stereo, amount 0.5
  SynthEngine::SetParam(e.get(), kParamSaturationLfoRate, 0.);    // 0.03 Hz
  // Voice 2 is never started, so its envelope stays at the idle level and only the LFO moves the
  // result.
  SynthEngine::SetParam(e.get(), kParamSaturationIdleLevel, 0.5);
  const int64_t quarterCycle = static_cast<int64_t>(48000. / 0.03 / 4.);
  // Phase 0: triangle +1: left 0.5 - 0.5, right 0.5 + 0.5; a quarter cycle later it crosses 0.
  EXPECT_NEAR(EvaluateGroupLevel(bank, 2, kGroupSaturation, 0, 0), 0., 1e-9);
  EXPECT_NEAR(EvaluateGroupLevel(bank, 2, kGroupSaturation, 1, 0), 1., 1e-9);
  // If the 16x multiplier stretched the LFO, only 1/64 of its cycle would have passed here and the
  // left side would be near 0.03.
  EXPECT_NEAR(EvaluateGroupLevel(bank, 2, kGroupSaturation, 0, quarterCycle), 0.5, 1e-3);
  SynthEngine::SetParam(e.get(), kParamSaturationIdleLevel, 0.9);
  // Half a cycle in, the triangle is at -1 and the sides swap: right 0.9 - 0.5 = 0.4, left 1.4
  // before the clamp.
  EXPECT_NEAR(EvaluateGroupLevel(bank, 2, kGroupSaturation, 1, 2 * quarterCycle), 0.4, 1e-6);
  EXPECT_DOUBLE_EQ(EvaluateGroupLevel(bank, 2, kGroupSaturation, 0, 2 * quarterCycle),
                   1.);  // clamped
}
}  // namespace
