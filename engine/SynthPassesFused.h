#pragma once
// The fused run of the vector builds: the oscillator, filter and output passes in one loop. The
// filter and output stages of each sample run while the oscillator works on the next sample, so
// their long dependency chains overlap with its table lookups. Per lane the arithmetic is that of
// the scalar passes (SynthOscillatorScalar.cpp, SynthFilter.cpp), operation for operation, and
// every deferred write applies at the same sample: all writes of a sample come from its own
// sub-steps, which are complete before its filter steps begin.
//
// The table reads are issued ahead of their use. The processor starts gathers in program order,
// so a gather whose index is still on its way holds up every gather behind it; each sub-step
// therefore reads the modulator for the next sub-step (it depends only on the carrier count) and
// reads its wave value one sub-step late, once the shaping value it is indexed by has arrived.
// Only the smoother takes the wave value, and nothing else reads the smoother before a
// half-cycle boundary or the end of a sample, where the late read is completed first.
//
// Each vector build (SynthPassesAvx2.cpp, SynthPassesAvx512.cpp) includes this file once, under
// its own target options, after defining in an unnamed namespace the operations where the
// instruction sets differ:
//   __m256 Gather(const float* table, __m256i index) and the same for int32_t: a table read of
//     all eight lanes;
//   int InsideLanes(__m256 phase): one bit per lane whose phase is strictly inside 0..1 (not a
//     number is outside).
// Everything here has internal linkage, so no build ever runs code that was compiled for another
// processor.
#include <immintrin.h>

#include "SynthFilter.h"
#include "SynthOscillator.h"
#include "SynthVoices.h"

namespace
{
struct Lanes
{
  __m256 phase, slope, fmDepth, osc, cycles, increment, modPrev, modDelta;
  __m256i saturationRow, shapingRow;
};

Lanes Load(const LaneState& L)
{
  return {_mm256_load_ps(L.mPhase),
          _mm256_load_ps(L.mSlope),
          _mm256_load_ps(L.mFmDepth),
          _mm256_load_ps(L.mOscState),
          _mm256_load_ps(L.mCycles),
          _mm256_load_ps(L.mIncrement),
          _mm256_load_ps(L.mModPrev),
          _mm256_load_ps(L.mModDelta),
          _mm256_load_si256(reinterpret_cast<const __m256i*>(L.mSaturationRow)),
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
  _mm256_store_ps(L.mModDelta, v.modDelta);
  _mm256_store_si256(reinterpret_cast<__m256i*>(L.mSaturationRow), v.saturationRow);
  _mm256_store_si256(reinterpret_cast<__m256i*>(L.mShapingRow), v.shapingRow);
}

// What the oscillator reads during a run.
struct OscillatorRun
{
  const float* wave;
  const float* modSine;
  const int32_t* shaping;
  float modStep;
};

// Modulator table index of r x cycles, as the scalar ModulatorIndex computes it. For every x in
// (-0.5, 2^31) the rounded product taken modulo 65536 is that index: the scalar reduction
// x - 65536 floor(x / 65536) is exact there and subtracts an even integer, which rounding to
// nearest-even carries through. Any other lane (negative, huge, infinite, not a number) rounds to
// a negative integer and sends the whole vector through the reduction.
__m256i ModulatorIndex(__m256 x)
{
  __m256i rounded = _mm256_cvtps_epi32(x);
  if (__builtin_expect(_mm256_movemask_ps(_mm256_castsi256_ps(rounded)) != 0, 0))
  {
    const __m256 period = _mm256_set1_ps(65536.f);
    const __m256 wraps = _mm256_floor_ps(_mm256_mul_ps(x, _mm256_set1_ps(1.f / 65536.f)));
    const __m256 reduced = _mm256_sub_ps(x, _mm256_mul_ps(period, wraps));
    rounded = _mm256_cvtps_epi32(_mm256_max_ps(reduced, _mm256_setzero_ps()));
  }
  return _mm256_and_si256(rounded, _mm256_set1_epi32(0xffff));
}

constexpr int kAllLanes = (1 << kNumLanes) - 1;

// Shaping table index of a phase that is known to lie in 0..1: the lanes inside a half cycle
// are strictly inside, the refresh puts the others at 0 or 1, so the scalar clamp changes nothing.
__m256i ShapingIndex(__m256 phase, __m256i shapingRow)
{
  return _mm256_add_epi32(_mm256_cvtps_epi32(_mm256_mul_ps(phase, _mm256_set1_ps(4096.f))),
                          shapingRow);
}

__m256 SmoothOsc(__m256 osc, __m256 value)
{
  return _mm256_add_ps(osc, _mm256_mul_ps(_mm256_set1_ps(0.18f), _mm256_sub_ps(value, osc)));
}

// The phase one sub-step on, moved by this sub-step's velocity.
__m256 PhaseAfter(const Lanes& v, __m256 phase, __m256 modDelta)
{
  const __m256 velocity = _mm256_add_ps(_mm256_mul_ps(v.fmDepth, modDelta), v.increment);
  return _mm256_add_ps(phase, _mm256_mul_ps(v.slope, velocity));
}

// The modulator values of the sub-step whose carrier count is `cycles`.
__m256 ReadModulator(const OscillatorRun& run, __m256 cycles)
{
  return Gather(run.modSine, ModulatorIndex(_mm256_mul_ps(_mm256_set1_ps(run.modStep), cycles)));
}

// Refreshes the lanes at a half-cycle boundary (those not in `inside`), in lane order.
void RefreshBoundaryLanes(SynthEngine& e, const SegmentSettings& s, Lanes& v, int inside,
                          int64_t now)
{
  Store(e.mLanes, v);
  for (int l = 0; l < kNumLanes; ++l)
  {
    if (!(inside & (1 << l)))
      RefreshLaneAtBoundary(e, s, l, now);
  }
  v = Load(e.mLanes);
}

struct FilterStages
{
  __m256 s1, s2, s3, s4, k;
};

struct OutputStages
{
  __m256 follower, target, amp, out;
};

// A sample whose oscillator values are done, waiting for its filter and output stages.
struct PendingSample
{
  __m256 x[4];         // the four oscillator values
  __m256 filtered[2];  // the filter outputs after steps 1 and 3
  int64_t time;
};

// Sets lanes of `v` from the list's writes up to sample time t, advancing `next` past them.
__m256 ApplyWrites(__m256 v, const LaneWriteList& list, int& next, int64_t t)
{
  if (next >= list.mCount || list.mEntries[next].mSampleTime > t)
    return v;
  alignas(32) float lanes[kNumLanes];
  _mm256_store_ps(lanes, v);
  for (; next < list.mCount && list.mEntries[next].mSampleTime <= t; ++next)
  {
    const int32_t target = list.mEntries[next].mTarget;
    if (target >= 0 && target < kNumLanes)
      lanes[target] = list.mEntries[next].mValue;
  }
  return _mm256_load_ps(lanes);
}

void FilterStep(FilterStages& f, __m256 x, __m256 res)
{
  f.s1 = _mm256_add_ps(
      f.s1, _mm256_mul_ps(
                f.k, _mm256_sub_ps(_mm256_sub_ps(x, _mm256_mul_ps(res, _mm256_sub_ps(f.s4, f.s1))),
                                   f.s1)));
  f.s2 = _mm256_add_ps(f.s2, _mm256_mul_ps(f.k, _mm256_sub_ps(f.s1, f.s2)));
  f.s3 = _mm256_add_ps(f.s3, _mm256_mul_ps(f.k, _mm256_sub_ps(f.s2, f.s3)));
  f.s4 = _mm256_add_ps(f.s4, _mm256_mul_ps(f.k, _mm256_sub_ps(f.s3, f.s4)));
}

__m256 Abs(__m256 x) { return _mm256_andnot_ps(_mm256_set1_ps(-0.f), x); }

void OutputHalf(OutputStages& o, __m256 osc, __m256 filtered, __m256 knee, __m256 ceiling)
{
  o.follower = _mm256_add_ps(
      o.follower, _mm256_mul_ps(_mm256_set1_ps(0.001f), _mm256_sub_ps(Abs(osc), o.follower)));
  const __m256 headroom = _mm256_sub_ps(_mm256_set1_ps(1.f), o.follower);
  const __m256 gain = _mm256_add_ps(_mm256_mul_ps(headroom, headroom), _mm256_set1_ps(0.875f));
  const __m256 u = _mm256_mul_ps(gain, filtered);
  const __m256 clipped = _mm256_div_ps(_mm256_mul_ps(u, ceiling), _mm256_add_ps(knee, Abs(u)));
  o.amp =
      _mm256_add_ps(o.amp, _mm256_mul_ps(_mm256_set1_ps(0.02f), _mm256_sub_ps(o.target, o.amp)));
  o.out = _mm256_add_ps(o.out, _mm256_mul_ps(_mm256_set1_ps(0.55f),
                                             _mm256_sub_ps(_mm256_mul_ps(o.amp, clipped), o.out)));
}

// Adds the even lanes to *left and the odd ones to *right, each sum in double precision in lane
// order, as the scalar output pass adds them: ((l0 + l2) + l4) + l6.
void AddLanePairs(__m256 out, double* left, double* right)
{
  const __m256d low = _mm256_cvtps_pd(_mm256_castps256_ps128(out));
  const __m256d high = _mm256_cvtps_pd(_mm256_extractf128_ps(out, 1));
  __m128d sum = _mm_add_pd(_mm256_castpd256_pd128(low), _mm256_extractf128_pd(low, 1));
  sum = _mm_add_pd(sum, _mm256_castpd256_pd128(high));
  sum = _mm_add_pd(sum, _mm256_extractf128_pd(high, 1));
  *left += _mm_cvtsd_f64(sum);
  *right += _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
}

// The whole run.
void RunFusedPasses(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                    double* right)
{
  const OscillatorRun run = {WaveRows(e, s.mWaveformSine), e.mTables.mModulatorSine,
                             e.mTables.mShaping, s.mModulatorStep};
  const float fmPeriod = static_cast<float>(s.mFm.mPeriod);
  const __m256 periodVector = _mm256_set1_ps(fmPeriod);
  const __m256 res = _mm256_set1_ps(s.mResonance);
  const float kneeValue = ClipperKnee(s.mDrive);
  const __m256 knee = _mm256_set1_ps(kneeValue);
  const __m256 ceiling = _mm256_set1_ps(1.f + kneeValue);

  OutputLaneState& stages = e.mOut;
  Lanes v = Load(e.mLanes);
  FilterStages f = {_mm256_load_ps(stages.mStage1), _mm256_load_ps(stages.mStage2),
                    _mm256_load_ps(stages.mStage3), _mm256_load_ps(stages.mStage4),
                    _mm256_load_ps(stages.mFilterCoef)};
  OutputStages o = {_mm256_load_ps(stages.mFollower), _mm256_load_ps(stages.mAmpTarget),
                    _mm256_load_ps(stages.mAmp), _mm256_load_ps(stages.mOutState)};
  int nextFilterWrite = 0;
  int nextAmpWrite = 0;

  PendingSample pending{};
  bool hasPending = false;
  const auto filterStep = [&](int step)
  {
    if (step == 0)
      f.k = ApplyWrites(f.k, e.mFilterWrites, nextFilterWrite, pending.time);
    FilterStep(f, pending.x[step], res);
    if (step % 2)
      pending.filtered[step / 2] = f.s4;
  };
  const auto finishPending = [&](double* l, double* r)
  {
    o.target = ApplyWrites(o.target, e.mAmpWrites, nextAmpWrite, pending.time);
    OutputHalf(o, pending.x[0], pending.filtered[0], knee, ceiling);
    OutputHalf(o, pending.x[2], pending.filtered[1], knee, ceiling);
    AddLanePairs(o.out, l, r);
  };

  int64_t now = e.mSampleCounter.Load();
  __m256 mod = ReadModulator(run, v.cycles);  // the coming sub-step's modulator values
  for (int i = 0; i < frames; ++i, ++now)
  {
    __m256 x[4];
    // Whether the sub-step before this one still has its wave value to read, and its index.
    bool late = false;
    __m256i lateIndex = _mm256_setzero_si256();
    // Reads that wave value into the smoother. When `step` (the sub-step after the late one)
    // starts a quarter, the smoother is now the output of the quarter before.
    const auto finishLate = [&](int step)
    {
      v.osc = SmoothOsc(v.osc, Gather(run.wave, lateIndex));
      if (step % 4 == 0)
        x[step / 4 - 1] = v.osc;
      late = false;
    };
    for (int quarter = 0; quarter < 4; ++quarter)
    {
#pragma GCC unroll 4
      for (int position = 0; position < 4; ++position)
      {
        const int step = 4 * quarter + position;
        v.modDelta = _mm256_sub_ps(mod, v.modPrev);
        const int inside = InsideLanes(v.phase);
        if (__builtin_expect(inside != kAllLanes, 0))
        {
          if (late)
            finishLate(step);  // the refresh reads the smoother
          RefreshBoundaryLanes(e, s, v, inside, now);
        }
        const __m256 nextCycles = _mm256_add_ps(v.cycles, v.increment);
        mod = ReadModulator(run, nextCycles);
        const __m256i bent = Gather(run.shaping, ShapingIndex(v.phase, v.shapingRow));
        if (late)
          finishLate(step);
        late = true;
        lateIndex = _mm256_add_epi32(bent, v.saturationRow);
        v.phase = PhaseAfter(v, v.phase, v.modDelta);
        v.cycles = nextCycles;
        v.modPrev = _mm256_add_ps(v.modPrev, v.modDelta);
      }
      if (hasPending)
        filterStep(quarter);  // the previous sample's, in the shadow of this one's lookups
    }
    finishLate(kSubSteps);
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
      mod = ReadModulator(run, v.cycles);  // read ahead from the count before its reduction
    }
    if (hasPending)
      finishPending(left + i - 1, right + i - 1);
    for (int q = 0; q < 4; ++q)
      pending.x[q] = x[q];
    pending.time = now;
    hasPending = true;
  }
  if (hasPending)
  {
    for (int step = 0; step < 4; ++step)
      filterStep(step);
    finishPending(left + frames - 1, right + frames - 1);
  }

  Store(e.mLanes, v);
  _mm256_store_ps(stages.mStage1, f.s1);
  _mm256_store_ps(stages.mStage2, f.s2);
  _mm256_store_ps(stages.mStage3, f.s3);
  _mm256_store_ps(stages.mStage4, f.s4);
  _mm256_store_ps(stages.mFilterCoef, f.k);
  _mm256_store_ps(stages.mFollower, o.follower);
  _mm256_store_ps(stages.mAmpTarget, o.target);
  _mm256_store_ps(stages.mAmp, o.amp);
  _mm256_store_ps(stages.mOutState, o.out);
  e.mSampleCounter.Store(now);
}
}  // namespace
