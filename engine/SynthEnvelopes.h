#pragma once
// Envelopes and LFOs of the six modulation groups. Both are evaluated lazily: each keeps the sample
// time it was last evaluated at and advances by the elapsed samples when asked for its value.
#include <cstdint>

#include "ParamTable.h"
#include "RelaxedAtomic.h"
#include "SynthTables.h"

inline constexpr int kNumModGroups = kNumParamGroups;

inline constexpr int kNumVoiceSlots = 8;

enum EEnvelopeStage : int32_t
{
  kStageIdle = 0,
  kStageAttack = 1,
  kStageDecay = 2,
  kStageSustain = 3,
  kStageReleaseFlag = 4
};

// One group's settings. Written by the parameter setter on any thread, read by the render thread.
struct EnvelopeSettings
{
  RelaxedAtomic<float> mPeak{0.f};
  RelaxedAtomic<float> mSustain{0.f};
  RelaxedAtomic<float> mIdle{0.f};
  RelaxedAtomic<float> mAttackRate{1.f};  // progress per sample; 1 skips the stage
  RelaxedAtomic<float> mDecayRate{1.f};
  RelaxedAtomic<float> mReleaseRate{1.f};
  RelaxedAtomic<int32_t> mAttackCurve{512};  // rows of the envelope curve table
  RelaxedAtomic<int32_t> mDecayCurve{512};
  RelaxedAtomic<int32_t> mReleaseCurve{512};
  bool mFixedPeak = false;  // AMP: the attack always rises by 1 and decays by 1 - sustain
};

// One envelope of one voice slot. Render thread only. The level spans are derived from the group's
// settings at each evaluation, so levels follow the knobs while notes sound without the setter
// touching voice state that the render thread owns.
struct EnvelopeState
{
  int32_t mStage = kStageIdle;
  double mPosition = 0.;         // attack 0 -> 1, decay 1 -> 0 (double: long stages must end)
  double mReleasePosition = 0.;  // 1 -> 0 while releasing
  float mPeakFactor = 1.f;       // velocity factor of the peak, set at note-on
  int64_t mStartTime = 0;        // sample time of the last note-on
  int64_t mLastTime = 0;         // sample time of the last evaluation
  const EnvelopeSettings* mSettings = nullptr;
};

struct GroupLfo
{
  double mPhase = 0.;               // 0..1, render thread only
  RelaxedAtomic<double> mRate{0.};  // cycles per sample
  // Left amount; the right amount is its magnitude (mono: both equal, stereo: opposite signs).
  // One field, so a render pass never sees the two channels from different settings.
  RelaxedAtomic<double> mAmount{0.};
  int64_t mLastTime = 0;
};

struct EnvelopeBank
{
  EnvelopeState mStates[kNumVoiceSlots * kNumModGroups];  // voice-major
  EnvelopeSettings mSettings[kNumModGroups];
  GroupLfo mLfos[kNumModGroups];  // the AMP slot drives the vibrato
  RelaxedAtomic<int32_t> mLengthMultiplier{1};
  float mBaseIncrements[kNumVoiceSlots];  // carrier cycles per sub-step at each voice's key
  const float* mCurveTable = nullptr;     // kCurveRowCount x kEnvelopeCurveLength
};

// [main-thread] Links every state to its group's settings; AMP gets its fixed peak.
void InitEnvelopeBank(EnvelopeBank& bank, const float* curveTable);

inline EnvelopeState& GetEnvelope(EnvelopeBank& bank, int voice, int group)
{
  return bank.mStates[voice * kNumModGroups + group];
}

// [audio-thread] Note-on: restarts the envelope from its current level's stage rules.
void StartEnvelope(EnvelopeState& state, int64_t now, float peakFactor);
// [audio-thread] Note-off: an active envelope without the release flag starts releasing.
void ReleaseEnvelope(EnvelopeState& state);
// [audio-thread] Advances the envelope to `now` and returns its value.
float EvaluateEnvelope(const EnvelopeBank& bank, EnvelopeState& state, int64_t now);

// [audio-thread] Advances the LFO's phase to `now`.
void AdvanceLfo(GroupLfo& lfo, int64_t now);
// 1 at phase 0, -1 at phase 0.5.
inline double LfoTriangle(double phase)
{
  const double x = 4. * phase - 2.;
  return (x < 0. ? -x : x) - 1.;
}
inline double LfoAmount(const GroupLfo& lfo, int channel)
{
  const double left = lfo.mAmount.Load();
  return channel == 0 ? left : (left < 0. ? -left : left);
}

// Clamps to 0..1; anything that is not a number becomes 0.
inline double ClampUnit(double v) { return v > 0. ? (v < 1. ? v : 1.) : 0.; }

// [audio-thread] Envelope of the voice plus the group's LFO for the channel, clamped to 0..1
// (groups other than AMP).
double EvaluateGroupLevel(EnvelopeBank& bank, int voice, int group, int channel, int64_t now);
