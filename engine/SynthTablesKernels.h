#pragma once
// The vector loops of the table build, compiled once per instruction set and chosen by the
// processor that runs. Used only by SynthTablesBuild.cpp (and its tests).

#include "SynthTables.h"

#include <cstdint>
#include <memory>
#include <vector>

// Steps of the shaping searches that neighbouring entries walk together before the kernel takes
// over, and a row length padded to whole batches of the kernel.
constexpr int kShapingSearchSteps = 32;
constexpr int kSharedShapingSearchSteps = 8;
constexpr int kShapingSearchBatch = 32;
constexpr int kPaddedShapingRowLength =
    (kCurveRowLength + kShapingSearchBatch - 1) / kShapingSearchBatch * kShapingSearchBatch;

struct SynthTableKernels
{
  // Runs the remaining steps of a shaping row's searches for its kPaddedShapingRowLength entries:
  // positions[l] holds s after the shared steps and receives the final s. factor is 1.5 (1 - L).
  // Bit for bit the scalar search. [any-thread]
  void (*mFinishShapingSearches)(double factor, double* positions);

  // Estimates y = 1 - (1 - x^(1/e))^e at count points (a multiple of 8) given by logOfX = ln x,
  // with exponent e and inverse = 1/e, and bounds the distance from the estimate to both the
  // true value and the value that the same formula gives with the C library's pow: the result
  // computed with pow lies within values[i] +/- bounds[i]. A bound is infinite where the
  // estimate cannot be trusted (x = 0, points too close to 1). [any-thread]
  void (*mCurvePoints)(double exponent, double inverse, const double* logOfX, int count,
                       double* values, double* bounds);

  // The float entries that count estimates settle: out[i] = float(values[i]) where every value
  // within the bound rounds to the same float, NaN where the entry is left to pow. [any-thread]
  void (*mSettleFloats)(const double* values, const double* bounds, int count, float* out);

  // The same for the saturation offsets trunc(y 2^20 / 6): kUnsettledOffset where the entry is
  // left to pow. [any-thread]
  void (*mSettleOffsets)(const double* values, const double* bounds, int count, int32_t* out);
};

// Marks a saturation offset left to pow; real offsets lie within +/-174763.
constexpr int32_t kUnsettledOffset = INT32_MIN;

// The kernels for the processor that runs: the fastest set it supports. [any-thread]
const SynthTableKernels& GetSynthTableKernels();

// Every set the processor supports, fastest first; all of them compute the same bits.
// [any-thread]
std::vector<const SynthTableKernels*> GetSupportedSynthTableKernels();

// BuildSynthTables with the given set in place of the processor's fastest, so that each set can be
// checked against the others on whole tables. [any-thread]
std::unique_ptr<SynthTables> BuildSynthTables(int threadCount, const SynthTableKernels& kernels);
