#pragma once
// One run of a segment: the oscillator, filter and output passes over up to kRunFrames samples
// from the engine's sample counter, adding into left and right and advancing the counter. The
// deferred-write lists must be empty at the start. [audio-thread]
#include <cstdint>

#include "SynthEngine.h"

// The three passes one after the other (for any x86-64 processor).
void RunPassesScalar(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                     double* right);

// The three passes fused into one loop, built for AVX2 and for AVX-512: the same bits.
void RunPassesAvx2(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                   double* right);
void RunPassesAvx512(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                     double* right);
