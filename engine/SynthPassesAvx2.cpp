// The AVX2 build of a run: the fused passes, one sub-step of all eight lanes at a time.
#include <immintrin.h>

#include "SynthPasses.h"

bool CpuSupportsAvx2() { return __builtin_cpu_supports("avx2"); }

#pragma GCC push_options
#pragma GCC target("avx2")

#include "SynthPassesFused.h"

void RunPassesAvx2(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                   double* right)
{
  RunFusedPasses(e, s, frames, left, right,
                 [&](const OscillatorRun& run, Lanes& v, int64_t now)
                 {
                   for (int step = 0; step < kSubSteps / 4; ++step)
                     SubStep(e, s, run, v, now);
                 });
}

#pragma GCC pop_options
