#include <cmath>
#include <immintrin.h>

#include "SynthOscillator.h"
#include "SynthVoices.h"

namespace
{
// Round to nearest, ties to even, exactly as the vector conversion does.
int32_t Nearest(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }

// The vector max and min: the second operand wins when either is not a number.
float Max(float a, float b) { return a > b ? a : b; }
float Min(float a, float b) { return a < b ? a : b; }

// Modulator table index of r x cycles. Reduced modulo 65536 in floating point first (exact for
// every value the product can have), so no integer overflows at high carriers and large ratios.
int32_t ModulatorIndex(float x)
{
  const float reduced = x - 65536.f * std::floor(x * (1.f / 65536.f));
  return Nearest(Max(reduced, 0.f)) & 0xffff;
}

// Shaping position of a phase; anything outside 0..1, not a number included, is clamped first.
int32_t PhasePosition(float phase) { return Nearest(Min(Max(phase, 0.f), 1.f) * 4096.f); }

void SubStep(SynthEngine& e, const SegmentSettings& s, const float* wave, int64_t now)
{
  LaneState& L = e.mLanes;
  const float* modSine = e.mTables.mModulatorSine;
  for (int l = 0; l < kNumLanes; ++l)
    L.mModDelta[l] = modSine[ModulatorIndex(s.mModulatorStep * L.mCycles[l])] - L.mModPrev[l];
  for (int l = 0; l < kNumLanes; ++l)
  {
    if (!(L.mPhase[l] > 0.f && L.mPhase[l] < 1.f))
      RefreshLaneAtBoundary(e, s, l, now);
  }
  for (int l = 0; l < kNumLanes; ++l)
  {
    const int32_t bent = e.mTables.mShaping[PhasePosition(L.mPhase[l]) + L.mShapingRow[l]];
    const float value = wave[bent + L.mSaturationRow[l]];
    L.mOscState[l] += kOscSmoothing * (value - L.mOscState[l]);
    L.mPhase[l] += L.mSlope[l] * (L.mFmDepth[l] * L.mModDelta[l] + L.mIncrement[l]);
    L.mCycles[l] += L.mIncrement[l];
    L.mModPrev[l] += L.mModDelta[l];
  }
}
}  // namespace

float ReduceCycles(float cycles, float period) { return std::fmod(cycles, period); }

void RunOscillatorPassScalar(SynthEngine& e, const SegmentSettings& s, int frames)
{
  const float* wave = WaveRows(e, s.mWaveformSine);
  const float period = static_cast<float>(s.mFm.mPeriod);
  float* out = e.mOscOutput.get();
  int64_t now = e.mSampleCounter.Load();
  for (int i = 0; i < frames; ++i, ++now)
  {
    for (int quarter = 0; quarter < 4; ++quarter)
    {
      for (int step = 0; step < kSubSteps / 4; ++step)
        SubStep(e, s, wave, now);
      for (int l = 0; l < kNumLanes; ++l)
        out[l] = e.mLanes.mOscState[l];
      out += kNumLanes;
    }
    for (float& cycles : e.mLanes.mCycles)
    {
      if (cycles >= period)
        cycles = ReduceCycles(cycles, period);
    }
  }
  e.mSampleCounter.Store(now);
}
