// The AVX-512 build of a run (SynthPassesFused.inc): the same eight-lane code, with the 32 vector
// registers of AVX-512VL, its gathers that take their lane mask in a mask register, and the
// boundary test done in mask registers.

// GCC 12's AVX-512 intrinsics start their results from a deliberately undefined vector and then
// warn about it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "SynthPasses.h"

#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512dq")

namespace
{
__m256 Gather(const float* table, __m256i index)
{
  return _mm256_mmask_i32gather_ps(_mm256_setzero_ps(), 0xff, index, table, 4);
}

__m256i Gather(const int32_t* table, __m256i index)
{
  return _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), 0xff, index, table, 4);
}

int InsideLanes(__m256 phase)
{
  const __mmask8 positive = _mm256_cmp_ps_mask(phase, _mm256_setzero_ps(), _CMP_GT_OQ);
  return _mm256_mask_cmp_ps_mask(positive, phase, _mm256_set1_ps(1.f), _CMP_LT_OQ);
}
}  // namespace

#include "SynthPassesFused.inc"

void RunPassesAvx512(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                     double* right)
{
  RunFusedPasses(e, s, frames, left, right);
}

#pragma GCC pop_options
