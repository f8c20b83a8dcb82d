// The AVX2 build of the preview shape: eight points at a time, the same arithmetic, operation for
// operation, as ShapePoint in SynthMeters.cpp.
#include <immintrin.h>

#include "SynthEngine.h"
#include "SynthMeters.h"
#include "SynthOscillator.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace
{
// float(double(i) * period / points) for i = first .. first + 7.
__m256 CyclePositions(int first, double period, double points)
{
  // A register holds four doubles, so eight points take two halves. Working in double and rounding
  // to float once, at the end, matches the scalar result.
  const __m128i lo = _mm_setr_epi32(first, first + 1, first + 2, first + 3);
  const __m128i hi = _mm_add_epi32(lo, _mm_set1_epi32(4));
  const __m256d p = _mm256_set1_pd(period);
  const __m256d n = _mm256_set1_pd(points);
  const __m128 a = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(lo), p), n));
  const __m128 b = _mm256_cvtpd_ps(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(hi), p), n));
  // The high half is the first argument.
  return _mm256_set_m128(b, a);
}

// Handles whole groups of eight only; the caller passes a count that is a multiple of 8 and
// computes the rest itself.
void ComputeShapeAvx2(const float* modSine, const int32_t* shaping, const float* wave,
                      const WavePreviewCache::Key& k, float* shape, int count, int points)
{
  const __m256 step = _mm256_set1_ps(k.mModulatorStep);
  const __m256 rise = _mm256_set1_ps(k.mRise);
  const __m256 halfRise = _mm256_set1_ps(0.5f * k.mRise);
  const __m256 fall = _mm256_set1_ps(1.f - k.mRise);
  const __m256 depth = _mm256_set1_ps(k.mDepth);
  const __m256 two = _mm256_set1_ps(2.f);
  const __m256 one = _mm256_set1_ps(1.f);
  const __m256 positions = _mm256_set1_ps(4096.f);
  const __m256i lastPosition = _mm256_set1_epi32(kCurvePointCount);
  const __m256i zero = _mm256_setzero_si256();
  // Row starts are multiplied out once here, so each lookup below only adds a column.
  const __m256i shapingRow = _mm256_set1_epi32(k.mShapingRow * kCurveRowLength);
  const __m256i shapingRiseRow = _mm256_set1_epi32(k.mShapingRiseRow * kCurveRowLength);
  const __m256i saturationRow = _mm256_set1_epi32(k.mSaturationRow * kCurveRowLength);
  const __m256i saturationRiseRow = _mm256_set1_epi32(k.mSaturationRiseRow * kCurveRowLength);
  for (int i = 0; i + 8 <= count; i += 8)
  {
    const __m256 cycle = CyclePositions(i, k.mPeriod, points);
    // Truncates like the scalar cast, then wraps into the 65536-entry sine: index 65537 reads
    // entry 1.
    const __m256i modIndex = _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(cycle, step)),
                                              _mm256_set1_epi32(0xffff));
    const __m256 mod = _mm256_i32gather_ps(modSine, modIndex, 4);
    // Added left to right as in ShapePoint, because another order could round differently.
    const __m256 x = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(cycle, two), halfRise),
                                   _mm256_mul_ps(depth, mod));
    const __m256 pos = _mm256_sub_ps(x, _mm256_floor_ps(x));
    const __m256 rising = _mm256_cmp_ps(rise, pos, _CMP_GT_OQ);
    // Both slopes are computed for all eight points and one is discarded. With rise 0 no point is
    // rising, so the division by zero here is never selected; with rise 1 the same holds for the
    // falling slope.
    const __m256 up = _mm256_div_ps(pos, rise);
    const __m256 down = _mm256_sub_ps(one, _mm256_div_ps(_mm256_sub_ps(pos, rise), fall));
    // Takes the second operand where the mask is set. With rise 0.25, positions 0.125 and 0.625
    // both give phase 0.5, which is table position 2048.
    const __m256 phase = _mm256_blendv_ps(down, up, rising);
    __m256i position = _mm256_cvttps_epi32(_mm256_mul_ps(phase, positions));
    position = _mm256_min_epi32(_mm256_max_epi32(position, zero), lastPosition);
    const __m256i risingInt = _mm256_castps_si256(rising);
    // The mask is all ones or all zeros across each 32-bit lane, so the byte-wise blend picks
    // whole integers.
    const __m256i shapeRow = _mm256_blendv_epi8(shapingRow, shapingRiseRow, risingInt);
    const __m256i satRow = _mm256_blendv_epi8(saturationRow, saturationRiseRow, risingInt);
    // The shaping table's result is the column in the wave table, so the second gather has to wait
    // for this one.
    const __m256i bent = _mm256_i32gather_epi32(shaping, _mm256_add_epi32(shapeRow, position), 4);
    _mm256_storeu_ps(shape + i, _mm256_i32gather_ps(wave, _mm256_add_epi32(satRow, bent), 4));
  }
}
}  // namespace

#pragma GCC pop_options

void ComputePreviewShapeAvx2(const SynthEngine& e, const WavePreviewCache::Key& key, float* shape,
                             int count, int points)
{
  // A count of 500 gives 496 points here and leaves 4 to the scalar code.
  const int vectorCount = count / 8 * 8;
  // The full point count is passed along, not the vector count, since it sets the spacing of the
  // points over the period.
  ComputeShapeAvx2(e.mTables.mModulatorSine, e.mTables.mShaping, WaveRows(e, key.mSine), key, shape,
                   vectorCount, points);
  ComputePreviewShapeRange(e, key, shape, vectorCount, count, points);  // the last few points
}
