#include "SynthTablesKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace
{
const std::pair<double, double> kExponents[] = {{0.19, 1 / 0.19}, {1.0, 1.0}, {3.76, 1 / 3.76}};

struct KernelResults
{
  std::vector<double> mValues;
  std::vector<double> mBounds;
  std::vector<float> mFloats;
  std::vector<int32_t> mOffsets;
  std::vector<double> mPositions;
};

template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

KernelResults RunKernels(const SynthTableKernels& set)
{
  std::vector<double> logs(kCurvePointCount);
  for (int l = 0; l < kCurvePointCount; ++l)
    logs[l] = std::log(l / 4096.0);
  KernelResults results;
  for (const auto& [exponent, inverse] : kExponents)
  {
    std::vector<double> values(kCurvePointCount);
    std::vector<double> bounds(kCurvePointCount);
    set.mCurvePoints(exponent, inverse, logs.data(), kCurvePointCount, values.data(),
                     bounds.data());
    std::vector<float> floats(kCurvePointCount);
    std::vector<int32_t> offsets(kCurvePointCount);
    set.mSettleFloats(values.data(), bounds.data(), kCurvePointCount, floats.data());
    set.mSettleOffsets(values.data(), bounds.data(), kCurvePointCount, offsets.data());
    results.mValues.insert(results.mValues.end(), values.begin(), values.end());
    results.mBounds.insert(results.mBounds.end(), bounds.begin(), bounds.end());
    results.mFloats.insert(results.mFloats.end(), floats.begin(), floats.end());
    results.mOffsets.insert(results.mOffsets.end(), offsets.begin(), offsets.end());
  }
  results.mPositions.resize(kPaddedShapingRowLength);
  for (int l = 0; l < kPaddedShapingRowLength; ++l)
    results.mPositions[l] = l / 4096.0 + 1.0 / 512;  // a plausible position after the shared steps
  set.mFinishShapingSearches(1.5, results.mPositions.data());
  return results;
}

TEST(SynthTablesKernels, CurveEstimatesLieWithinTheirBounds)
{
  const KernelResults results = RunKernels(GetSynthTableKernels());
  for (int row = 0; row < 3; ++row)
  {
    const auto [exponent, inverse] = kExponents[row];
    const double* values = results.mValues.data() + row * kCurvePointCount;
    const double* bounds = results.mBounds.data() + row * kCurvePointCount;
    EXPECT_TRUE(std::isinf(bounds[0]));  // x = 0 is left to the exact path
    for (int l = 1; l < kCurvePointCount; ++l)
    {
      const double exact = 1 - std::pow(1 - std::pow(l / 4096.0, inverse), exponent);
      ASSERT_LE(std::fabs(values[l] - exact), bounds[l])
          << "exponent " << exponent << " point " << l;
      ASSERT_LT(bounds[l], 1e-9) << "exponent " << exponent << " point " << l;
    }
  }
}

// An entry is settled only when every value within the bound gives it; otherwise it is marked
// for the exact evaluation.
TEST(SynthTablesKernels, EntriesAreSettledOnlyWhenTheWholeBoundAgrees)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double oneThird = 1.0 / 3;
  const double offsetEdge = 6.0 / 1048576.0;  // y where the offset turns from 0 to 1
  // value, bound, settled float (NaN: left to pow), settled offset
  struct Case
  {
    double mValue;
    double mBound;
    float mFloat;
    int32_t mOffset;
  };
  const Case cases[] = {
      {oneThird, 1e-15, static_cast<float>(oneThird), 58254},
      {oneThird, 1e-6, NAN, 58254},                // the bound spans several floats
      {offsetEdge, 1e-12, NAN, kUnsettledOffset},  // and here the offsets 0 and 1
      {0.5 * offsetEdge, 1e-20, static_cast<float>(0.5 * offsetEdge), 0},
      {oneThird, kInf, NAN, kUnsettledOffset},  // untrusted estimates
      {kNaN, kInf, NAN, kUnsettledOffset},
      {1e300, 2.0, NAN, kUnsettledOffset},
  };
  for (const SynthTableKernels* set : GetSupportedSynthTableKernels())
  {
    // Padded to whole vectors with settled entries.
    std::vector<double> values(16, 0.25);
    std::vector<double> bounds(16, 0.0);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
      values[i] = cases[i].mValue;
      bounds[i] = cases[i].mBound;
    }
    std::vector<float> floats(16);
    std::vector<int32_t> offsets(16);
    set->mSettleFloats(values.data(), bounds.data(), 16, floats.data());
    set->mSettleOffsets(values.data(), bounds.data(), 16, offsets.data());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
      if (std::isnan(cases[i].mFloat))
        EXPECT_TRUE(std::isnan(floats[i])) << "case " << i;
      else
        EXPECT_EQ(floats[i], cases[i].mFloat) << "case " << i;
      EXPECT_EQ(offsets[i], cases[i].mOffset) << "case " << i;
    }
    EXPECT_EQ(floats[15], 0.25f);
    EXPECT_EQ(offsets[15], 43690);
  }
}

// The build uses the fastest set the processor has; the others serve other processors and must
// give the very same tables.
TEST(SynthTablesKernels, EveryInstructionSetComputesTheSameBits)
{
  const auto sets = GetSupportedSynthTableKernels();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front(), &GetSynthTableKernels());
  const KernelResults chosen = RunKernels(*sets.front());
  for (size_t i = 1; i < sets.size(); ++i)
  {
    const KernelResults other = RunKernels(*sets[i]);
    EXPECT_TRUE(SameBits(other.mValues, chosen.mValues)) << "set " << i;
    EXPECT_TRUE(SameBits(other.mBounds, chosen.mBounds)) << "set " << i;
    EXPECT_TRUE(SameBits(other.mFloats, chosen.mFloats)) << "set " << i;
    EXPECT_TRUE(SameBits(other.mOffsets, chosen.mOffsets)) << "set " << i;
    EXPECT_TRUE(SameBits(other.mPositions, chosen.mPositions)) << "set " << i;
  }
}
// The sets on whole tables: each builds exactly the tables the chosen one built, which the table
// tests check entry by entry against their formulas.
TEST(SynthTablesKernels, EverySetBuildsTheSameTables)
{
  const SynthTables* shared = AcquireSynthTables();
  ASSERT_NE(shared, nullptr);
  for (const SynthTableKernels* set : GetSupportedSynthTableKernels())
  {
    if (set == &GetSynthTableKernels())
      continue;  // that is how the shared tables were built
    const auto built = BuildSynthTables(GetSynthTablesBuildThreadCount(), *set);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(std::memcmp(built.get(), shared, sizeof(SynthTables)), 0);
  }
  ReleaseSynthTables(shared);
}
}  // namespace
