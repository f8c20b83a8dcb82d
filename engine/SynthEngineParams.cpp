// The parameter setter: raw values in, settings the render loop reads out.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "PlateReverb.h"
#include "SynthEngine.h"

namespace
{
// Rates need a sample rate; before the first reset they are derived at this one and derived
// again by the reset, so nothing ever divides by zero.
constexpr float kRateBeforeReset = 48000.f;

float RateBase(const SynthEngine& e)
{
  // One load serves both the test and the result, so a reset on another thread cannot slip a
  // different rate in between.
  const float rate = e.mSampleRate.Load();
  return rate > 0.f ? rate : kRateBeforeReset;
}

// Progress per sample of a stage lasting 10 x v^2 seconds; 1 (skip the stage) for v = 0.
float StageRate(const SynthEngine& e, float v)
{
  // At 48000 Hz, v = 0.5 gives 1 / (48000 x 10 x 0.25) = 1/120000 per sample, a stage of 2.5
  // seconds. The test is on the square, so a v small enough to square to zero also skips the stage
  // instead of dividing by zero.
  const float v2 = v * v;
  return v2 > 0.f ? static_cast<float>(1. / (static_cast<double>(RateBase(e)) * 10. * v2)) : 1.f;
}

// Cycles per sample of an LFO from 0.03 to 20 Hz.
double LfoRate(const SynthEngine& e, double v) { return (v * v * v * 19.97 + 0.03) / RateBase(e); }

// One byte each for multiplier and divider, the period above them; LoadFmRatio unpacks the same
// layout. A ratio of 3 to 2 with period 2 packs to 0x020203.
uint32_t PackFm(FmRatio r)
{
  return static_cast<uint32_t>(r.mMultiplier) | static_cast<uint32_t>(r.mDivider) << 8 |
         static_cast<uint32_t>(r.mPeriod) << 16;
}

// Out-of-range parts become 1, which also repairs the initial all-zero word when the first setter
// fills in only one half. For 6 to 4 the gcd is 2, so the period is 2: in two carrier cycles the
// modulator completes exactly three.
FmRatio WithPeriod(int32_t multiplier, int32_t divider)
{
  if (multiplier < 1 || multiplier > 16)
    multiplier = 1;
  if (divider < 1 || divider > 16)
    divider = 1;
  return {multiplier, divider, divider / std::gcd(multiplier, divider)};
}

// Multiplier, divider and period change together: a compare-and-swap loop keeps two setters on
// different threads from interleaving, and the render thread reads the three in one load.
void UpdateFm(SynthEngine& e, int32_t multiplier, int32_t divider)
{
  // A negative argument keeps that half of the stored ratio. When another setter gets in first,
  // the failed exchange reloads `old`, and the next turn merges this change into the newer ratio.
  uint32_t old = e.mFmRatio.load(std::memory_order_relaxed);
  uint32_t desired;
  do
  {
    FmRatio r = {static_cast<int32_t>(old & 0xff), static_cast<int32_t>(old >> 8 & 0xff), 0};
    if (multiplier >= 0)
      r.mMultiplier = multiplier;
    if (divider >= 0)
      r.mDivider = divider;
    desired = PackFm(WithPeriod(r.mMultiplier, r.mDivider));
  } while (!e.mFmRatio.compare_exchange_weak(old, desired, std::memory_order_relaxed));
}

double ParamMaximum(int index)
{
  if (IsParamDoubleType(index))
    return 1.;
  // A parameter with n choices has raw values 0..n-1; with fewer than two texts the maximum falls
  // back to 1.
  const int count = GetParamValueTextCount(index);
  return count > 1 ? count - 1 : 1.;
}

// The setting a stored raw value gives. Reapplying a stored value derives the same setting.
void DeriveSetting(SynthEngine& e, int index, double value)
{
  switch (index)
  {
    case kParamPitchSemi:
      e.mSemitones.Store(static_cast<int32_t>(value - 24.));
      break;
    case kParamPitchFine:
      e.mFineTune.Store((value - 0.5) * 2.);
      break;
    case kParamPitchBend:
      e.mBendRange.Store(static_cast<int32_t>(value - 12.));
      break;
    case kParamVibratoAmount:
      e.mVibratoDepth.Store(value * value);
      break;
    case kParamVibratoSpeed:
    {
      // The knob covers only the middle of the LFO range: 0.25..0.75 goes through the cubic law to
      // about 0.34..8.5 Hz.
      const float f = static_cast<float>(value) * 0.5f + 0.25f;
      e.mEnvelopes.mLfos[kGroupAmp].mRate.Store(LfoRate(e, f));
      break;
    }
    case kParamVibratoWheel:
      e.mVibratoWheel.Store(value);
      break;
    case kParamVelocityPeak:
      e.mVelocityPeak.Store(value);
      break;
    case kParamVelocityAmp:
      e.mVelocityAmp.Store(value);
      break;
    case kParamReverbAmount:
      e.mReverbAmount.Store(value);
      break;
    case kParamReverbDecay:
      e.mReverb->SetDecay(value);
      break;
    case kParamReverbDamping:
      // Both results stay inside the 0..1 that the reverb's setters accept: damping 0.3..1,
      // bandwidth 0.2..1.
      e.mReverb->SetDamping(0.7 * value + 0.3);
      e.mReverb->SetBandwidth(value * value * 0.8 + 0.2);
      break;
    case kParamReverbPreDelay:
      e.mReverb->SetPreDelay(value);
      break;
    case kParamReverbDecayDiffusion:
      // One knob moves three coefficients, the second input pair against the other two: 0.8 gives
      // 0.8, 0.64 and 0.2.
      e.mReverb->SetDecayDiffusion(value);
      e.mReverb->SetInputDiffusion1(value * value);
      e.mReverb->SetInputDiffusion2(1. - value);
      break;
    case kParamEnvelopeLength:
      // Each step doubles the length: raw 3 multiplies by 8.
      e.mEnvelopes.mLengthMultiplier.Store(1 << static_cast<int>(value));
      break;
    case kParamNumVoices:
      e.mVoiceCount.Store(static_cast<int32_t>(value + 1.));
      break;
    case kParamAmpLfoAmount:
    case kParamAmpLfoRate:
      break;  // the AMP group's LFO slot is the vibrato, set by its speed
    case kParamAmpMasterVolume:
      e.mMasterGain.Store(value * 0.25);
      break;
    case kParamAmpDrive:
      e.mDrive.Store(value);
      break;
    case kParamShapingFlip:
      e.mShapingFlip.Store(value > 0.);
      break;
    case kParamSaturationFlip:
      e.mSaturationFlip.Store(value > 0.);
      break;
    case kParamSymmetryWaveform:
      e.mWaveformSine.Store(value > 0.);
      break;
    case kParamFmMultiplier:
      // Raw values count from 0, ratio parts from 1; the -1 leaves the divider as it is.
      UpdateFm(e, static_cast<int32_t>(value + 1.), -1);
      break;
    case kParamFmDivider:
      UpdateFm(e, -1, static_cast<int32_t>(value + 1.));
      break;
    case kParamFilterResonance:
      e.mResonance.Store(value * 0.92);
      break;
    default:
    {
      // The remaining grouped parameters lie in the same order within each group, so the distance
      // from the group's first one is the position SetGroupParam expects.
      const int group = GetParamGroup(index);
      if (group != kGroupNone)
        SynthEngine::SetGroupParam(&e, group, index - GetGroupFirstParam(group),
                                   static_cast<float>(value));
    }
  }
}
}  // namespace

FmRatio SynthEngine::LoadFmRatio() const
{
  const uint32_t packed = mFmRatio.load(std::memory_order_relaxed);
  return {static_cast<int32_t>(packed & 0xff), static_cast<int32_t>(packed >> 8 & 0xff),
          static_cast<int32_t>(packed >> 16 & 0xff)};
}

void SynthEngine::SetParam(SynthEngine* e, int index, double value)
{
  // Not-a-number must be refused before the clamp, which would let it through to the integer
  // casts.
  if (index < 0 || index >= kNumInstrumentParams || !std::isfinite(value))
    return;
  value = std::clamp(value, 0., ParamMaximum(index));
  // Continuous values are cut, not rounded, to thousandths: 0.1239 is stored as 0.123.
  if (IsParamDoubleType(index))
    value = static_cast<int32_t>(value * 1000.) * 0.001;
  e->mParamValues[index].Store(value);
  DeriveSetting(*e, index, value);
}

// This does not touch mParamValues, so a rate set by calling it directly lasts only until
// ApplySampleRate derives it again from the stored parameter.
void SynthEngine::SetGroupParam(SynthEngine* e, int group, int position, float v)
{
  if (group < 0 || group >= kNumModGroups || !std::isfinite(v))
    return;
  v = std::clamp(v, 0.f, 1.f);
  EnvelopeSettings& s = e->mEnvelopes.mSettings[group];
  const auto curveRow = [](float x) { return static_cast<int32_t>(x * 1024.f); };
  switch (position)
  {
    case kPosAttackTime:
      s.mAttackRate.Store(StageRate(*e, v));
      break;
    case kPosAttackCurve:
      s.mAttackCurve.Store(curveRow(v));
      break;
    case kPosPeakLevel:
      s.mPeak.Store(v);
      break;
    case kPosDecayTime:
      s.mDecayRate.Store(StageRate(*e, v));
      break;
    case kPosDecayCurve:
      // Decay and release use the curve rows in reverse: 0.25 selects row 768, where the attack
      // would take 256.
      s.mDecayCurve.Store(curveRow(1.f - v));
      break;
    case kPosSustainLevel:
      s.mSustain.Store(v);
      break;
    case kPosReleaseTime:
      s.mReleaseRate.Store(StageRate(*e, v));
      break;
    case kPosReleaseCurve:
      s.mReleaseCurve.Store(curveRow(1.f - v));
      break;
    case kPosIdleLevel:
      s.mIdle.Store(v);
      break;
    case kPosLfoAmount:
    {
      // Below the middle both channels move together, above it they move in opposite directions.
      const double a = v < 0.5f ? (0.5 - v) * 2. : (v - 0.5) * 2.;
      // The sign carries the direction and the square gives finer control near the middle: 0.25
      // stores 0.125, 0.75 stores -0.125, and the ends reach 0.5 either way.
      e->mEnvelopes.mLfos[group].mAmount.Store(v < 0.5f ? a * a * 0.5 : -(a * a * 0.5));
      break;
    }
    case kPosLfoRate:
      e->mEnvelopes.mLfos[group].mRate.Store(LfoRate(*e, v));
      break;
    default:
      break;
  }
}

double SynthEngine::GetParamValue(const SynthEngine* e, int index)
{
  return index >= 0 && index < kNumInstrumentParams ? e->mParamValues[index].Load() : 0.;
}

void SynthEngine::ApplySampleRate(SynthEngine* e, double sampleRate)
{
  if (!(sampleRate > 0.) || !std::isfinite(sampleRate))
    return;
  // Must come before the loop, because the derivations read the new rate back through RateBase.
  e->mSampleRate.Store(static_cast<float>(sampleRate));
  static constexpr int kRatePositions[] = {kPosAttackTime, kPosDecayTime, kPosReleaseTime,
                                           kPosLfoRate};
  for (int group = 0; group < kNumModGroups; ++group)
  {
    for (int position : kRatePositions)
    {
      const int index = GetGroupFirstParam(group) + position;
      DeriveSetting(*e, index, e->mParamValues[index].Load());
    }
  }
  // The loop's LFO step does nothing for the AMP group, whose slot holds the vibrato, so that rate
  // is derived from its own parameter.
  DeriveSetting(*e, kParamVibratoSpeed, e->mParamValues[kParamVibratoSpeed].Load());
}
