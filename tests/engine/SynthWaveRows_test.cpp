#include "SynthWaveRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace
{
// The oscillator reads these rows in place of the saturation index and a wide table in turn: every
// entry must be the wide table's value at the saturation index, the triangle in [0], the sine in [1].
TEST(SynthWaveRows, EveryEntryIsTheWideTableAtTheSaturationIndex)
{
  const SynthTables* tables = AcquireSynthTables();
  ASSERT_NE(tables, nullptr);
  const SynthWaveRows* rows = AcquireSynthWaveRows(*tables);
  ASSERT_NE(rows, nullptr);
  const float* wide[2] = {tables->mWideTriangle, tables->mWideSine};
  for (int wave = 0; wave < 2; ++wave)
  {
    for (int k = 0; k < kCurveRowCount; ++k)
    {
      for (int l = 0; l < kCurveRowLength; ++l)
        ASSERT_EQ(std::bit_cast<uint32_t>(rows->mRows[wave][k][l]),
                  std::bit_cast<uint32_t>(wide[wave][tables->mSaturationIndex[k][l]]))
            << "wave " << wave << " row " << k << " entry " << l;
    }
  }
  ReleaseSynthWaveRows(rows);
  ReleaseSynthTables(tables);
}

TEST(SynthWaveRows, EnginesShareOneCopyThatLivesUntilTheLastRelease)
{
  const SynthTables* tables = AcquireSynthTables();
  ASSERT_NE(tables, nullptr);
  const SynthWaveRows* first = AcquireSynthWaveRows(*tables);
  const SynthWaveRows* second = AcquireSynthWaveRows(*tables);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  ReleaseSynthWaveRows(nullptr);
  ReleaseSynthWaveRows(first);
  // Still there for the second user (the address sanitizer would see a freed block).
  EXPECT_EQ(second->mRows[1][512][2048], 0.0f);
  ReleaseSynthWaveRows(second);
  ReleaseSynthTables(tables);
}
}  // namespace
