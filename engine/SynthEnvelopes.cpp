/*
 * Turns note events and group settings into levels by moving each envelope and LFO forward over
 * the samples since its own last evaluation. InitEnvelopeBank has to run first, because starting
 * and evaluating an envelope follow the settings pointer it sets. StartEnvelope picks the first
 * stage, ReleaseEnvelope lays a flag over the current one, and EvaluateEnvelope moves the stages
 * on until idle. EvaluateGroupLevel then adds the group's LFO, which all voices share.
 */
#include "SynthEnvelopes.h"

#include <cmath>

namespace
{
struct LevelSpans
{
  float peakSpan;   // rise of the attack above the idle level
  float decaySpan;  // fall of the decay down to the sustain level
  float sustain;
  float idle;
};

LevelSpans ComputeSpans(const EnvelopeSettings& s, float peakFactor)
{
  const float sustain = s.mSustain.Load();
  const float idle = s.mIdle.Load();
  if (s.mFixedPeak)
    return {1.f, 1.f - sustain, sustain, idle};
  // The factor scales only the part above sustain: peak 0.8, sustain 0.4 and factor 0.5 give 0.6.
  // With idle 0.1 the spans are then 0.5 and 0.2, so attack and decay meet at the same level.
  const float peak = sustain + (s.mPeak.Load() - sustain) * peakFactor;
  return {peak - idle, peak - sustain, sustain, idle};
}

float CurveAt(const float* table, int32_t row, double position)
{
  // Positions stay within 0..1; the clamps keep a corrupt value inside the row all the same.
  int index = position > 0. ? static_cast<int>(position * 4096.) : 0;
  if (index > kEnvelopeCurveLength - 1)
    index = kEnvelopeCurveLength - 1;
  if (row < 0 || row >= kCurveRowCount)
    row = kCurveRowCount / 2;
  return table[static_cast<int64_t>(row) * kEnvelopeCurveLength + index];
}
}  // namespace

void InitEnvelopeBank(EnvelopeBank& bank, const float* curveTable)
{
  bank.mCurveTable = curveTable;
  for (int v = 0; v < kNumVoiceSlots; ++v)
  {
    bank.mBaseIncrements[v] = 0.0001f;
    // The pointers refer to this bank's own settings, so a copy of the bank would still read the
    // original's.
    for (int g = 0; g < kNumModGroups; ++g)
      GetEnvelope(bank, v, g).mSettings = &bank.mSettings[g];
  }
  bank.mSettings[kGroupAmp].mFixedPeak = true;
  bank.mSettings[kGroupAmp].mPeak.Store(0.5f);
  bank.mSettings[kGroupAmp].mIdle.Store(0.f);
}

void StartEnvelope(EnvelopeState& state, int64_t now, float peakFactor)
{
  state.mPeakFactor = peakFactor;
  state.mLastTime = state.mStartTime = now;
  const EnvelopeSettings& s = *state.mSettings;
  // A rate of 1 or more skips its stage. Assigning the stage also clears a release flag left by
  // the previous note.
  if (s.mAttackRate.Load() < 1.f)
  {
    state.mStage = kStageAttack;
    state.mPosition = 0.;
  }
  else if (s.mDecayRate.Load() < 1.f)
  {
    state.mStage = kStageDecay;
    state.mPosition = 1.;
  }
  else
  {
    state.mStage = kStageSustain;
  }
}

void ReleaseEnvelope(EnvelopeState& state)
{
  // A second note-off must not restart a running release at 1, and an idle envelope must stay
  // idle, since the flag alone matches no stage.
  if (state.mStage != kStageIdle && !(state.mStage & kStageReleaseFlag))
  {
    state.mStage |= kStageReleaseFlag;
    state.mReleasePosition = 1.;
  }
}

float EvaluateEnvelope(const EnvelopeBank& bank, EnvelopeState& state, int64_t now)
{
  if (now < state.mLastTime)
    now = state.mLastTime;
  const double elapsed = static_cast<double>(now - state.mLastTime);
  state.mLastTime = now;

  const EnvelopeSettings& s = *state.mSettings;
  if (state.mStage == kStageIdle)
    return s.mIdle.Load();

  const double multiplier = bank.mLengthMultiplier.Load();
  const LevelSpans spans = ComputeSpans(s, state.mPeakFactor);
  // Read before the switch so that a stage change below keeps the flag: attack and decay go on
  // underneath a release.
  const int32_t releaseFlag = state.mStage & kStageReleaseFlag;
  float value;
  switch (state.mStage & ~kStageReleaseFlag)
  {
    case kStageAttack:
      // Rate 0.01 with multiplier 4 over 100 samples adds 0.25.
      state.mPosition += s.mAttackRate.Load() / multiplier * elapsed;
      if (state.mPosition >= 1.)
      {
        // Progress beyond 1 is dropped, so one evaluation crosses at most one stage boundary,
        // however much time has passed.
        state.mStage = kStageDecay | releaseFlag;
        state.mPosition = 1.;
      }
      value = CurveAt(bank.mCurveTable, s.mAttackCurve.Load(), state.mPosition) * spans.peakSpan +
              spans.idle;
      break;
    case kStageDecay:
      state.mPosition -= s.mDecayRate.Load() / multiplier * elapsed;
      if (state.mPosition < 0.)
      {
        state.mStage = kStageSustain | releaseFlag;
        state.mPosition = 0.;
      }
      value = CurveAt(bank.mCurveTable, s.mDecayCurve.Load(), state.mPosition) * spans.decaySpan +
              spans.sustain;
      break;
    case kStageSustain:
      value = spans.sustain;
      break;
    default:
      return 0.f;
  }
  if (!releaseFlag)
    return value;

  state.mReleasePosition -= s.mReleaseRate.Load() / multiplier * elapsed;
  if (state.mReleasePosition < 0.)
  {
    state.mStage = kStageIdle;
    state.mReleasePosition = 0.;
  }
  // Release scales the distance from idle: value 0.8, idle 0.2 and a curve reading of 0.5 give
  // 0.5.
  return spans.idle + (value - spans.idle) *
                          CurveAt(bank.mCurveTable, s.mReleaseCurve.Load(), state.mReleasePosition);
}

void AdvanceLfo(GroupLfo& lfo, int64_t now)
{
  // Voices and channels asking at the same time share one step; only the first call moves the
  // phase.
  if (now <= lfo.mLastTime)
    return;
  const double phase =
      std::fmod(static_cast<double>(now - lfo.mLastTime) * lfo.mRate.Load() + lfo.mPhase, 1.);
  // A phase that is not finite would otherwise carry over into every later step.
  lfo.mPhase = std::isfinite(phase) && phase >= 0. ? phase : 0.;
  lfo.mLastTime = now;
}

double EvaluateGroupLevel(EnvelopeBank& bank, int voice, int group, int channel, int64_t now)
{
  const double envelope = EvaluateEnvelope(bank, GetEnvelope(bank, voice, group), now);
  GroupLfo& lfo = bank.mLfos[group];
  AdvanceLfo(lfo, now);
  // Envelope 0.7 with amount 0.5 gives 1.2 at phase 0, clamped to 1, and 0.2 at phase 0.5.
  return ClampUnit(envelope + LfoTriangle(lfo.mPhase) * LfoAmount(lfo, channel));
}
