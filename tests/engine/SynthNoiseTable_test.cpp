#include "SynthNoiseTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
constexpr float kLargestBelowOne = 0.99999994f;

TEST(SynthNoiseTable, DrawsBecomeValuesFromZeroToJustBelowOne)
{
  struct Case
  {
    int mDraw;
    float mValue;
  };
  for (const Case& c :
       {Case{0, 0.0f}, Case{1 << 30, 0.5f}, Case{(1 << 30) + (1 << 29), 0.75f},
        // The top draws would round up to exactly 1 in single precision.
        Case{2147483647 - 64, kLargestBelowOne}, Case{2147483647 - 63, kLargestBelowOne},
        Case{2147483647, kLargestBelowOne}})
    EXPECT_EQ(NoiseValueFromRand(c.mDraw), c.mValue) << c.mDraw;
}

TEST(SynthNoiseTable, FollowsTheProcessGeneratorWithoutReseedingIt)
{
  auto first = std::make_unique<SynthNoiseTable>();
  auto again = std::make_unique<SynthNoiseTable>();
  auto next = std::make_unique<SynthNoiseTable>();

  // A host that seeds the generator gets the same noise again.
  std::srand(1234);
  FillNoiseTable(*first);
  std::srand(1234);
  FillNoiseTable(*again);
  EXPECT_EQ(std::memcmp(first.get(), again.get(), sizeof(SynthNoiseTable)), 0);

  // A second engine continues the sequence instead of starting it over.
  FillNoiseTable(*next);
  EXPECT_NE(std::memcmp(first.get(), next.get(), sizeof(SynthNoiseTable)), 0);
  std::srand(1234);
  EXPECT_EQ(first->mValues[0], NoiseValueFromRand(std::rand()));
}

TEST(SynthNoiseTable, NeverHoldsOneEvenWhenTheGeneratorReachesItsTop)
{
  // With this seed, draw 13166 of the C library's generator (glibc) is 2147483598.
  auto table = std::make_unique<SynthNoiseTable>();
  std::srand(131);
  FillNoiseTable(*table);
  EXPECT_EQ(table->mValues[13166], kLargestBelowOne);
  const auto [lowest, highest] =
      std::minmax_element(std::begin(table->mValues), std::end(table->mValues));
  EXPECT_GE(*lowest, 0.0f);
  EXPECT_LT(*highest, 1.0f);
}
}  // namespace
