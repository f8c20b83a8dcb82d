// Vector loops of the table build, written once with vector extensions and compiled for each
// instruction set. Nothing here is contracted into fused operations, so every lane computes what
// the scalar code would.

#include "SynthTablesKernels.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// Each set works in the vector width of its instruction set: wider vectors would be split back
// into scalar pieces for the selects. The helpers pass vectors only inline, so GCC's note on the
// ABI for 32-byte vector parameters concerns no real call (the build turns it off for this file:
// a pragma does not reach it).

namespace
{
// The vector types of one width. Spelled out per width: the compiler drops a vector size that
// depends on a template parameter.
template <int kBytes>
struct LaneTypes;

#define QUILLOTRON_LANE_TYPES(bytes)                                                               \
  template <>                                                                                      \
  struct LaneTypes<bytes>                                                                          \
  {                                                                                                \
    using Real = double __attribute__((vector_size(bytes)));                                       \
    using Bits = uint64_t __attribute__((vector_size(bytes)));                                     \
    using Narrow = float __attribute__((vector_size(bytes / 2)));                                  \
    using NarrowInt = int32_t __attribute__((vector_size(bytes / 2)));                             \
    static constexpr int kCount = bytes / static_cast<int>(sizeof(double));                        \
  };

QUILLOTRON_LANE_TYPES(16)
QUILLOTRON_LANE_TYPES(32)

#define QUILLOTRON_KERNEL inline __attribute__((always_inline))

template <typename Vector>
QUILLOTRON_KERNEL Vector Splat(double value)
{
  return Vector{} + value;
}

template <typename Vector>
QUILLOTRON_KERNEL Vector Load(const double* source)
{
  Vector lanes;
  std::memcpy(&lanes, source, sizeof lanes);
  return lanes;
}

template <typename Vector>
QUILLOTRON_KERNEL void Store(double* target, Vector lanes)
{
  std::memcpy(target, &lanes, sizeof lanes);
}

template <typename Vector>
QUILLOTRON_KERNEL Vector Abs(Vector x)
{
  return x < 0.0 ? -x : x;
}

// The bits of a vector as another vector type of the same size. Not std::bit_cast: that is a call
// where nothing is inlined (at -O0), and a 32-byte vector returned from a function built without
// AVX is not where the AVX2 code that calls it looks for it.
template <typename To, typename From>
QUILLOTRON_KERNEL To BitCast(From from)
{
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

// ---- shaping searches ------------------------------------------------------------------------

// A batch of searches side by side, in as many vectors as it takes, so that their dependency
// chains overlap.
template <typename L>
QUILLOTRON_KERNEL void FinishShapingSearches(double factor, double* positions)
{
  using Real = typename L::Real;
  constexpr int kGroups = kShapingSearchBatch / L::kCount;
  for (int first = 0; first < kPaddedShapingRowLength; first += kShapingSearchBatch)
  {
    Real s[kGroups];
    Real target[kGroups];
    for (int group = 0; group < kGroups; ++group)
    {
      s[group] = Load<Real>(positions + first + group * L::kCount);
      for (int lane = 0; lane < L::kCount; ++lane)
        target[group][lane] = (first + group * L::kCount + lane) * 0x1p-12;
    }
    double step = std::ldexp(0.5, -kSharedShapingSearchSteps);
    for (int i = kSharedShapingSearchSteps; i < kShapingSearchSteps; ++i)
    {
      for (int group = 0; group < kGroups; ++group)
      {
        const Real x =
            s[group] * s[group] * s[group] - factor * s[group] * s[group] + factor * s[group];
        s[group] = x < target[group] ? s[group] + step : s[group] - step;
      }
      step *= 0.5;
    }
    for (int group = 0; group < kGroups; ++group)
      Store(positions + first + group * L::kCount, s[group]);
  }
}

// ---- curve points ----------------------------------------------------------------------------

// ln 2 split so that k * kLn2High is exact for the exponents met here.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kInverseLn2 = 1.44269504088896338700;
constexpr double kRoundingShift = 0x1.8p52;  // adding it rounds to an integer in the low bits
constexpr double kSqrt2 = 1.41421356237309504880;
// Below this the exponential leaves the normal range; such points take the exact path.
constexpr double kLowestExponent = -700.0;
// A relative error allowance per step, hundreds of times what these approximations and the C
// library's pow actually lose, so the bounds hold with a wide margin.
constexpr double kAllowance = 1e-13;

// e^z for kLowestExponent <= z <= 0 (inputs outside are clamped), to a few units in the last place.
template <typename L>
QUILLOTRON_KERNEL typename L::Real Exp(typename L::Real z)
{
  using Lanes = typename L::Real;
  z = z >= kLowestExponent ? z : Splat<Lanes>(kLowestExponent);  // also replaces NaN
  z = z <= 0.0 ? z : Lanes{};
  const Lanes shifted = z * kInverseLn2 + kRoundingShift;
  const Lanes k = shifted - kRoundingShift;
  const Lanes r = (z - k * kLn2High) - k * kLn2Low;  // |r| <= ln2 / 2
  // Taylor series to r^13 / 13!, far below the last place at |r| <= 0.35.
  Lanes sum = Splat<Lanes>(1.0 / 6227020800.0);
  sum = sum * r + 1.0 / 479001600.0;
  sum = sum * r + 1.0 / 39916800.0;
  sum = sum * r + 1.0 / 3628800.0;
  sum = sum * r + 1.0 / 362880.0;
  sum = sum * r + 1.0 / 40320.0;
  sum = sum * r + 1.0 / 5040.0;
  sum = sum * r + 1.0 / 720.0;
  sum = sum * r + 1.0 / 120.0;
  sum = sum * r + 1.0 / 24.0;
  sum = sum * r + 1.0 / 6.0;
  sum = sum * r + 0.5;
  sum = sum * r + 1.0;
  sum = sum * r + 1.0;
  const auto power =
      (BitCast<typename L::Bits>(shifted) - std::bit_cast<uint64_t>(kRoundingShift)) + 1023;
  return sum * BitCast<Lanes>(power << 52);
}

// ln v for normal 0 < v (other inputs give garbage, which the caller screens out).
template <typename L>
QUILLOTRON_KERNEL typename L::Real Log(typename L::Real v)
{
  using Lanes = typename L::Real;
  const auto bits = BitCast<typename L::Bits>(v);
  const auto mantissaBits = (bits & 0x000FFFFFFFFFFFFF) | 0x3FF0000000000000;
  const auto exponentBits = ((bits >> 52) & 0x7FF) | 0x4330000000000000;
  Lanes mantissa = BitCast<Lanes>(mantissaBits);  // 1 <= m < 2
  Lanes exponent = BitCast<Lanes>(exponentBits) - (0x1p52 + 1023.0);
  const auto large = mantissa > kSqrt2;
  mantissa = large ? mantissa * 0.5 : mantissa;
  exponent = large ? exponent + 1.0 : exponent;
  // ln m = 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.172.
  const Lanes s = (mantissa - 1.0) / (mantissa + 1.0);
  const Lanes z = s * s;
  Lanes sum = Splat<Lanes>(1.0 / 19.0);
  sum = sum * z + 1.0 / 17.0;
  sum = sum * z + 1.0 / 15.0;
  sum = sum * z + 1.0 / 13.0;
  sum = sum * z + 1.0 / 11.0;
  sum = sum * z + 1.0 / 9.0;
  sum = sum * z + 1.0 / 7.0;
  sum = sum * z + 1.0 / 5.0;
  sum = sum * z + 1.0 / 3.0;
  sum = sum * z + 1.0;
  return exponent * kLn2High + (exponent * kLn2Low + 2.0 * s * sum);
}

// Three passes over the points, each with a short loop body, so that the processor overlaps the
// long dependency chains of neighbouring iterations.
template <typename L>
QUILLOTRON_KERNEL void CurvePoints(double exponent, double inverse, const double* logOfX, int count,
                                   double* values, double* bounds)
{
  using Lanes = typename L::Real;
  constexpr int kLaneCount = L::kCount;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // u = x^(1/e), kept in values.
  for (int first = 0; first < count; first += kLaneCount)
    Store(values + first, Exp<L>(inverse * Load<Lanes>(logOfX + first)));
  // ln(1 - u), kept in bounds.
  for (int first = 0; first < count; first += kLaneCount)
    Store(bounds + first, Log<L>(1.0 - Load<Lanes>(values + first)));
  for (int first = 0; first < count; first += kLaneCount)
  {
    const Lanes logX = Load<Lanes>(logOfX + first);
    const Lanes logU = inverse * logX;
    const Lanes u = Load<Lanes>(values + first);
    const Lanes v = 1.0 - u;
    const Lanes logW = exponent * Load<Lanes>(bounds + first);
    const Lanes w = Exp<L>(logW);
    const Lanes y = 1.0 - w;

    // Relative errors of u and w (from the logarithms, their scaling and the exponentials), the
    // loss of 1 - u where u is close to 1, and the final subtraction.
    const Lanes errorU = kAllowance * (2.0 + Abs<Lanes>(logU));
    const Lanes errorW =
        kAllowance * (2.0 + Abs<Lanes>(logW)) + exponent * (u * errorU / v + kAllowance);
    const Lanes bound = w * errorW + kAllowance * y;
    const auto trusted = (logX >= kLowestExponent) & (logU >= kLowestExponent) & (v > 0.0) &
                         (logW >= kLowestExponent) & (bound == bound);
    Store(values + first, y);
    Store(bounds + first, trusted ? bound : Splat<Lanes>(kInfinity));
  }
}

// ---- settling entries ------------------------------------------------------------------------

// A bound of 1 or more (infinite ones included) marks an estimate that may be anything: it is
// zeroed before any conversion and its entry left unsettled.
template <typename L>
QUILLOTRON_KERNEL void SettleFloats(const double* values, const double* bounds, int count,
                                    float* out)
{
  using Lanes = typename L::Real;
  for (int first = 0; first < count; first += L::kCount)
  {
    const Lanes rawBound = Load<Lanes>(bounds + first);
    const auto bounded = rawBound < 1.0;
    const Lanes value = bounded ? Load<Lanes>(values + first) : Lanes{};
    const Lanes bound = bounded ? rawBound : Lanes{};
    const auto low = __builtin_convertvector(value - bound, typename L::Narrow);
    const auto high = __builtin_convertvector(value + bound, typename L::Narrow);
    const auto settled = (low == high) & __builtin_convertvector(bounded, typename L::NarrowInt);
    const auto result =
        settled ? low : typename L::Narrow{} + std::numeric_limits<float>::quiet_NaN();
    std::memcpy(out + first, &result, sizeof result);
  }
}

template <typename L>
QUILLOTRON_KERNEL void SettleOffsets(const double* values, const double* bounds, int count,
                                     int32_t* out)
{
  using Lanes = typename L::Real;
  using Offsets = typename L::NarrowInt;
  for (int first = 0; first < count; first += L::kCount)
  {
    const Lanes rawBound = Load<Lanes>(bounds + first);
    const auto bounded = rawBound < 1.0;
    const Lanes value = bounded ? Load<Lanes>(values + first) : Lanes{};
    const Lanes bound = bounded ? rawBound : Lanes{};
    // trunc(y 2^20 / 6), in the operation order of the formula
    const auto low = __builtin_convertvector((value - bound) * 1048576.0 / 6.0, Offsets);
    const auto high = __builtin_convertvector((value + bound) * 1048576.0 / 6.0, Offsets);
    const auto settled = (low == high) & __builtin_convertvector(bounded, Offsets);
    const Offsets result = settled ? low : Offsets{} + kUnsettledOffset;
    std::memcpy(out + first, &result, sizeof result);
  }
}

// ---- one build per instruction set -----------------------------------------------------------

// An explicit choice rather than an ifunc, which the thread sanitizer cannot start with.
#define QUILLOTRON_KERNEL_SET(suffix, target, bytes)                                               \
  target void FinishShapingSearches##suffix(double factor, double* positions)                      \
  {                                                                                                \
    FinishShapingSearches<LaneTypes<bytes>>(factor, positions);                                    \
  }                                                                                                \
  target void CurvePoints##suffix(double exponent, double inverse, const double* logOfX,           \
                                  int count, double* values, double* bounds)                       \
  {                                                                                                \
    CurvePoints<LaneTypes<bytes>>(exponent, inverse, logOfX, count, values, bounds);               \
  }                                                                                                \
  target void SettleFloats##suffix(const double* values, const double* bounds, int count,          \
                                   float* out)                                                     \
  {                                                                                                \
    SettleFloats<LaneTypes<bytes>>(values, bounds, count, out);                                    \
  }                                                                                                \
  target void SettleOffsets##suffix(const double* values, const double* bounds, int count,         \
                                    int32_t* out)                                                  \
  {                                                                                                \
    SettleOffsets<LaneTypes<bytes>>(values, bounds, count, out);                                   \
  }                                                                                                \
  constexpr SynthTableKernels kKernels##suffix = {FinishShapingSearches##suffix,                   \
                                                  CurvePoints##suffix, SettleFloats##suffix,       \
                                                  SettleOffsets##suffix};

QUILLOTRON_KERNEL_SET(Plain, , 16)
#if defined(__x86_64__)
QUILLOTRON_KERNEL_SET(Avx2, __attribute__((target("avx2"))), 32)
#endif

// Every set this processor can run, the fastest first. (An AVX-512 set measured slower than the
// AVX2 one for the curve points on the machines we build on, so there is none.)
std::vector<const SynthTableKernels*> SupportedKernels()
{
  std::vector<const SynthTableKernels*> sets;
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2"))
    sets.push_back(&kKernelsAvx2);
#endif
  sets.push_back(&kKernelsPlain);
  return sets;
}
}  // namespace

const SynthTableKernels& GetSynthTableKernels()
{
  static const SynthTableKernels& chosen = *SupportedKernels().front();
  return chosen;
}

std::vector<const SynthTableKernels*> GetSupportedSynthTableKernels() { return SupportedKernels(); }
