// Building the lookup tables. Every entry equals its formula evaluated as it reads, in double
// precision with the C library's pow, so the tables do not depend on how they were built. The
// speed comes from splitting the rows over threads; from estimating the curve powers with vector
// code that also bounds its error and calling pow only where the bound cannot settle the stored
// float or integer; from halving the saturation rows by their symmetry; and from sharing the
// early steps of the shaping searches between neighbouring entries and running the later steps
// of many searches side by side.

#include "SynthTables.h"
#include "SynthTablesKernels.h"

#include <sched.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace
{
constexpr int kSearchSteps = 32;
constexpr int kSaturationPointCount = kCurvePointCount / 2;
constexpr int kCurveRowCentre = kCurvePointCount / 2;
constexpr double kWideIndexScale = 1048576.0;  // 2^20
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

// The logarithms of the curve points, shared by all rows: ln(l / 4096) for the envelope rows and
// ln(m / 2048) for the halves of the saturation rows.
struct PointLogs
{
  double mEnvelope[kCurvePointCount];
  double mSaturation[kSaturationPointCount];  // m = 1..2048 at m - 1
};

void ComputePointLogs(PointLogs& logs)
{
  for (int l = 0; l < kCurvePointCount; ++l)
    logs.mEnvelope[l] = std::log(l * 0x1p-12);
  for (int m = 1; m <= kSaturationPointCount; ++m)
    logs.mSaturation[m - 1] = std::log(m / 2048.0);
}

void BuildEnvelopeRow(SynthTables& tables, const SynthTableKernels& kernels, const PointLogs& logs,
                      int row)
{
  const double p = FindEnvelopeExponent(row);
  const double inverse = 1.0 / p;
  double estimates[kCurvePointCount];
  double bounds[kCurvePointCount];
  kernels.mCurvePoints(p, inverse, logs.mEnvelope, kCurvePointCount, estimates, bounds);
  float* out = tables.mEnvelopeCurves[row];
  // The entries the estimates settle, then the few left to pow.
  kernels.mSettleFloats(estimates, bounds, kCurvePointCount, out);
  for (int l = 0; l < kCurvePointCount; ++l)
  {
    if (std::isnan(out[l]))
      out[l] = static_cast<float>(1.0 - std::pow(1.0 - std::pow(l * 0x1p-12, inverse), p));
  }
  out[kCurvePointCount] = out[kCurvePointCount + 1] = static_cast<float>(1.0 - std::pow(0.0, p));
}

// ---- saturation index rows -------------------------------------------------------------------

int32_t SaturationOffset(double y) { return static_cast<int32_t>(y * kWideIndexScale / 6.0); }

void BuildSaturationRow(SynthTables& tables, const SynthTableKernels& kernels,
                        const PointLogs& logs, int row)
{
  const double r = row / 1024.0;
  const double q = 0.06 + 3.7 * (r * r);
  const double inverse = 1.0 / q;
  double estimates[kSaturationPointCount];
  double bounds[kSaturationPointCount];
  kernels.mCurvePoints(q, inverse, logs.mSaturation, kSaturationPointCount, estimates, bounds);
  // The offsets the estimates settle, then the few left to pow.
  int32_t offsets[kSaturationPointCount];
  kernels.mSettleOffsets(estimates, bounds, kSaturationPointCount, offsets);
  for (int i = 0; i < kSaturationPointCount; ++i)
  {
    if (offsets[i] == kUnsettledOffset)
      offsets[i] = SaturationOffset(1.0 - std::pow(1.0 - std::pow((i + 1) / 2048.0, inverse), q));
  }
  // The curve is odd in x = 2l/4096 - 1, and negation and truncation toward zero are exact
  // mirror images, so the entry at x = -m/2048 mirrors the one at +m/2048 about the centre.
  // m = 2048 gives both the end entry (x = 1, where the curve reaches 1 like 1 - 0^q) and entry 0.
  int32_t* out = tables.mSaturationIndex[row];
  out[kCurveRowCentre] = kWideTableCentre;
  for (int m = 1; m <= kSaturationPointCount; ++m)
  {
    out[kCurveRowCentre + m] = kWideTableCentre + offsets[m - 1];
    out[kCurveRowCentre - m] = kWideTableCentre - offsets[m - 1];
  }
}

// ---- shaping bend rows -----------------------------------------------------------------------

// The Bezier curve of one row as two cubics: f gives its x, g its y at curve parameter s.
struct ShapingCurve
{
  double mF;  // 1.5 (1 - L)
  double mA;  // 1 + 0.625 L
  double mB;  // 1.5 + 1.125 L
  double mC;  // 1.5 + 0.5 L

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
// entries of a group at one index. The kernel then runs the remaining steps of every entry.
void SearchShared(const ShapingCurve& curve, double s, double step, int depth, int first, int end,
                  double* positions)
{
  if (first >= end)
    return;
  if (depth == kSharedShapingSearchSteps)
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

void BuildShapingRow(SynthTables& tables, const SynthTableKernels& kernels, int row)
{
  const ShapingCurve curve(row);
  double positions[kPaddedShapingRowLength] = {};
  SearchShared(curve, 0.0, 0.5, 0, 0, kCurveRowLength, positions);
  kernels.mFinishShapingSearches(curve.mF, positions);
  int32_t* out = tables.mShapingBend[row];
  for (int l = 0; l < kCurvePointCount; ++l)  // a whole number of vectors, then the end point
    out[l] = static_cast<int32_t>(4096.0 * curve.Y(positions[l]));
  out[kCurvePointCount] = static_cast<int32_t>(4096.0 * curve.Y(positions[kCurvePointCount]));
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
constexpr int kWideSineChunkCount = kWideTableCentre / kWideSineChunk;

float WideSine(int i)
{
  return static_cast<float>(std::sin((i - kWideTableCentre) * M_PI * 3.0 * 0x1p-20));
}

// The sine is odd and its argument is exact in the index's distance from the centre, so the
// lower half mirrors the upper half; each chunk computes one piece of the upper half. Entry 0
// has no partner among the computed entries.
void BuildWideSineChunk(SynthTables& tables, int chunk)
{
  const int first = kWideTableCentre + chunk * kWideSineChunk;
  for (int i = first; i < first + kWideSineChunk; ++i)
  {
    const float value = WideSine(i);
    tables.mWideSine[2 * kWideTableCentre - i] = -value;  // before the centre's own +0
    tables.mWideSine[i] = value;
  }
  if (chunk == 0)
    tables.mWideSine[0] = WideSine(0);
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

void RunTask(SynthTables& tables, const SynthTableKernels& kernels, const PointLogs& logs, int task)
{
  if (task < kSaturationTasks)
    BuildEnvelopeRow(tables, kernels, logs, task - kEnvelopeTasks);
  else if (task < kShapingTasks)
    BuildSaturationRow(tables, kernels, logs, task - kSaturationTasks);
  else if (task < kWideSineTasks)
    BuildShapingRow(tables, kernels, task - kShapingTasks);
  else if (task < kModulatorSineTask)
    BuildWideSineChunk(tables, task - kWideSineTasks);
  else if (task == kModulatorSineTask)
    BuildModulatorSine(tables);
  else
    BuildWideTriangle(tables);
}

void RunTasks(SynthTables& tables, const SynthTableKernels& kernels, const PointLogs& logs,
              std::atomic<int>& nextTask)
{
  for (int task = nextTask.fetch_add(1, std::memory_order_relaxed); task < kTaskCount;
       task = nextTask.fetch_add(1, std::memory_order_relaxed))
    RunTask(tables, kernels, logs, task);
}
}  // namespace

std::unique_ptr<SynthTables> BuildSynthTables(int threadCount)
{
  return BuildSynthTables(threadCount, GetSynthTableKernels());
}

std::unique_ptr<SynthTables> BuildSynthTables(int threadCount, const SynthTableKernels& kernels)
{
  std::unique_ptr<SynthTables> tables(new (std::nothrow) SynthTables);
  if (!tables)
    return nullptr;
  PointLogs logs;
  ComputePointLogs(logs);
  std::atomic<int> nextTask{0};
  std::vector<std::thread> helpers;
  for (int i = 1; i < threadCount; ++i)
  {
    try
    {
      helpers.emplace_back(RunTasks, std::ref(*tables), std::cref(kernels), std::cref(logs),
                           std::ref(nextTask));
    }
    catch (const std::exception&)
    {
      break;  // the threads already running and this one take over the work
    }
  }
  RunTasks(*tables, kernels, logs, nextTask);
  for (std::thread& helper : helpers)
    helper.join();
  tables->mWideSine[kWideTableLength - 1] = -1.0f;
  tables->mWideTriangle[kWideTableLength - 1] = -1.0f;
  return tables;
}

namespace
{
// The cores this process may run on: a host pinned to fewer than the machine has would only
// see the build's threads take turns on them.
unsigned UsableCoreCount()
{
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
  return std::thread::hardware_concurrency();
}
}  // namespace

int GetSynthTablesBuildThreadCount()
{
  const unsigned cores = UsableCoreCount();
  return cores == 0 ? 1 : cores < kMaxBuildThreads ? static_cast<int>(cores) : kMaxBuildThreads;
}
