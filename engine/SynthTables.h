#pragma once
// The engine's lookup tables: every curve the oscillator and the envelopes need per sample,
// computed once so that the per-sample path only adds, multiplies and reads tables.
//
// The tables are identical for every engine of the process, so they are built once and shared:
// each engine acquires them at creation and releases them when it goes; the last release frees
// them. Nothing in them changes after the build.

#include <cstdint>
#include <memory>

// Every curve table has one row per curve setting 0..1024.
constexpr int kCurveRowCount = 1025;
// Envelope rows: 4096 curve points and two closing entries of 1 for the interpolation past the end.
constexpr int kEnvelopeCurveLength = 4098;
// Saturation and shaping rows: 4096 points and the end point.
constexpr int kCurveRowLength = 4097;
constexpr int kCurvePointCount = 4096;
constexpr int kModulatorSineLength = 1 << 16;
// The wide sine and triangle: 2^20 entries over one and a half periods and a closing -1.
constexpr int kWideTableLength = (1 << 20) + 1;
// Index of phase 0 in the wide tables; the saturation rows address them around it.
constexpr int32_t kWideTableCentre = 1 << 19;

struct SynthTables
{
  // Row k: y(t) = 1 - (1 - t^(1/p_k))^p_k at t = l / 4096, the curve through (x_k, 0.5).
  float mEnvelopeCurves[kCurveRowCount][kEnvelopeCurveLength];
  // sin(2 pi i / 65536), the FM modulator.
  float mModulatorSine[kModulatorSineLength];
  // sin over -1.5 pi .. +1.5 pi, centred on kWideTableCentre.
  float mWideSine[kWideTableLength];
  // The triangle of the same shape: +1 at 0, 0 rising at the centre.
  float mWideTriangle[kWideTableLength];
  // Row k maps x = 2l/4096 - 1 through the SATURATION curve of exponent q_k to a wide-table index.
  int32_t mSaturationIndex[kCurveRowCount][kCurveRowLength];
  // Row k maps a phase position 0..4096 through the SHAPING curve of bend L_k to a phase position.
  int32_t mShapingBend[kCurveRowCount][kCurveRowLength];
};

// The shared tables, built on first use with as many threads as pay; null when the memory for
// them cannot be had. Each successful call must be paired with ReleaseSynthTables. Concurrent
// callers wait for the one build. [main-thread] (thread-safe)
const SynthTables* AcquireSynthTables();

// Drops one use of the shared tables; the last release frees them. Null is ignored. [main-thread]
// (thread-safe)
void ReleaseSynthTables(const SynthTables* tables);

// Builds a private copy of the tables with the given number of threads (1 builds on the calling
// thread; threads that cannot be started leave their work to the others); null when the memory
// cannot be had. The result does not depend on the thread count. For measuring and checking the
// build; engines use AcquireSynthTables. [any-thread]
std::unique_ptr<SynthTables> BuildSynthTables(int threadCount);

// The number of threads AcquireSynthTables builds with. [any-thread]
int GetSynthTablesBuildThreadCount();
