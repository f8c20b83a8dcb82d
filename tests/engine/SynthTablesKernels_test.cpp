#include "SynthTablesKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
const std::pair<double, double> kExponents[] = {{0.19, 1 / 0.19}, {1.0, 1.0}, {3.76, 1 / 3.76}};

struct KernelResults
{
  std::vector<double> mValues;
  std::vector<double> mBounds;
  std::vector<double> mPositions;
};

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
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
    set.mCurvePoints(exponent, inverse, logs.data(), kCurvePointCount, values.data(), bounds.data());
    results.mValues.insert(results.mValues.end(), values.begin(), values.end());
    results.mBounds.insert(results.mBounds.end(), bounds.begin(), bounds.end());
  }
  results.mPositions.resize(kPaddedShapingRowLength);
  for (int l = 0; l < kPaddedShapingRowLength; ++l)
    results.mPositions[l] = l / 4096.0 + 1.0 / 512; // a plausible position after the shared steps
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
    EXPECT_TRUE(std::isinf(bounds[0])); // x = 0 is left to the exact path
    for (int l = 1; l < kCurvePointCount; ++l)
    {
      const double exact = 1 - std::pow(1 - std::pow(l / 4096.0, inverse), exponent);
      ASSERT_LE(std::fabs(values[l] - exact), bounds[l]) << "exponent " << exponent << " point " << l;
      ASSERT_LT(bounds[l], 1e-9) << "exponent " << exponent << " point " << l;
    }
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
    EXPECT_TRUE(SameBits(other.mPositions, chosen.mPositions)) << "set " << i;
  }
}
} // namespace
