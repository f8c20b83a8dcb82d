// Building the lookup tables. Each entry is computed exactly as its formula reads, in double
// precision, so the table does not depend on how the work is split: the speed comes from
// splitting the rows over threads, from halving the saturation rows by their symmetry, from
// sharing the early steps of the shaping searches between neighbouring entries and from running
// the later steps of many searches side by side.

#include "SynthTables.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace
{
constexpr int kSearchSteps = 32;
constexpr int kCurveRowCentre = kCurvePointCount / 2;
constexpr double kWideIndexScale = 1048576.0; // 2^20
constexpr int kMaxBuildThreads = 8;

// ---- envelope curves -------------------------------------------------------------------------

double EnvelopeCurve(double t, double p)
{
  // With p = 0 the inner power is 0 below t = 1, so the curve is 0 there.
  return 1.0 - std::pow(1.0 - std::pow(t, 1.0 / p), p);
}

// The exponent whose curve passes through (x_k, 0.5), by a 32-step signed search from 0.
double FindEnvelopeExponent(int row)
{
  const double target = row * 0.99 * 0x1p-10 + 0.005;
  double p = 0.0;
  double step = 3.0;
  for (int i = 0; i < kSearchSteps; ++i)
  {
    p += EnvelopeCurve(target, p) < 0.5 ? step : -step;
    step *= 0.5;
  }
  return p;
}

void BuildEnvelopeRow(SynthTables& tables, int row)
{
  const double p = FindEnvelopeExponent(row);
  const double inverse = 1.0 / p;
  // The inner powers of a whole row first: two independent passes keep more pow calls in
  // flight than one pass whose second power waits on the first.
  double inner[kCurvePointCount];
  for (int l = 0; l < kCurvePointCount; ++l)
    inner[l] = std::pow(l * 0x1p-12, inverse);
  float* out = tables.mEnvelopeCurves[row];
  for (int l = 0; l < kCurvePointCount; ++l)
    out[l] = static_cast<float>(1.0 - std::pow(1.0 - inner[l], p));
  out[kCurvePointCount] = out[kCurvePointCount + 1] = static_cast<float>(1.0 - std::pow(0.0, p));
}

// ---- saturation index rows -------------------------------------------------------------------

void BuildSaturationRow(SynthTables& tables, int row)
{
  const double r = row / 1024.0;
  const double q = 0.06 + 3.7 * (r * r);
  const double inverse = 1.0 / q;
  int32_t* out = tables.mSaturationIndex[row];
  // The curve is odd in x = 2l/4096 - 1, and negation and truncation toward zero are exact
  // mirror images, so the entry at x = -m/2048 mirrors the one at +m/2048 about the centre.
  // m = 2048 gives both the end entry (x = 1, where the curve reaches 1 like 1 - 0^q) and entry 0.
  out[kCurveRowCentre] = kWideTableCentre;
  for (int m = 1; m <= kCurveRowCentre; ++m)
  {
    const double x = m / 2048.0;
    const double y = 1.0 - std::pow(1.0 - std::pow(x, inverse), q);
    const auto offset = static_cast<int32_t>(y * kWideIndexScale / 6.0);
    out[kCurveRowCentre + m] = kWideTableCentre + offset;
    out[kCurveRowCentre - m] = kWideTableCentre - offset;
  }
}

// ---- shaping bend rows -----------------------------------------------------------------------

// The Bezier curve of one row as two cubics: f gives its x, g its y at curve parameter s.
struct ShapingCurve
{
  double mF; // 1.5 (1 - L)
  double mA; // 1 + 0.625 L
  double mB; // 1.5 + 1.125 L
  double mC; // 1.5 + 0.5 L

  explicit ShapingCurve(int row)
  {
    const double bend = row / 1024.0 * 2.0 - 1.0;
    mF = 1.5 * (1.0 - bend);
    mA = 1.0 + 0.625 * bend;
    mB = 1.5 + 1.125 * bend;
    mC = 1.5 + 0.5 * bend;
  }
  double X(double s) const { return s * s * s - mF * s * s + mF * s; }
  double Y(double s) const { return mA * s * s * s - mB * s * s + mC * s; }
};

// The searches of all entries start alike and part ways one step at a time: the first steps are
// walked once per group of entries still on the same path. A step sends an entry up when the
// curve's x at s lies below its target l/4096, i.e. when l > 4096 x, which splits the sorted
// entries of a group at one index.
constexpr int kSharedSearchSteps = 8;

void SearchShared(const ShapingCurve& curve, double s, double step, int depth, int first, int end,
                  double* positions)
{
  if (first >= end)
    return;
  if (depth == kSharedSearchSteps)
  {
    for (int l = first; l < end; ++l)
      positions[l] = s;
    return;
  }
  const double bound = std::floor(curve.X(s) * 4096.0) + 1.0;
  const int split = bound <= first ? first : bound >= end ? end : static_cast<int>(bound);
  SearchShared(curve, s - step, step * 0.5, depth + 1, first, split, positions);
  SearchShared(curve, s + step, step * 0.5, depth + 1, split, end, positions);
}

// The remaining steps, interleaved over 32 entries so that their dependency chains overlap; each
// lane does exactly the scalar search's operations (no contraction), so the vector width changes
// only the speed.
using SearchLanes = double __attribute__((vector_size(64)));
constexpr int kSearchLaneCount = 8;
constexpr int kSearchGroupCount = 4;
constexpr int kSearchBatch = kSearchLaneCount * kSearchGroupCount;
constexpr int kPaddedRowLength = (kCurveRowLength + kSearchBatch - 1) / kSearchBatch * kSearchBatch;

inline __attribute__((always_inline)) void FinishSearches(double factor, double* positions)
{
  for (int first = 0; first < kPaddedRowLength; first += kSearchBatch)
  {
    SearchLanes s[kSearchGroupCount];
    SearchLanes target[kSearchGroupCount];
    std::memcpy(s, positions + first, sizeof s);
    for (int group = 0; group < kSearchGroupCount; ++group)
      for (int lane = 0; lane < kSearchLaneCount; ++lane)
        target[group][lane] = (first + group * kSearchLaneCount + lane) * 0x1p-12;
    double step = std::ldexp(0.5, -kSharedSearchSteps);
    for (int i = kSharedSearchSteps; i < kSearchSteps; ++i)
    {
      for (int group = 0; group < kSearchGroupCount; ++group)
      {
        const SearchLanes x = s[group] * s[group] * s[group] - factor * s[group] * s[group] + factor * s[group];
        s[group] = x < target[group] ? s[group] + step : s[group] - step;
      }
      step *= 0.5;
    }
    std::memcpy(positions + first, s, sizeof s);
  }
}

// One build of the searches per instruction set, chosen by the processor that runs (not by the
// one that compiled); an explicit choice rather than an ifunc, which the thread sanitizer cannot
// start with.
using FinishSearchesFunction = void (*)(double factor, double* positions);

void FinishSearchesPlain(double factor, double* positions) { FinishSearches(factor, positions); }

#if defined(__x86_64__)
__attribute__((target("avx2"))) void FinishSearchesAvx2(double factor, double* positions)
{
  FinishSearches(factor, positions);
}

__attribute__((target("avx512f"))) void FinishSearchesAvx512(double factor, double* positions)
{
  FinishSearches(factor, positions);
}
#endif

FinishSearchesFunction ChooseFinishSearches()
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f"))
    return FinishSearchesAvx512;
  if (__builtin_cpu_supports("avx2"))
    return FinishSearchesAvx2;
#endif
  return FinishSearchesPlain;
}

void FinishSearchesForThisProcessor(double factor, double* positions)
{
  static const FinishSearchesFunction chosen = ChooseFinishSearches();
  chosen(factor, positions);
}

void BuildShapingRow(SynthTables& tables, int row)
{
  const ShapingCurve curve(row);
  double positions[kPaddedRowLength] = {};
  SearchShared(curve, 0.0, 0.5, 0, 0, kCurveRowLength, positions);
  FinishSearchesForThisProcessor(curve.mF, positions);
  int32_t* out = tables.mShapingBend[row];
  for (int l = 0; l < kCurveRowLength; ++l)
    out[l] = static_cast<int32_t>(4096.0 * curve.Y(positions[l]));
}

// ---- sines and triangle ----------------------------------------------------------------------

void BuildModulatorSine(SynthTables& tables)
{
  for (int i = 0; i < kModulatorSineLength; ++i)
  {
    const float phase = static_cast<float>(i) * 0x1p-16f;
    tables.mModulatorSine[i] = static_cast<float>(std::sin(2.0 * M_PI * phase));
  }
}

constexpr int kWideSineChunk = 1 << 16;
constexpr int kWideSineChunkCount = (kWideTableLength - 1) / kWideSineChunk;

void BuildWideSineChunk(SynthTables& tables, int chunk)
{
  const int first = chunk * kWideSineChunk;
  for (int i = first; i < first + kWideSineChunk; ++i)
    tables.mWideSine[i] = static_cast<float>(std::sin((i - kWideTableCentre) * M_PI * 3.0 * 0x1p-20));
}

void BuildWideTriangle(SynthTables& tables)
{
  // 2 |fmod(3i / 2^20 + 2, 2) - 1| - 1 with every step exact: the fmod is the remainder of
  // 3i + 2^21 modulo 2^21 in units of 2^-20.
  constexpr int32_t kWrap = 1 << 21;
  for (int32_t i = 0; i < kWideTableLength - 1; ++i)
  {
    const double wrapped = ((3 * i + kWrap) % kWrap) * 0x1p-20;
    tables.mWideTriangle[i] = static_cast<float>(2.0 * std::fabs(wrapped - 1.0) - 1.0);
  }
}

// ---- the build as a list of independent tasks ------------------------------------------------

// The slow rows first, so the threads finish together on the cheap tasks at the end.
enum : int
{
  kEnvelopeTasks = 0,
  kSaturationTasks = kEnvelopeTasks + kCurveRowCount,
  kShapingTasks = kSaturationTasks + kCurveRowCount,
  kWideSineTasks = kShapingTasks + kCurveRowCount,
  kModulatorSineTask = kWideSineTasks + kWideSineChunkCount,
  kWideTriangleTask,
  kTaskCount
};

void RunTask(SynthTables& tables, int task)
{
  if (task < kSaturationTasks)
    BuildEnvelopeRow(tables, task - kEnvelopeTasks);
  else if (task < kShapingTasks)
    BuildSaturationRow(tables, task - kSaturationTasks);
  else if (task < kWideSineTasks)
    BuildShapingRow(tables, task - kShapingTasks);
  else if (task < kModulatorSineTask)
    BuildWideSineChunk(tables, task - kWideSineTasks);
  else if (task == kModulatorSineTask)
    BuildModulatorSine(tables);
  else
    BuildWideTriangle(tables);
}

void RunTasks(SynthTables& tables, std::atomic<int>& nextTask)
{
  for (int task = nextTask.fetch_add(1, std::memory_order_relaxed); task < kTaskCount;
       task = nextTask.fetch_add(1, std::memory_order_relaxed))
    RunTask(tables, task);
}
} // namespace

std::unique_ptr<SynthTables> BuildSynthTables(int threadCount)
{
  std::unique_ptr<SynthTables> tables(new (std::nothrow) SynthTables);
  if (!tables)
    return nullptr;
  std::atomic<int> nextTask{0};
  std::vector<std::thread> helpers;
  for (int i = 1; i < threadCount; ++i)
  {
    try
    {
      helpers.emplace_back(RunTasks, std::ref(*tables), std::ref(nextTask));
    }
    catch (const std::exception&)
    {
      break; // the threads already running and this one take over the work
    }
  }
  RunTasks(*tables, nextTask);
  for (std::thread& helper : helpers)
    helper.join();
  tables->mWideSine[kWideTableLength - 1] = -1.0f;
  tables->mWideTriangle[kWideTableLength - 1] = -1.0f;
  return tables;
}

int GetSynthTablesBuildThreadCount()
{
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores < kMaxBuildThreads ? static_cast<int>(cores) : kMaxBuildThreads;
}
