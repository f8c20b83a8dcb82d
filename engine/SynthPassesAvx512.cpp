// The AVX-512 build of a run (SynthPassesFused.h): the same eight-lane code, with the 32 vector
// registers and the mask registers of AVX-512VL.

// GCC 12's AVX-512 intrinsics start their results from a deliberately undefined vector and then
// warn about it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "SynthPasses.h"

bool CpuSupportsAvx512()
{
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512dq");
}

#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512vl,avx512dq")

#include "SynthPassesFused.h"

void RunPassesAvx512(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                     double* right)
{
  RunFusedPasses(e, s, frames, left, right);
}

#pragma GCC pop_options
