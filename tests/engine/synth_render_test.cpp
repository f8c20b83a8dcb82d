// The render call: pitch, voices, block structure, robustness.
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <cmath>
#include <random>
#include <xmmintrin.h>

#include "SynthTestUtil.h"
#include "SynthOscillator.h"
#include "SynthVoices.h"

namespace
{
struct TuningCase
{
  double sampleRate;
  int key;
  double hz;
};

class SynthTuning : public testing::TestWithParam<TuningCase>
{
};

TEST_P(SynthTuning, DefaultPatchPlaysTheKeysFrequency)
{
  const TuningCase c = GetParam();
  auto e = MakeEngine(c.sampleRate);
  NoteOn(e.get(), c.key);
  const int frames = static_cast<int>(c.sampleRate * 1.5);
  const StereoBuffer out = Render(e.get(), frames);
  const double hz = MeasureFrequency(out.left, c.sampleRate, frames / 3, frames);
  EXPECT_NEAR(hz, c.hz, c.hz * 0.002);
}

INSTANTIATE_TEST_SUITE_P(Rates, SynthTuning,
                         testing::Values(TuningCase{44100., 69, 440.}, TuningCase{48000., 69, 440.},
                                         TuningCase{96000., 69, 440.},
                                         TuningCase{44100., 60, 261.63},
                                         TuningCase{48000., 60, 261.63},
                                         TuningCase{96000., 60, 261.63}));

struct PitchCase
{
  const char* name;
  std::vector<std::pair<int, double>> params;
  int bendLsb, bendMsb;
  double hz;
};

class SynthPitch : public testing::TestWithParam<PitchCase>
{
};

TEST_P(SynthPitch, ControlsShiftThePitch)
{
  const PitchCase& c = GetParam();
  auto e = MakeEngine(48000.);
  for (auto [index, value] : c.params)
    SynthEngine::SetParam(e.get(), index, value);
  SynthEngine::QueueMidi(e.get(), 0, 0xE0, static_cast<uint8_t>(c.bendLsb),
                         static_cast<uint8_t>(c.bendMsb));
  NoteOn(e.get(), 69);
  const StereoBuffer out = Render(e.get(), 72000);
  EXPECT_NEAR(MeasureFrequency(out.left, 48000., 24000, 72000), c.hz, c.hz * 0.002);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, SynthPitch,
    testing::Values(
        PitchCase{"OctaveUp", {{kParamPitchSemi, 36.}}, 0, 64, 880.},
        PitchCase{"FifthDown", {{kParamPitchSemi, 17.}}, 0, 64, 440. * std::exp2(-7. / 12.)},
        PitchCase{"FineFullUp", {{kParamPitchFine, 1.}}, 0, 64, 440. * std::exp2(1. / 12.)},
        PitchCase{"BendFullUp", {}, 127, 127, 440. * std::exp2(2. * 8191. / 8192. / 12.)},
        PitchCase{"BendFullDown", {}, 0, 0, 440. * std::exp2(-2. / 12.)},
        PitchCase{"InvertedBendOctave",
                  {{kParamPitchBend, 0.}},
                  127,
                  127,
                  440. * std::exp2(-12. * 8191. / 8192. / 12.)},
        PitchCase{"FmOneToTwoDoublesTheCarrier", {{kParamFmDivider, 1.}}, 0, 64, 880.},
        PitchCase{"FmThreeToTwo", {{kParamFmMultiplier, 2.}, {kParamFmDivider, 1.}}, 0, 64, 880.}),
    [](const testing::TestParamInfo<PitchCase>& info) { return std::string(info.param.name); });

// Highest over lowest frequency of 20 ms windows, a millisecond apart, across 1.5 s of note 69.
double VibratoSpread(const std::vector<std::pair<int, double>>& params, uint8_t modWheel)
{
  auto e = MakeEngine(48000.);
  for (auto [index, value] : params)
    SynthEngine::SetParam(e.get(), index, value);
  SynthEngine::QueueMidi(e.get(), 0, 0xB0, 1, modWheel);
  NoteOn(e.get(), 69);
  const StereoBuffer out = Render(e.get(), 96000);
  double lowest = 1e9, highest = 0.;
  for (size_t from = 24000; from + 960 <= out.left.size(); from += 48)
  {
    const double hz = MeasureFrequency(out.left, 48000., from, from + 960);
    lowest = std::min(lowest, hz);
    highest = std::max(highest, hz);
  }
  return highest / lowest;
}

TEST(SynthPitch, VibratoSwingsByATenthOfTheFrequencyAtFullDepth)
{
  // The triangle swings the frequency by +/- 0.1 x depth; at the default speed (0.5: about
  // 2.53 Hz) a 20 ms window averages its peaks down by the window over the period.
  const double windowShare = 0.02 * (0.5 * 0.5 * 0.5 * 19.97 + 0.03);
  const auto spread = [&](double depth)
  {
    const double swing = 0.1 * depth * (1. - windowShare);
    return (1. + swing) / (1. - swing);
  };
  struct Case
  {
    std::vector<std::pair<int, double>> params;
    uint8_t modWheel;
    double depth;
  };
  const Case cases[] = {
      {{}, 0, 0.},                                        // amount 0 and the wheel down: none
      {{{kParamVibratoAmount, 1.}}, 0, 1.},               // "Vibrato amount" 1
      {{{kParamVibratoAmount, std::sqrt(0.5)}}, 0, 0.5},  // the depth is the amount squared
      {{}, 127, 0.5},  // the wheel up, at the default "Vibrato wheel" 0.5
      {{{kParamVibratoAmount, 0.5}, {kParamVibratoWheel, 1.}},
       64,
       0.754},  // both add: 0.25 + 64/127
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VibratoSpread(c.params, c.modWheel), spread(c.depth), 0.006) << "depth " << c.depth;
}

// ---- Voices

int64_t StartTime(SynthEngine* e, int voice)
{
  return GetEnvelope(e->mEnvelopes, voice, kGroupAmp).mStartTime;
}

TEST(SynthVoices, AtMostFourSoundAndTheFifthTakesTheOldest)
{
  auto e = MakeEngine();
  SynthEngine::SetParam(e.get(), kParamNumVoices, 7.);  // "Num Voices" 8
  const int keys[] = {60, 62, 64, 65, 67};
  for (int key : keys)
  {
    NoteOn(e.get(), key);
    Render(e.get(), 64);
  }
  EXPECT_EQ(e->mVoiceKey[0], 67);
  EXPECT_EQ(e->mVoiceKey[1], 62);
  EXPECT_EQ(e->mVoiceKey[3], 65);
  EXPECT_EQ(e->mLastVoice, 0);
  for (int v = 4; v < kNumVoiceSlots; ++v)
    EXPECT_EQ(GetEnvelope(e->mEnvelopes, v, kGroupAmp).mStage, kStageIdle);
}

TEST(SynthVoices, OneVoiceIsMono)
{
  auto e = MakeEngine();
  SynthEngine::SetParam(e.get(), kParamNumVoices, 0.);
  NoteOn(e.get(), 60);
  Render(e.get(), 256);
  NoteOn(e.get(), 64, 100, 10);
  Render(e.get(), 256);
  EXPECT_EQ(e->mVoiceKey[0], 64);
  EXPECT_EQ(StartTime(e.get(), 0), 256 + 10);
  EXPECT_EQ(GetEnvelope(e->mEnvelopes, 1, kGroupAmp).mStage, kStageIdle);
}

TEST(SynthVoices, SimultaneousNotesSpreadAndTieToVoiceZero)
{
  auto e = MakeEngine();
  for (int key = 60; key < 65; ++key)
    NoteOn(e.get(), key, 100, 3);
  Render(e.get(), 64);
  // Four take voices 0..3 in order; the fifth finds all started at the same time: voice 0.
  EXPECT_EQ(e->mVoiceKey[0], 64);
  EXPECT_EQ(e->mVoiceKey[1], 61);
  EXPECT_EQ(e->mVoiceKey[2], 62);
  EXPECT_EQ(e->mVoiceKey[3], 63);
}

TEST(SynthVoices, NoteOffReleasesEverySlotHoldingTheKey)
{
  auto e = MakeEngine();
  NoteOn(e.get(), 60);
  NoteOn(e.get(), 60);
  NoteOn(e.get(), 62);
  Render(e.get(), 64);
  NoteOff(e.get(), 60);
  Render(e.get(), 64);
  for (int v : {0, 1})
  {
    EXPECT_EQ(e->mVoiceKey[v], -1);
    EXPECT_TRUE(GetEnvelope(e->mEnvelopes, v, kGroupAmp).mStage & kStageReleaseFlag);
  }
  EXPECT_EQ(e->mVoiceKey[2], 62);
  EXPECT_FALSE(GetEnvelope(e->mEnvelopes, 2, kGroupAmp).mStage & kStageReleaseFlag);
}

// Level of the sustained note: RMS of the left channel over its second half second.
double SustainedRms(const std::vector<std::pair<int, double>>& params, int velocity)
{
  auto e = MakeEngine();
  for (auto [index, value] : params)
    SynthEngine::SetParam(e.get(), index, value);
  NoteOn(e.get(), 57, velocity);
  const StereoBuffer out = Render(e.get(), 48000);
  double sum = 0.;
  for (size_t i = 24000; i < 48000; ++i)
    sum += out.left[i] * out.left[i];
  return std::sqrt(sum / 24000.);
}

TEST(SynthLevels, VelocityAndMasterVolumeScaleTheAmplitude)
{
  const double reference = SustainedRms({}, 127);
  EXPECT_GT(reference, 0.01);
  EXPECT_NEAR(SustainedRms({}, 20) / reference, 1., 0.01);  // velocity amp 0: no effect
  EXPECT_NEAR(SustainedRms({{kParamVelocityAmp, 1.}}, 64) / reference, 64. / 127., 0.01);
  EXPECT_NEAR(SustainedRms({{kParamVelocityAmp, 0.5}}, 0 + 1) / reference, 0.5 + 0.5 / 127., 0.01);
  EXPECT_NEAR(SustainedRms({{kParamAmpMasterVolume, 0.25}}, 127) / reference, 0.5, 0.01);
  EXPECT_EQ(SustainedRms({{kParamAmpMasterVolume, 0.}}, 127), 0.);
}

// ---- Flips

struct FlipCase
{
  const char* name;
  int firstParam;  // the group's first parameter
  int flipParam;
  int32_t (LaneState::*rows)[kNumLanes];  // the row offsets the group steers
};

void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }

class SynthFlips : public testing::TestWithParam<FlipCase>
{
};

// With the group held at level 0.2 (no LFO, no FM), a lane uses row 0.2 x 1024 on both halves;
// with the flip on, the rising half uses 0.8 x 1024 instead. Jitter moves the row by a few.
TEST_P(SynthFlips, FlipMirrorsTheRowOnTheRisingHalfOnly)
{
  const FlipCase& c = GetParam();
  for (bool flip : {false, true})
  {
    SCOPED_TRACE(flip);
    auto e = MakeEngine();
    for (int position : {kPosPeakLevel, kPosSustainLevel, kPosIdleLevel})
    {
      SynthEngine::SetParam(e.get(), c.firstParam + position, 0.2);
      SynthEngine::SetParam(e.get(), kParamFmAttackTime + position,
                            0.5);  // FM depth 0: the phase only moves forwards
    }
    SynthEngine::SetParam(e.get(), c.firstParam + kPosLfoAmount, 0.5);
    SynthEngine::SetParam(e.get(), kParamFmLfoAmount, 0.5);
    SynthEngine::SetParam(e.get(), c.flipParam, flip ? 1. : 0.);
    NoteOn(e.get(), 45);
    int seen[2] = {0, 0};  // falling, rising halves seen on voice 0's lanes
    for (int block = 0; block < 200; ++block)
    {
      Render(e.get(), 7);
      for (int lane : {0, 1})
      {
        const bool rising = e->mLanes.mSlope[lane] > 0.f;
        const int row = (e->mLanes.*c.rows)[lane] / kCurveRowLength;
        const int expected = flip && rising ? 819 : 204;
        ASSERT_NEAR(row, expected, 4) << "block " << block << " lane " << lane;
        ++seen[rising];
      }
    }
    EXPECT_GT(seen[0], 20);
    EXPECT_GT(seen[1], 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, SynthFlips,
                         testing::Values(FlipCase{"Saturation", kParamSaturationAttackTime,
                                                  kParamSaturationFlip, &LaneState::mSaturationRow},
                                         FlipCase{"Shaping", kParamShapingAttackTime,
                                                  kParamShapingFlip, &LaneState::mShapingRow}),
                         [](const testing::TestParamInfo<FlipCase>& info)
                         { return std::string(info.param.name); });

// ---- Block structure

TEST(SynthRender, BeforeTheFirstResetItWritesSilenceAndReportsFalse)
{
  auto e = MakeEngine(0.);
  std::vector<double> left(300, 7.), right(300, 7.);
  EXPECT_FALSE(SynthEngine::Render(e.get(), left.data(), right.data(), 300));
  EXPECT_EQ(Peak(left), 0.);
  EXPECT_EQ(Peak(right), 0.);
}

TEST(SynthRender, EventOffsetsOutsideTheBlockAreClampedInOrder)
{
  auto e = MakeEngine();
  Render(e.get(), 1000);  // idle: time stands still
  ASSERT_EQ(e->mSampleCounter.Load(), 0);
  NoteOn(e.get(), 60, 100, 300);
  NoteOn(e.get(), 62, 100, 100);   // earlier than the one before it: applied with it
  NoteOn(e.get(), 64, 100, -50);   // before the block, after the others in the list
  NoteOn(e.get(), 65, 100, 9999);  // past the end: the last frame
  Render(e.get(), 512, 512);
  EXPECT_EQ(e->mSampleCounter.Load(), 512);
  EXPECT_EQ(e->mVoiceKey[0], 60);
  EXPECT_EQ(e->mVoiceKey[1], 62);
  EXPECT_EQ(e->mVoiceKey[2], 64);
  EXPECT_EQ(e->mVoiceKey[3], 65);
  EXPECT_EQ(StartTime(e.get(), 0), 300);
  EXPECT_EQ(StartTime(e.get(), 1), 300);
  EXPECT_EQ(StartTime(e.get(), 2), 300);
  EXPECT_EQ(StartTime(e.get(), 3), 511);
}

void ExpectSameBits(const StereoBuffer& a, const StereoBuffer& b)
{
  const auto same = [](const std::vector<double>& x, const std::vector<double>& y)
  {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
  };
  EXPECT_TRUE(same(a.left, b.left));
  EXPECT_TRUE(same(a.right, b.right));
}

// Notes at fixed sample times, rendered in blocks of `block`; each event is queued in the block
// that contains it, with its offset in that block.
StereoBuffer RenderScript(int block, int frames, ERenderPath path = ERenderPath::kScalar)
{
  auto e = MakeEngine();
  SynthEngine::SetRenderPath(e.get(), path);
  SynthEngine::SetParam(e.get(), kParamReverbAmount, 0.5);  // reverb on
  struct Event
  {
    int time;
    uint8_t status, key, velocity;
  };
  const Event script[] = {{0, 0x90, 60, 100},
                          {700, 0x90, 67, 80},
                          {5000, 0x80, 60, 0},
                          {9000, 0x90, 72, 127},
                          {12000, 0x80, 67, 0}};
  StereoBuffer out;
  out.left.resize(frames);
  out.right.resize(frames);
  for (int start = 0; start < frames; start += block)
  {
    const int n = std::min(block, frames - start);
    for (const Event& ev : script)
    {
      if (ev.time >= start && ev.time < start + n)
        SynthEngine::QueueMidi(e.get(), ev.time - start, ev.status, ev.key, ev.velocity);
    }
    SynthEngine::Render(e.get(), out.left.data() + start, out.right.data() + start, n);
  }
  return out;
}

TEST(SynthRender, OneCallMatchesManyCallsWithTheSameEventTimes)
{
  const int frames = 16000;
  // The script starts with a note, so no call finds the engine idle (see IdleSkipIsDecidedPerCall).
  const StereoBuffer whole = RenderScript(frames, frames);  // also past the 4096-frame buffers
  for (ERenderPath path : SupportedRenderPaths())
  {
    for (int block : {1, 64, 512, 4096, 5000})
    {
      SCOPED_TRACE(testing::Message() << "block " << block << " " << RenderPathName(path));
      ExpectSameBits(RenderScript(block, frames, path), whole);
    }
  }
}

// What is tied to render-call boundaries, so that splitting a call can change the output:
// - the idle skip (below);
// - settings read once per segment or call: the FM ratio, waveform, resonance and drive at each
//   segment start, the reverb's amount and coefficients per call; a change between two calls
//   takes effect at the second one's start, where one long call would keep the old value until
//   its next event.
// Everything else (events at their sample times, runs, cycle reductions) is independent of it.
TEST(SynthRender, IdleSkipIsDecidedPerCall)
{
  // A call that starts with every voice idle and no event renders nothing and does not advance
  // time, while inside a longer call time runs on to its end.
  auto e = MakeEngine();
  SynthEngine::SetParam(e.get(), kParamAmpReleaseTime, 0.);  // release at once
  NoteOn(e.get(), 60);
  NoteOff(e.get(), 60, 100);
  Render(e.get(), 2000, 2000);
  EXPECT_EQ(e->mSampleCounter.Load(), 2000);
  Render(e.get(), 2000, 500);
  EXPECT_EQ(e->mSampleCounter.Load(), 2000);
}

TEST(SynthRender, HeldVoiceStaysInTuneAcrossASampleRateChange)
{
  auto e = MakeEngine(48000.);
  NoteOn(e.get(), 69);
  Render(e.get(), 24000);
  SynthEngine::ApplySampleRate(e.get(), 96000.);
  const StereoBuffer out = Render(e.get(), 96000);
  EXPECT_NEAR(MeasureFrequency(out.left, 96000., 48000, 96000), 440., 440. * 0.002);
}

TEST(SynthRender, FlushesSubnormalsOnlyInsideTheCall)
{
  auto e = MakeEngine();
  NoteOn(e.get(), 60);
  const unsigned before = _mm_getcsr();
  ASSERT_EQ(before & 0x8040u, 0u);
  Render(e.get(), 1000);
  EXPECT_EQ(_mm_getcsr(), before);
}

// ---- Oscillator paths

// A patch that moves every lane: FM 3:2 at full depth, pointed saturation, bent shaping with
// flips, the sine, asymmetric rise, fast stereo LFOs, resonance and drive.
void SetBusyPatch(SynthEngine* e)
{
  const std::pair<int, double> params[] = {{kParamFmMultiplier, 2.},
                                           {kParamFmDivider, 1.},
                                           {kParamFmPeakLevel, 1.},
                                           {kParamFmSustainLevel, 0.9},
                                           {kParamFmIdleLevel, 0.8},
                                           {kParamSaturationSustainLevel, 0.1},
                                           {kParamSaturationIdleLevel, 0.9},
                                           {kParamShapingSustainLevel, 0.2},
                                           {kParamShapingIdleLevel, 0.85},
                                           {kParamShapingFlip, 1.},
                                           {kParamSaturationFlip, 1.},
                                           {kParamSymmetryWaveform, 1.},
                                           {kParamSymmetrySustainLevel, 0.2},
                                           {kParamSymmetryLfoAmount, 1.},
                                           {kParamSymmetryLfoRate, 0.9},
                                           {kParamSaturationLfoAmount, 0.9},
                                           {kParamSaturationLfoRate, 0.7},
                                           {kParamFmLfoAmount, 0.},
                                           {kParamFmLfoRate, 1.},
                                           {kParamFilterResonance, 1.},
                                           {kParamAmpDrive, 0.7},
                                           {kParamVibratoAmount, 0.5},
                                           {kParamVibratoWheel, 1.},
                                           {kParamReverbAmount, 0.4}};
  for (auto [index, value] : params)
    SynthEngine::SetParam(e, index, value);
}

StereoBuffer RenderBusy(SynthEngine* e, int key)
{
  SetBusyPatch(e);
  SynthEngine::QueueMidi(e, 0, 0xB0, 1, 90);
  for (int k = 0; k < 4; ++k)
    NoteOn(e, key + 5 * k, 40 + 20 * k, 7 * k);
  StereoBuffer out = Render(e, 24000, 4096);
  SynthEngine::QueueMidi(e, 0, 0xE0, 3, 100);
  NoteOff(e, key, 17);
  RenderInto(e, out, 24000, 333);
  return out;
}

TEST(SynthOscillatorPaths, EngineTakesTheFastestPathUnlessTheEnvironmentNamesAnother)
{
  const ERenderPath fastest = SupportedRenderPaths().back();
  const std::pair<const char*, ERenderPath> cases[] = {
      {nullptr, fastest},
      {"plain", ERenderPath::kScalar},
      {"avx2", RenderPathSupported(ERenderPath::kAvx2) ? ERenderPath::kAvx2 : fastest},
      {"avx512", RenderPathSupported(ERenderPath::kAvx512) ? ERenderPath::kAvx512 : fastest},
      {"AVX2", fastest},  // names are exact
      {"", fastest},
  };
  for (auto [name, expected] : cases)
  {
    SCOPED_TRACE(name ? name : "(unset)");
    if (name)
      setenv("QUILLOTRON_RENDER_PATH", name, 1);
    else
      unsetenv("QUILLOTRON_RENDER_PATH");
    auto chosen = SynthEngine::Create();
    auto reference = SynthEngine::Create();
    SynthEngine::SetRenderPath(reference.get(), expected);
    EXPECT_EQ(chosen->mPasses.mRun, reference->mPasses.mRun);
  }
  unsetenv("QUILLOTRON_RENDER_PATH");
}

// Every vector path against the plain one, bit for bit; the lane state too, which holds what the
// output does not show yet.
void ExpectSamePaths(const std::function<StereoBuffer(SynthEngine*)>& run)
{
  std::unique_ptr<SynthEngine> plain;
  StereoBuffer expected;
  for (ERenderPath path : SupportedRenderPaths())
  {
    SCOPED_TRACE(RenderPathName(path));
    auto e = MakeEngine();
    ASSERT_TRUE(SynthEngine::SetRenderPath(e.get(), path));
    const StereoBuffer out = run(e.get());
    if (!plain)
    {
      plain = std::move(e);
      expected = out;
      continue;
    }
    ExpectSameBits(out, expected);
    EXPECT_EQ(0, std::memcmp(&e->mLanes, &plain->mLanes, sizeof(LaneState)));
    EXPECT_EQ(0, std::memcmp(&e->mOut, &plain->mOut, sizeof(OutputLaneState)));
  }
  if (SupportedRenderPaths().size() < 2)
    GTEST_SKIP() << "no vector path on this processor";
}

TEST(SynthOscillatorPaths, VectorAndScalarPassesGiveTheSameBits)
{
  ExpectSamePaths([](SynthEngine* e) { return RenderBusy(e, 48); });
}

TEST(SynthOscillatorPaths, HighestCarrierStaysFiniteAndWithinItsTables)
{
  // Key 127 two octaves and a semitone up, bent an octave up, FM 16:15 (a period of 15 carrier
  // cycles) at 44.1 kHz: the carrier moves several cycles per sub-step, every lane meets a
  // boundary at nearly every sub-step and the deferred-write lists fill up. The vector paths
  // read tables ahead of the sub-step that uses them; boundaries at every sub-step and cycle
  // reductions at every sample show any read that was not completed or redone in time.
  const std::pair<int, double> extreme[] = {{kParamPitchSemi, 48.},
                                            {kParamPitchFine, 1.},
                                            {kParamPitchBend, 24.},
                                            {kParamFmMultiplier, 15.},
                                            {kParamFmDivider, 14.}};
  ExpectSamePaths(
      [&](SynthEngine* e)
      {
        SynthEngine::ApplySampleRate(e, 44100.);
        SetBusyPatch(e);
        for (auto [index, value] : extreme)
          SynthEngine::SetParam(e, index, value);
        SynthEngine::QueueMidi(e, 0, 0xE0, 127, 127);
        for (int k = 0; k < 4; ++k)
          NoteOn(e, 127 - k);
        const StereoBuffer out = Render(e, 3 * 4096, 4096);
        for (size_t i = 0; i < out.left.size(); ++i)
          EXPECT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
        EXPECT_GT(Peak(out.left), 0.);
        // Nothing was dropped: every segment's list still ends with its end marker.
        for (const LaneWriteList* list : {&e->mAmpWrites, &e->mFilterWrites})
        {
          EXPECT_GT(list->mCount, kNumLanes * (kRunFrames - 8));
          EXPECT_EQ(list->mEntries[list->mCount - 1].mTarget, LaneWriteList::kEndMarker);
        }
        return out;
      });
}

TEST(SynthOscillatorPaths, CorruptLaneStateRestartsInsteadOfIndexingOutsideTheTables)
{
  // What no sound input produces, but a bad value anywhere could: a phase that is not a number,
  // infinite or huge counters. Each path restarts the lane and gives the same bits.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  ExpectSamePaths(
      [&](SynthEngine* e)
      {
        NoteOn(e, 60);
        NoteOn(e, 64);
        NoteOn(e, 67);
        Render(e, 100);
        LaneState& L = e->mLanes;
        L.mPhase[0] = kNaN;
        L.mPhase[1] = kInf;
        L.mPhase[2] = -kInf;
        L.mCycles[3] = 3e9f;  // r x cycles far beyond 32 bits
        L.mCycles[2] = kInf;
        L.mModPrev[0] = kNaN;
        L.mOscState[1] = kNaN;
        const StereoBuffer out = Render(e, 2000);
        for (size_t i = 0; i < out.left.size(); ++i)
          EXPECT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
        for (int l = 0; l < kNumLanes; ++l)
          EXPECT_TRUE(std::isfinite(L.mPhase[l]) && std::isfinite(L.mCycles[l])) << l;
        return out;
      });
}

TEST(SynthOscillatorPaths, SmootherThatIsNotANumberRestartsAtItsBoundaryOnEveryPath)
{
  // Smoothers that are not a number restart at their lanes' next boundaries, most of them in the
  // middle of a sample. The vector paths read each wave value one sub-step late; the refresh must
  // see the smoother with the sub-step before it complete, as the plain path does. The output is
  // not a number on every path, and the smoothers soon forget how they restarted, so what is
  // compared is the smoothers after every sample.
  ExpectSamePaths(
      [](SynthEngine* e)
      {
        for (int key : {60, 64, 67, 70})
          NoteOn(e, key);
        Render(e, 100);
        for (float& osc : e->mLanes.mOscState)
          osc = std::numeric_limits<float>::quiet_NaN();
        StereoBuffer smoothers;
        for (int i = 0; i < 200; ++i)
        {
          Render(e, 1);
          smoothers.left.insert(smoothers.left.end(), std::begin(e->mLanes.mOscState),
                                std::end(e->mLanes.mOscState));
        }
        for (float osc : e->mLanes.mOscState)
          EXPECT_TRUE(std::isfinite(osc));
        return smoothers;
      });
}

TEST(SynthOscillatorPaths, ModulatorIndexFollowsTheScalarReductionForEveryCount)
{
  // At the ratio 1:1 the index is nearest(65536 x cycles) mod 65536, taken after reducing the
  // product modulo 65536. The counts below sit where a shortcut past that reduction could go
  // wrong: negative products that round to a tie only after the reduction, a small negative one,
  // 2^31 + 256 (past the 32-bit conversion; 256 after the reduction) and the float below 2^31,
  // far beyond 32 bits, infinite. One sample later the phases, moved by the modulator at full
  // depth, must agree bit for bit.
  const float counts[kNumLanes] = {(-1.5f + 0x1p-12f) / 65536.f,
                                   (-2.5f + 0x1p-12f) / 65536.f,
                                   -0.3f / 65536.f,
                                   (0x1p31f + 256.f) / 65536.f,
                                   (0x1p31f - 128.f) / 65536.f,
                                   3e9f,
                                   -1e6f,
                                   -std::numeric_limits<float>::infinity()};
  ExpectSamePaths(
      [&](SynthEngine* e)
      {
        SynthEngine::SetParam(e, kParamFmMultiplier, 0.);  // FM 1:1
        SynthEngine::SetParam(e, kParamFmDivider, 0.);
        for (int key : {60, 64, 67, 71})
          NoteOn(e, key);
        Render(e, 100);
        LaneState& L = e->mLanes;
        for (int l = 0; l < kNumLanes; ++l)
        {
          L.mCycles[l] = counts[l];
          L.mFmDepth[l] = 1.f;
          L.mModPrev[l] = 0.f;
          L.mPhase[l] = 0.5f;
          L.mSlope[l] = 1.f;
        }
        return Render(e, 1);
      });
}
}  // namespace
