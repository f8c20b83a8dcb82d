#include "SynthFilter.h"

#include "SynthFilterPasses.inl"

void RunFilterPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames) { FilterPass(e, s, start, frames); }

void RunOutputPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames, double* left, double* right)
{
  OutputPass(e, s, start, frames, left, right);
}
