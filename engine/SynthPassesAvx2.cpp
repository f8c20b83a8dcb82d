// The AVX2 build of a run (SynthPassesFused.inc).
#include <immintrin.h>

#include "SynthPasses.h"

// Defined ahead of the target options, so it runs on processors without AVX2.
bool CpuSupportsAvx2() { return __builtin_cpu_supports("avx2"); }

#pragma GCC push_options
#pragma GCC target("avx2")

namespace
{
// The scale of 4 turns element indices into byte offsets.
__m256 Gather(const float* table, __m256i index) { return _mm256_i32gather_ps(table, index, 4); }

__m256i Gather(const int32_t* table, __m256i index)
{
  return _mm256_i32gather_epi32(table, index, 4);
}

// A NaN lane fails both ordered comparisons, leaving its bit clear.
int InsideLanes(__m256 phase)
{
  return _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(phase, _mm256_setzero_ps(), _CMP_GT_OQ),
                                          _mm256_cmp_ps(phase, _mm256_set1_ps(1.f), _CMP_LT_OQ)));
}
}  // namespace

#include "SynthPassesFused.inc"

// Call only where CpuSupportsAvx2 returned true, since the whole loop uses AVX2 instructions.
void RunPassesAvx2(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                   double* right)
{
  RunFusedPasses(e, s, frames, left, right);
}

#pragma GCC pop_options
