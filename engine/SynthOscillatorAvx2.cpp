// The AVX2 build of the oscillator pass; same arithmetic, operation for operation, as the scalar
// build in SynthOscillatorScalar.cpp.
#include <immintrin.h>

#include "SynthOscillator.h"
#include "SynthVoices.h"

// Stands before the target options, so the check itself needs no AVX2.
bool CpuSupportsAvx2() { return __builtin_cpu_supports("avx2"); }

#pragma GCC push_options
#pragma GCC target("avx2")

namespace
{
// Register copy of the lane state. The modulator change is kept apart, so whoever calls Load or
// Store must move mModDelta as well.
struct Lanes
{
  __m256 phase, slope, fmDepth, osc, cycles, increment, modPrev;
  __m256i saturationRow, shapingRow;
};

// The aligned loads need each lane array on a 32-byte boundary.
Lanes Load(const LaneState& L)
{
  return {_mm256_load_ps(L.mPhase), _mm256_load_ps(L.mSlope), _mm256_load_ps(L.mFmDepth),
          _mm256_load_ps(L.mOscState), _mm256_load_ps(L.mCycles), _mm256_load_ps(L.mIncrement),
          _mm256_load_ps(L.mModPrev), _mm256_load_si256(reinterpret_cast<const __m256i*>(L.mSaturationRow)),
          _mm256_load_si256(reinterpret_cast<const __m256i*>(L.mShapingRow))};
}

void Store(LaneState& L, const Lanes& v)
{
  _mm256_store_ps(L.mPhase, v.phase);
  _mm256_store_ps(L.mSlope, v.slope);
  _mm256_store_ps(L.mFmDepth, v.fmDepth);
  _mm256_store_ps(L.mOscState, v.osc);
  _mm256_store_ps(L.mCycles, v.cycles);
  _mm256_store_ps(L.mIncrement, v.increment);
  _mm256_store_ps(L.mModPrev, v.modPrev);
  _mm256_store_si256(reinterpret_cast<__m256i*>(L.mSaturationRow), v.saturationRow);
  _mm256_store_si256(reinterpret_cast<__m256i*>(L.mShapingRow), v.shapingRow);
}
} // namespace

void RunOscillatorPassAvx2(SynthEngine& e, const SegmentSettings& s, int frames)
{
  const float* wave = WaveRows(e, s.mWaveformSine);
  const float* modSine = e.mTables.mModulatorSine;
  const int* shaping = e.mTables.mShaping;
  const __m256 zero = _mm256_setzero_ps();
  const __m256 one = _mm256_set1_ps(1.f);
  const __m256 modStep = _mm256_set1_ps(s.mModulatorStep);
  const __m256 period = _mm256_set1_ps(65536.f);
  const __m256 invPeriod = _mm256_set1_ps(1.f / 65536.f);
  const __m256 positions = _mm256_set1_ps(4096.f);
  const __m256 smoothing = _mm256_set1_ps(0.18f);
  const __m256i modMask = _mm256_set1_epi32(0xffff);
  const float fmPeriod = static_cast<float>(s.mFm.mPeriod);
  const __m256 periodVector = _mm256_set1_ps(fmPeriod);

  LaneState& L = e.mLanes;
  Lanes v = Load(L);
  __m256 modDelta = _mm256_load_ps(L.mModDelta);
  float* out = e.mOscOutput.get();
  int64_t now = e.mSampleCounter.Load();
  for (int i = 0; i < frames; ++i, ++now)
  {
    for (int quarter = 0; quarter < 4; ++quarter)
    {
      for (int step = 0; step < kSubSteps / 4; ++step)
      {
        const __m256 x = _mm256_mul_ps(modStep, v.cycles);
        // Takes x modulo 65536 before the integer conversion: 65537.5 has one full period, leaves
        // 1.5 and rounds to index 2.
        const __m256 reduced = _mm256_sub_ps(x, _mm256_mul_ps(period, _mm256_floor_ps(_mm256_mul_ps(x, invPeriod))));
        // With zero as the second operand, max turns a NaN into 0. The mask handles rounding up to
        // the period: 65535.75 becomes 65536, then index 0.
        const __m256i modIndex = _mm256_and_si256(_mm256_cvtps_epi32(_mm256_max_ps(reduced, zero)), modMask);
        // Taken for all lanes before any refresh, as in the scalar build.
        modDelta = _mm256_sub_ps(_mm256_i32gather_ps(modSine, modIndex, 4), v.modPrev);

        // Ordered comparisons are false for NaN, so such a lane counts as outside, as do phases of
        // exactly 0 or 1.
        const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(v.phase, zero, _CMP_GT_OQ), _mm256_cmp_ps(v.phase, one, _CMP_LT_OQ));
        if (_mm256_movemask_ps(inside) != 0xff)
        {
          // With lanes 0 and 3 outside, the inside mask is 0xf6 and this gives 0x09.
          const int boundary = ~_mm256_movemask_ps(inside) & 0xff;
          // The refresh works on the engine's lane state, not on these registers, so they are
          // written back first and reloaded afterwards.
          Store(L, v);
          _mm256_store_ps(L.mModDelta, modDelta);
          for (int l = 0; l < kNumLanes; ++l)
          {
            if (boundary & (1 << l))
              RefreshLaneAtBoundary(e, s, l, now);
          }
          v = Load(L);
          modDelta = _mm256_load_ps(L.mModDelta);
        }

        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v.phase, zero), one);
        // Phase 0.25 gives position 1024 and phase 1 gives 4096, so a shaping row is read at 4097
        // positions.
        const __m256i position = _mm256_add_epi32(_mm256_cvtps_epi32(_mm256_mul_ps(clamped, positions)), v.shapingRow);
        const __m256i bent = _mm256_i32gather_epi32(shaping, position, 4);
        const __m256 value = _mm256_i32gather_ps(wave, _mm256_add_epi32(bent, v.saturationRow), 4);
        // From 0 towards a steady 1, the smoother goes to 0.18, then 0.3276.
        v.osc = _mm256_add_ps(v.osc, _mm256_mul_ps(smoothing, _mm256_sub_ps(value, v.osc)));
        const __m256 velocity = _mm256_add_ps(_mm256_mul_ps(v.fmDepth, modDelta), v.increment);
        // The phase may step past 0 or 1 here; the inside test of the next sub-step catches it.
        v.phase = _mm256_add_ps(v.phase, _mm256_mul_ps(v.slope, velocity));
        v.cycles = _mm256_add_ps(v.cycles, v.increment);
        // Brings modPrev up to the modulator value just read, so the next difference covers one
        // sub-step.
        v.modPrev = _mm256_add_ps(v.modPrev, modDelta);
      }
      // Four stores per sample, so the buffer needs 32 floats for each frame.
      _mm256_storeu_ps(out, v.osc);
      out += kNumLanes;
    }
    // Tested once per sample, not per sub-step, to match the scalar build. A count equal to the
    // period is reduced too: with period 3, 3 becomes 0 and 3.25 becomes 0.25.
    const int due = _mm256_movemask_ps(_mm256_cmp_ps(v.cycles, periodVector, _CMP_GE_OQ));
    if (due)
    {
      alignas(32) float cycles[kNumLanes];
      _mm256_store_ps(cycles, v.cycles);
      for (int l = 0; l < kNumLanes; ++l)
      {
        if (due & (1 << l))
          cycles[l] = ReduceCycles(cycles[l], fmPeriod);
      }
      v.cycles = _mm256_load_ps(cycles);
    }
  }
  // Until here the engine's copy is stale except after a refresh; the next run resumes from what
  // is stored now.
  Store(L, v);
  _mm256_store_ps(L.mModDelta, modDelta);
  e.mSampleCounter.Store(now);
}

#pragma GCC pop_options
