// The AVX2 build of the filter and output passes.
#include "SynthFilter.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "SynthFilterPasses.inl"

void RunFilterPassAvx2(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames) { FilterPass(e, s, start, frames); }

void RunOutputPassAvx2(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames, double* left, double* right)
{
  OutputPass(e, s, start, frames, left, right);
}

#pragma GCC pop_options
