// The AVX2 build of a run (SynthPassesFused.h).
#include <immintrin.h>

#include "SynthPasses.h"

bool CpuSupportsAvx2() { return __builtin_cpu_supports("avx2"); }

#pragma GCC push_options
#pragma GCC target("avx2")

#include "SynthPassesFused.h"

void RunPassesAvx2(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                   double* right)
{
  RunFusedPasses(e, s, frames, left, right);
}

#pragma GCC pop_options
