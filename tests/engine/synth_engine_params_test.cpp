// The parameter setter, the sample-rate reset and the MIDI intake.
#include <cmath>
#include <limits>

#include "PlateReverb.h"
#include "SynthTestUtil.h"

namespace
{
TEST(SynthEngineParams, CreationAppliesEveryDefault)
{
  // Rate 0 stands for an engine that has not been given a sample rate yet.
  auto e = MakeEngine(0.);
  ASSERT_TRUE(e);
  for (int i = 0; i < kNumInstrumentParams; ++i)
  {
    // Double parameters are stored in steps of 0.001, cut off rather than rounded; the other kinds
    // are expected back exactly as their default.
    const double quantised = IsParamDoubleType(i)
                                 ? static_cast<int>(GetParamDefault(i) * 1000.) * 0.001
                                 : GetParamDefault(i);
    EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(e.get(), i), quantised) << "parameter " << i;
  }
  EXPECT_EQ(e->mVoiceCount.Load(), 4);
  EXPECT_EQ(e->mBendRange.Load(), 2);
  EXPECT_EQ(e->mSemitones.Load(), 0);
  EXPECT_DOUBLE_EQ(e->mMasterGain.Load(), 0.125);
  const FmRatio fm = e->LoadFmRatio();
  EXPECT_EQ(fm.mMultiplier, 1);
  EXPECT_EQ(fm.mDivider, 1);
  EXPECT_EQ(fm.mPeriod, 1);
  // No level or rate is left unset, and nothing divided by the missing sample rate.
  for (const EnvelopeSettings& s : e->mEnvelopes.mSettings)
  {
    // A rate computed as one over zero samples would be infinite and fail here.
    for (float x : {s.mPeak.Load(), s.mSustain.Load(), s.mIdle.Load(), s.mAttackRate.Load(),
                    s.mDecayRate.Load(), s.mReleaseRate.Load()})
      EXPECT_TRUE(std::isfinite(x));
  }
  for (const GroupLfo& lfo : e->mEnvelopes.mLfos)
    EXPECT_TRUE(std::isfinite(lfo.mRate.Load()) && lfo.mRate.Load() > 0.);
  EXPECT_FLOAT_EQ(e->mEnvelopes.mSettings[kGroupAmp].mSustain.Load(), 1.f);
  EXPECT_FLOAT_EQ(e->mEnvelopes.mSettings[kGroupAmp].mIdle.Load(), 0.f);
}

TEST(SynthEngineParams, StoresQuantisedClampedValuesAndIgnoresJunk)
{
  auto e = MakeEngine();
  struct Case
  {
    int index;
    double in;
    double stored;
  };
  // The cases cover cutting to thousandths (0.9999 becomes 0.999, not 1), clamping at both ends
  // (1.5 to 1, -2 to 0), and whole-number parameters whose ranges end elsewhere: 100 semitones
  // clamp to 48, a voice parameter of 9 to 7.
  const Case cases[] = {
      {kParamPitchFine, 0.12345, 0.123}, {kParamPitchFine, 0.9999, 0.999},
      {kParamPitchFine, 1.5, 1.0},       {kParamPitchFine, -2., 0.},
      {kParamPitchSemi, 30., 30.},       {kParamPitchSemi, 100., 48.},
      {kParamNumVoices, 9., 7.},         {kParamFmMultiplier, 15., 15.},
  };
  for (const Case& c : cases)
  {
    SynthEngine::SetParam(e.get(), c.index, c.in);
    EXPECT_NEAR(SynthEngine::GetParamValue(e.get(), c.index), c.stored, 1e-12)
        << c.index << " <- " << c.in;
  }
  // A known value goes in first, so that the two non-finite writes can be seen to change neither
  // it nor the fine tune derived from it.
  SynthEngine::SetParam(e.get(), kParamPitchFine, 0.25);
  SynthEngine::SetParam(e.get(), kParamPitchFine, std::numeric_limits<double>::quiet_NaN());
  SynthEngine::SetParam(e.get(), kParamPitchFine, std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(e.get(), kParamPitchFine), 0.25);
  EXPECT_DOUBLE_EQ(e->mFineTune.Load(), -0.5);
  // One past the last index and one before the first: both writes must be dropped, and reading
  // past the end gives 0.
  SynthEngine::SetParam(e.get(), kNumInstrumentParams, 0.5);
  SynthEngine::SetParam(e.get(), -1, 0.5);
  EXPECT_EQ(SynthEngine::GetParamValue(e.get(), kNumInstrumentParams), 0.);
}

TEST(SynthEngineParams, FmPeriodIsTheDividerOverTheCommonDivisor)
{
  auto e = MakeEngine();
  struct Case
  {
    int multiplier, divider, period;
  };
  // The period is the divider over the greatest common divisor of both numbers: 6/4 shares 2,
  // giving 4 / 2 = 2, and 12/8 shares 4, giving 8 / 4 = 2. 16/15 shares nothing but 1, so the
  // period stays 15.
  const Case cases[] = {{6, 4, 2},    {16, 16, 1}, {1, 2, 2}, {3, 2, 2},
                        {16, 15, 15}, {5, 1, 1},   {12, 8, 2}};
  for (const Case& c : cases)
  {
    // The parameters count from 0 while the ratio counts from 1, so a multiplier of 16 is set as
    // 15.
    SynthEngine::SetParam(e.get(), kParamFmMultiplier, c.multiplier - 1);
    SynthEngine::SetParam(e.get(), kParamFmDivider, c.divider - 1);
    const FmRatio fm = e->LoadFmRatio();
    EXPECT_EQ(fm.mMultiplier, c.multiplier);
    EXPECT_EQ(fm.mDivider, c.divider);
    EXPECT_EQ(fm.mPeriod, c.period) << c.multiplier << "/" << c.divider;
  }
}

TEST(SynthEngineParams, GroupSettingsFollowTheirParameters)
{
  auto e = MakeEngine(48000.);
  const EnvelopeSettings& sha = e->mEnvelopes.mSettings[kGroupShaping];
  // Times follow a square law, 10 * v * v seconds: 0.5 gives 2.5 s, or 120000 samples at 48000 Hz,
  // and the rate is the step per sample, 1 / 120000.
  SynthEngine::SetParam(e.get(), kParamShapingAttackTime, 0.5);    // 2.5 s
  SynthEngine::SetParam(e.get(), kParamShapingAttackCurve, 0.25);  // row 256
  // The same 0.25 gives 256 for the attack and 768 for the decay; the two add up to 1024, so the
  // curves must not share one mapping.
  SynthEngine::SetParam(e.get(), kParamShapingDecayCurve, 0.25);   // row 768
  // A time of zero gives a rate of 1, the whole stage in one sample, instead of a division by
  // zero.
  SynthEngine::SetParam(e.get(), kParamShapingReleaseTime, 0.);    // 0: skip
  EXPECT_FLOAT_EQ(sha.mAttackRate.Load(), 1.f / (48000.f * 2.5f));
  EXPECT_EQ(sha.mAttackCurve.Load(), 256);
  EXPECT_EQ(sha.mDecayCurve.Load(), 768);
  EXPECT_FLOAT_EQ(sha.mReleaseRate.Load(), 1.f);

  // LFO amount: mono below the middle, opposite phases above it, nothing at the middle.
  const GroupLfo& lfo = e->mEnvelopes.mLfos[kGroupShaping];
  struct Case
  {
    double v, left, right;
  };
  // The expected sizes fit 2 * (v - 0.5) squared: 0.25 lies 0.25 from the middle and gives 0.125,
  // and both ends give 0.5. Above the middle the left side takes the minus sign.
  for (const Case& c :
       {Case{0., 0.5, 0.5}, Case{0.25, 0.125, 0.125}, Case{0.5, 0., 0.}, Case{1., -0.5, 0.5}})
  {
    SynthEngine::SetParam(e.get(), kParamShapingLfoAmount, c.v);
    EXPECT_NEAR(LfoAmount(lfo, 0), c.left, 1e-9) << c.v;
    EXPECT_NEAR(LfoAmount(lfo, 1), c.right, 1e-9) << c.v;
  }
  SynthEngine::SetParam(e.get(), kParamShapingLfoRate, 1.);  // 20 Hz
  // The stored rate is in cycles per sample, so multiplying by the sample rate brings back Hz.
  EXPECT_NEAR(lfo.mRate.Load() * 48000., 20., 1e-9);
  SynthEngine::SetParam(e.get(), kParamEnvelopeLength, 4.);  // 16x
  EXPECT_EQ(e->mEnvelopes.mLengthMultiplier.Load(), 16);
}

TEST(SynthEngineParams, SampleRateResetReappliesStoredValuesWithoutDrift)
{
  auto e = MakeEngine(0.);
  SynthEngine::SetParam(e.get(), kParamAmpAttackTime, 0.123);
  SynthEngine::SetParam(e.get(), kParamFilterLfoRate, 0.777);
  // The round ends on the rate it began with. Each reset has to start from the stored parameters:
  // cutting them to thousandths again, or rescaling the previous rates, could lose a little every
  // time.
  for (double rate : {44100., 48000., 96000., 44100.})
    SynthEngine::ApplySampleRate(e.get(), rate);
  EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(e.get(), kParamAmpAttackTime), 0.123);
  EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(e.get(), kParamFilterLfoRate), 0.777);
  // Squared in single precision to match the engine's arithmetic. The attack lasts 10 * 0.123 *
  // 0.123, about 0.151 s.
  const float v2 = 0.123f * 0.123f;
  EXPECT_FLOAT_EQ(e->mEnvelopes.mSettings[kGroupAmp].mAttackRate.Load(),
                  static_cast<float>(1. / (44100. * 10. * v2)));
  // LFO rates follow a cube law from 0.03 to 20 Hz; 0.777 comes to about 9.4 Hz.
  EXPECT_NEAR(e->mEnvelopes.mLfos[kGroupFilter].mRate.Load() * 44100.,
              0.777 * 0.777 * 0.777 * 19.97 + 0.03, 1e-6);  // v in single precision

  // A rate that is no rate leaves the engine as it was.
  SynthEngine::ApplySampleRate(e.get(), 0.);
  // NaN needs its own case, because every ordering comparison with it is false and a plain test
  // for rates at or below zero would let it through.
  SynthEngine::ApplySampleRate(e.get(), std::numeric_limits<double>::quiet_NaN());
  EXPECT_FLOAT_EQ(e->mSampleRate.Load(), 44100.f);
}

TEST(SynthEngineParams, ReverbParametersReachTheReverbThroughTheirFormulas)
{
  auto e = MakeEngine();
  const double decay = 0.6, tone = 0.4, preDelay = 0.25, diffusion = 0.3;
  for (auto [index, value] : {std::pair{kParamReverbDecay, decay},
                              {kParamReverbDamping, tone},
                              {kParamReverbPreDelay, preDelay},
                              {kParamReverbDecayDiffusion, diffusion}})
    SynthEngine::SetParam(e.get(), index, value);
  // The second reverb is set directly, with the formulas written out, and serves as the reference
  // for the one inside the engine.
  auto expected = PlateReverb::Create();
  expected->SetDecay(decay);
  // One tone parameter drives two settings: 0.4 gives a damping of 0.58 and a bandwidth of 0.328.
  expected->SetDamping(0.7 * tone + 0.3);
  expected->SetBandwidth(tone * tone * 0.8 + 0.2);
  expected->SetPreDelay(preDelay);
  // Diffusion fans out to three settings: 0.3 gives 0.3, 0.09 and 0.7.
  expected->SetDecayDiffusion(diffusion);
  expected->SetInputDiffusion1(diffusion * diffusion);
  expected->SetInputDiffusion2(1. - diffusion);
  // An absolute figure, checked apart from the comparison of the two reverbs below.
  EXPECT_EQ(e->mReverb->GetPreDelaySamples(), 1200);

  std::vector<double> left[2], right[2];
  PlateReverb* reverbs[2] = {e->mReverb.get(), expected.get()};
  for (int r = 0; r < 2; ++r)
  {
    // 20000 samples reach well past the 1200 of pre-delay, so the tails are compared and not just
    // the silence before them.
    left[r].assign(20000, 0.);
    right[r].assign(20000, 0.);
    left[r][0] = right[r][3] = 0.5;
    // Declared inside the loop, so the second reverb also starts from zeros and takes over nothing
    // from the first run.
    float low1 = 0.f, low2 = 0.f;
    reverbs[r]->Process(1., low1, low2, left[r].data(), right[r].data(), 20000);
  }
  // Exact equality is intended: equal settings and equal input run through the same arithmetic, so
  // even a slightly different coefficient shows.
  EXPECT_EQ(left[0], left[1]);
  EXPECT_EQ(right[0], right[1]);
}

TEST(SynthEngineMidi, PitchBendAndModWheel)
{
  auto e = MakeEngine();
  struct Case
  {
    uint8_t lsb, msb;
    double value;
  };
  // The two 7-bit halves form msb * 128 + lsb, centred on 8192. 64 and 0 give 0, while 127 and 127
  // give 16383, which is 8191 above the centre and so just short of 1.
  for (const Case& c : {Case{0, 64, 0.}, Case{0, 0, -1.}, Case{127, 127, 8191. / 8192.}})
  {
    // The low four bits of the status byte are the channel; a bend on a channel other than the
    // first counts too.
    SynthEngine::QueueMidi(e.get(), 0, 0xE3, c.lsb, c.msb);
    EXPECT_DOUBLE_EQ(e->mBendValue.Load(), c.value);
  }
  SynthEngine::QueueMidi(e.get(), 0, 0xE0, 127, 127);
  // The default range is 2 semitones. The tolerance allows for the highest bend being 8191 / 8192
  // rather than 1.
  EXPECT_NEAR(e->mBendFactor.Load(), std::exp2(2. / 12.), 1e-4);
  SynthEngine::SetParam(e.get(), kParamPitchBend, 0.);  // "-12": up bends down an octave
  SynthEngine::QueueMidi(e.get(), 0, 0xE0, 127, 127);
  EXPECT_NEAR(e->mBendFactor.Load(), 0.5, 1e-4);
  // Controller 1 is the modulation wheel, and 127 maps to exactly 1.
  SynthEngine::QueueMidi(e.get(), 0, 0xB5, 1, 127);
  EXPECT_DOUBLE_EQ(e->mModWheel.Load(), 1.);
  SynthEngine::QueueMidi(e.get(), 0, 0xB0, 7, 0);  // not the wheel
  EXPECT_DOUBLE_EQ(e->mModWheel.Load(), 1.);
}

TEST(SynthEngineMidi, NotesBecomeTimedEvents)
{
  auto e = MakeEngine();
  // Rendering first lets the sample counter move on; at zero, an event time holding only the
  // offset would pass unnoticed.
  Render(e.get(), 100);
  NoteOn(e.get(), 60, 127, 5);
  SynthEngine::QueueMidi(e.get(), 7, 0x95, 60, 0);   // velocity 0 is a note-off
  SynthEngine::QueueMidi(e.get(), 9, 0xA0, 60, 10);  // aftertouch: ignored
  SynthNoteEvent a, b, none;
  ASSERT_TRUE(e->mNoteEvents.Pop(a));
  ASSERT_TRUE(e->mNoteEvents.Pop(b));
  // The third Pop finds nothing, which shows that the aftertouch message left no event.
  EXPECT_FALSE(e->mNoteEvents.Pop(none));
  EXPECT_EQ(a.mType, SynthNoteEvent::kNoteOn);
  EXPECT_EQ(a.mKey, 60);
  EXPECT_FLOAT_EQ(a.mVelocity, 1.f);
  EXPECT_EQ(a.mSampleTime, e->mSampleCounter.Load() + 5);
  EXPECT_EQ(b.mType, SynthNoteEvent::kNoteOff);
  EXPECT_EQ(b.mSampleTime, e->mSampleCounter.Load() + 7);
}

TEST(SynthEngineMidi, EverythingBeforeTheFirstResetIsLost)
{
  auto e = MakeEngine(0.);
  NoteOn(e.get(), 60);
  // A full downward bend, which would pull the factor below 1 if it were taken in.
  SynthEngine::QueueMidi(e.get(), 0, 0xE0, 0, 0);
  SynthNoteEvent event;
  EXPECT_FALSE(e->mNoteEvents.Pop(event));
  EXPECT_DOUBLE_EQ(e->mBendFactor.Load(), 1.);
}

TEST(SpscRing, FullRingDropsTheNewEntryAndKeepsOrder)
{
  // All eight slots must be usable; a ring that keeps one free to tell full from empty would fail
  // at the eighth push.
  SpscRing<int, 8> ring;
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(ring.Push(i));
  // The refused 99 must not overwrite the oldest entry, which the pops below confirm by returning
  // 0 to 7.
  EXPECT_FALSE(ring.Push(99));
  int x;
  for (int i = 0; i < 8; ++i)
  {
    ASSERT_TRUE(ring.Pop(x));
    EXPECT_EQ(x, i);
  }
  EXPECT_FALSE(ring.Pop(x));
  EXPECT_TRUE(ring.Push(8));  // and it wraps
  ASSERT_TRUE(ring.Pop(x));
  EXPECT_EQ(x, 8);
}
}  // namespace
