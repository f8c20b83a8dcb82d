/*
 * Turns key events and half-cycle boundaries into the pitch, amplitude, FM, filter and curve-row
 * values the lanes run on. A note-on picks a voice slot, restarts its envelopes and writes its
 * pitch, amplitude, FM and filter values outright; each later boundary moves them towards freshly
 * evaluated targets. Voice v owns lanes 2v and 2v + 1, one per channel. Jitter and detune come
 * from one running noise index, so adding, dropping or reordering a NextNoise call changes the
 * draws after it.
 */
#include "SynthVoices.h"

#include <cmath>

namespace
{
// Share of a noise value mixed into a group's level: at 0.01, a level of 0.5 with noise 1 becomes
// 0.505.
constexpr float kJitterSymmetry = 0.01f;
constexpr float kJitterOther = 0.003f;
// Smoothing steps are taken per boundary, not per unit of time: at 0.2 a value heading from 0 to 1
// passes 0.2, 0.36 and 0.488.
constexpr float kGroupSmoothing = 0.2f;
constexpr float kIncrementSmoothing = 0.15f;
// The groups a lane steers itself with, in the order a note-on takes their noise values.
constexpr int kNoteOnGroupOrder[] = {kGroupFm, kGroupFilter, kGroupSymmetry, kGroupSaturation,
                                     kGroupShaping};

float BaseIncrement(double keyFrequency, float sampleRate)
{
  return static_cast<float>(keyFrequency / (static_cast<double>(sampleRate) * kSubSteps));
}

// Carrier cycles per sub-step of a voice: base pitch with vibrato, bend, FM period and detune d.
float VoiceIncrement(SynthEngine& e, const SegmentSettings& s, int voice, float detune, int64_t now)
{
  GroupLfo& vibrato = e.mEnvelopes.mLfos[kGroupAmp];
  // The LFO must be brought up to `now` before its phase is read; the voice's own offset then
  // shifts it.
  AdvanceLfo(vibrato, now);
  const double x = std::fmod(vibrato.mPhase + e.mVibratoOffset[voice], 1.);
  const double depth = e.mVibratoWheel.Load() * e.mModWheel.Load() + e.mVibratoDepth.Load();
  const float base = e.mEnvelopes.mBaseIncrements[voice];
  const float vibrated = static_cast<float>(LfoTriangle(x) * depth * base * 0.1 + base);
  const float inc =
      static_cast<float>(vibrated * e.mBendFactor.Load()) * static_cast<float>(s.mFm.mPeriod);
  // A detune of 0.5 is neutral; 0 and 1 land 0.5 % below and above.
  return static_cast<float>(inc + (detune - 0.5) * inc * 0.01);
}

float AmplitudeTarget(SynthEngine& e, int voice, int64_t now)
{
  const float env =
      EvaluateEnvelope(e.mEnvelopes, GetEnvelope(e.mEnvelopes, voice, kGroupAmp), now);
  return static_cast<float>(env * e.mVoiceAmpFactor[voice] * e.mMasterGain.Load());
}

float FmDepthOf(float s)
{
  // A signed square, fine around the centre: 0.5 gives 0, 0.75 gives 0.25 and 0.25 gives -0.25.
  const float b = 2.f * s - 1.f;
  return (b < 0.f ? -b : b) * b;
}

float FilterCoefOf(float s) { return s * 0.54f * s; }

// The group's level with its jitter, smoothed into the voice's stored value.
float SmoothGroup(SynthEngine& e, int voice, int group, int channel, float jitter, int64_t now)
{
  const double level = EvaluateGroupLevel(e.mEnvelopes, voice, group, channel, now);
  float& smooth = e.mGroupSmooth[channel][group][voice];
  const double jittered = level + (NextNoise(e) - level) * jitter;
  smooth = static_cast<float>(ClampUnit(smooth + (jittered - smooth) * kGroupSmoothing));
  return smooth;
}

// Truncates to a row and returns that row's offset in a flat table: 0.5 gives row 512, and 1 gives
// row 1024, which the table has to include.
int32_t RowOffset(float s) { return static_cast<int32_t>(ClampUnit(s) * 1024.) * kCurveRowLength; }

// Takes off or adds one cycle at most, enough for arguments from -1.5 to 1.5.
float Wrap(float x) { return x < -0.5f ? x + 1.f : (x > 0.5f ? x - 1.f : x); }

// A value that is not a number or infinite cannot be carried on; 0 restarts the quantity.
void ZeroIfNotFinite(float& x)
{
  if (!std::isfinite(x))
    x = 0.f;
}

// Sets phase and slope for the coming half cycle so the lane drifts back onto the schedule of a
// rise of length `rise` centred on cycle position 0. Returns true when the phase now rises.
bool TurnHalfCycle(LaneState& L, int m, float rise)
{
  const float fall = 1.f - rise;
  // Cycle position with the FM offset included. fmod keeps the sign of its dividend, so the added
  // 4 keeps sums down to -4 from giving a negative position.
  const float c = std::fmod(L.mFmDepth[m] * L.mModPrev[m] + L.mCycles[m] + 4.f, 1.f);
  const float v = L.mFmDepth[m] * L.mModDelta[m] + L.mIncrement[m];
  // Signed distances from here to the scheduled bottom and top; a rise of 0.5 puts them at 0.75
  // and 0.25.
  const float dB = Wrap(static_cast<float>(1. - 0.5 * rise) - c);
  const float dT = Wrap(static_cast<float>(0.5 * rise) - c);
  float bottomSlope, topSlope;
  if (v >= 0.f)
  {
    // Half the error is taken up per turn: with rise 0.5 and c 0.65 the bottom is still 0.1 ahead,
    // so this rise is stretched to 0.55.
    const float up = rise + dB / 2.f;
    const float down = fall + dT / 2.f;
    bottomSlope = up > 0.f ? up : 0.f;
    topSlope = down > 0.f ? -down : 0.f;
  }
  else
  {
    // Running backwards, the lane leaves the bottom over the falling stretch: the slope is
    // negative, and a negative step still raises the phase.
    const float down = fall + dB / 2.f;
    const float up = rise + dT / 2.f;
    bottomSlope = down > 0.f ? -down : 0.f;
    topSlope = up > 0.f ? up : 0.f;
  }
  float phase = L.mPhase[m];
  float slope;
  if (phase >= 1.f)
  {
    phase = 1.f;
    slope = topSlope;
    // An empty fall leaves nothing to descend, so the lane jumps to the bottom and begins the next
    // half there.
    if (slope == 0.f)
    {
      phase = 0.f;
      slope = bottomSlope;
    }
  }
  else  // at or below 0, or not a number: restart from the bottom
  {
    phase = 0.f;
    slope = bottomSlope;
    if (slope == 0.f)
    {
      phase = 1.f;
      slope = topSlope;
    }
  }
  if (slope == 0.f)  // both halves empty: cannot happen with rise + fall = 1, never divide by 0
    slope = 1.f;
  L.mPhase[m] = phase;
  // Kept as phase per cycle: a half lasting 0.5 cycles gives 2.
  L.mSlope[m] = 1.f / slope;
  return (slope > 0.f) != (v < 0.f);
}
}  // namespace

int ChooseVoice(SynthEngine& e)
{
  const int count = std::min<int>(e.mVoiceCount.Load(), kNumSoundingVoices);
  const auto isIdle = [&](int v)
  { return GetEnvelope(e.mEnvelopes, v, kGroupAmp).mStage == kStageIdle; };
  // Slot 0 is settled here, which lets the loop start at 1; a voice count of 0 also ends up on
  // slot 0.
  if (count <= 1 || isIdle(0))
    return 0;
  int oldest = 0;
  for (int v = 1; v < count; ++v)
  {
    if (isIdle(v))
      return v;
    if (GetEnvelope(e.mEnvelopes, v, kGroupAmp).mStartTime <
        GetEnvelope(e.mEnvelopes, oldest, kGroupAmp).mStartTime)
      oldest = v;
  }
  return oldest;
}

void ApplyNoteOn(SynthEngine& e, const SegmentSettings& s, int key, float velocity, int64_t now)
{
  const int v = ChooseVoice(e);
  e.mVoiceKey[v] = key;
  const double velocityAmp = e.mVelocityAmp.Load();
  const double velocityPeak = e.mVelocityPeak.Load();
  // The amount blends between ignoring velocity and following it: amount 0.5 with velocity 0.6
  // gives 0.8.
  e.mVoiceAmpFactor[v] = static_cast<float>(1. - velocityAmp + velocityAmp * velocity);
  const float peakFactor = static_cast<float>(1. - velocityPeak + velocityPeak * velocity);
  for (int g = 0; g < kNumModGroups; ++g)
    StartEnvelope(GetEnvelope(e.mEnvelopes, v, g), now, peakFactor);

  const double semitones = key + e.mFineTune.Load() + e.mSemitones.Load() - 69;
  e.mVoiceKeyFrequency[v] = 440. * std::exp2(semitones / 12.);
  // VoiceIncrement reads this base, so it has to be in place before the call below.
  e.mEnvelopes.mBaseIncrements[v] = BaseIncrement(e.mVoiceKeyFrequency[v], e.mSampleRate.Load());

  e.mVibratoOffset[v] = NextNoise(e);
  const float detune = NextNoise(e);
  const float inc = VoiceIncrement(e, s, v, detune, now);
  LaneState& L = e.mLanes;
  // Set without smoothing, so the note does not slide in from the slot's previous pitch.
  e.mSmoothedIncrement[v] = L.mIncrement[2 * v] = L.mIncrement[2 * v + 1] = inc;

  const float amp = AmplitudeTarget(e, v, now);
  for (int c = 0; c < 2; ++c)
    e.mOut.mAmpTarget[2 * v + c] = e.mOut.mAmp[2 * v + c] = amp;

  for (int c = 0; c < 2; ++c)
  {
    // Symmetry, saturation and shaping are only stored here; they reach the lane at its next
    // boundary, through SmoothGroup.
    for (int g : kNoteOnGroupOrder)
    {
      const double level = EvaluateGroupLevel(e.mEnvelopes, v, g, c, now);
      const float jitter = g == kGroupSymmetry ? kJitterSymmetry : kJitterOther;
      const float smooth = static_cast<float>(level + (NextNoise(e) - level) * jitter);
      e.mGroupSmooth[c][g][v] = smooth;
      if (g == kGroupFm)
        L.mFmDepth[2 * v + c] = FmDepthOf(smooth);
      else if (g == kGroupFilter)
        e.mOut.mFilterCoef[2 * v + c] = FilterCoefOf(smooth);
    }
  }
  e.mLastVoice = v;
}

void ApplyNoteOff(SynthEngine& e, int key)
{
  for (int v = 0; v < kNumVoiceSlots; ++v)
  {
    if (e.mVoiceKey[v] != key)
      continue;
    for (int g = 0; g < kNumModGroups; ++g)
      ReleaseEnvelope(GetEnvelope(e.mEnvelopes, v, g));
    // Clearing the key keeps a repeated note-off from releasing the slot again; the key frequency
    // stays for the release tail.
    e.mVoiceKey[v] = -1;
  }
}

void RefreshLaneAtBoundary(SynthEngine& e, const SegmentSettings& s, int m, int64_t now)
{
  LaneState& L = e.mLanes;
  const int w = m / 2;
  const int c = m % 2;
  for (float* x : {&L.mCycles[m], &L.mModPrev[m], &L.mModDelta[m], &L.mFmDepth[m], &L.mOscState[m]})
    ZeroIfNotFinite(*x);

  const float detuned = VoiceIncrement(e, s, w, NextNoise(e), now);
  float& smoothed = e.mSmoothedIncrement[w];
  // This filter feeds on its own output, so a single NaN would stay for good without the reset
  // below.
  smoothed += (detuned - smoothed) * kIncrementSmoothing;
  ZeroIfNotFinite(smoothed);
  L.mIncrement[2 * w] = L.mIncrement[2 * w + 1] = smoothed;

  const float amp = AmplitudeTarget(e, w, now);
  e.mAmpWrites.Add(now, 2 * w, amp);
  e.mAmpWrites.Add(now, 2 * w + 1, amp);

  // Increment and FM depth have to be final before TurnHalfCycle, which derives position and
  // direction from them.
  L.mFmDepth[m] = FmDepthOf(SmoothGroup(e, w, kGroupFm, c, kJitterOther, now));
  e.mFilterWrites.Add(now, m, FilterCoefOf(SmoothGroup(e, w, kGroupFilter, c, kJitterOther, now)));

  // Symmetry 0.5 gives a rise of 0.5. The factor 1.8 limits y to 0.9 either way, so the rise stays
  // between about 0.0005 and 0.9995 and neither half vanishes from the setting alone.
  const float y = (SmoothGroup(e, w, kGroupSymmetry, c, kJitterSymmetry, now) - 0.5f) * 1.8f;
  const float curved =
      y >= 0.f ? 1.f - (1.f - y) * (1.f - y) * (1.f - y) : -1.f + (1.f + y) * (1.f + y) * (1.f + y);
  const bool rising = TurnHalfCycle(L, m, (curved + 1.f) * 0.5f);

  const float saturation = SmoothGroup(e, w, kGroupSaturation, c, kJitterOther, now);
  L.mSaturationRow[m] =
      RowOffset(rising && e.mSaturationFlip.Load() ? 1.f - saturation : saturation);
  const float shaping = SmoothGroup(e, w, kGroupShaping, c, kJitterOther, now);
  L.mShapingRow[m] = RowOffset(rising && e.mShapingFlip.Load() ? 1.f - shaping : shaping);
}

void RederiveBaseIncrements(SynthEngine& e, float sampleRate)
{
  for (int v = 0; v < kNumVoiceSlots; ++v)
  {
    // Lanes pick the new base up through the smoothing at their next boundaries.
    if (e.mVoiceKeyFrequency[v] > 0.)
      e.mEnvelopes.mBaseIncrements[v] = BaseIncrement(e.mVoiceKeyFrequency[v], sampleRate);
  }
}
