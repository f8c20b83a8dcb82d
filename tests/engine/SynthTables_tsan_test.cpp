#include "SynthTables.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
TEST(SynthTablesThreads, EnginesCreatedAtOnceGetTheSameCompleteTables)
{
  constexpr int kEngines = 4;
  const SynthTables* seen[kEngines] = {};
  float readBack[kEngines] = {};
  std::vector<std::thread> creators;
  for (int i = 0; i < kEngines; ++i)
    creators.emplace_back([&, i] {
      seen[i] = AcquireSynthTables();
      readBack[i] = seen[i] ? seen[i]->mEnvelopeCurves[1024][4097] : 0.0f;
    });
  for (std::thread& creator : creators)
    creator.join();
  for (int i = 0; i < kEngines; ++i)
  {
    ASSERT_NE(seen[i], nullptr);
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(readBack[i], 1.0f);
  }
  std::vector<std::thread> releasers;
  for (int i = 0; i < kEngines; ++i)
    releasers.emplace_back([&, i] { ReleaseSynthTables(seen[i]); });
  for (std::thread& releaser : releasers)
    releaser.join();
}
} // namespace
