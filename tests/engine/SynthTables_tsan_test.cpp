#include "SynthTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "SynthEngine.h"

namespace
{
// Nothing in this program holds the tables between tests, so the engines below race for the
// first build of the tables and of the wave rows, and for the last release.
TEST(SynthTablesThreads, EnginesCreatedAtOnceGetTheSameCompleteTables)
{
  constexpr int kEngines = 4;
  std::unique_ptr<SynthEngine> engines[kEngines];
  float readBack[kEngines] = {};
  float waveReadBack[kEngines] = {};
  std::vector<std::thread> creators;
  for (int i = 0; i < kEngines; ++i)
    creators.emplace_back(
        [&, i]
        {
          engines[i] = SynthEngine::Create();
          if (!engines[i])
            return;
          readBack[i] = engines[i]->mTables.mEnvelopeCurves[1024 * kEnvelopeCurveLength + 4097];
          waveReadBack[i] = engines[i]->mTables.mWaveRows[0][1024 * kCurveRowLength + 4096];
        });
  for (std::thread& creator : creators)
    creator.join();
  for (int i = 0; i < kEngines; ++i)
  {
    ASSERT_NE(engines[i], nullptr);
    EXPECT_EQ(engines[i]->mSharedTables, engines[0]->mSharedTables);
    EXPECT_EQ(engines[i]->mSharedWaveRows, engines[0]->mSharedWaveRows);
    EXPECT_EQ(readBack[i], 1.0f);
    EXPECT_NEAR(waveReadBack[i], 1.0f, 1e-5f);  // the triangle at the saturation row's end
  }
  std::vector<std::thread> destroyers;
  for (int i = 0; i < kEngines; ++i)
    destroyers.emplace_back([&, i] { engines[i].reset(); });
  for (std::thread& destroyer : destroyers)
    destroyer.join();
}
}  // namespace
