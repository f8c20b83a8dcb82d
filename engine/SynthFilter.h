#pragma once
// The filter and output passes over one segment: a four-pole resonant low-pass per lane at four
// times the sample rate, then level-dependent gain, the soft clipper, the amplitude and a one-pole
// output filter at twice the sample rate, summed into the stereo output. [audio-thread]
#include <cstdint>

#include "SynthEngine.h"

// The output stage's constants, shared by the scalar pass and the vector builds, which must give
// the same bits. Each runs twice per sample, once per half.
inline constexpr float kFollowerRate = 0.001f;  // the level follower's step towards |oscillator|
inline constexpr float kGainFloor = 0.875f;     // the gain is (1 - level)^2 plus this
inline constexpr float kAmpGlide = 0.02f;       // the amplitude's step towards its target
inline constexpr float kOutputPole = 0.55f;     // the one-pole output filter's coefficient

// The soft clipper's knee k for a drive 0..1: y = u (1 + k) / (k + |u|).
float ClipperKnee(double drive);

// Filters the segment's oscillator output (starting at sample time `start`) into the filter
// output buffer, applying the filter deferred writes at their samples.
void RunFilterPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames);

// Adds the segment's lane outputs into left and right, applying the amplitude deferred writes.
void RunOutputPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames,
                   double* left, double* right);
