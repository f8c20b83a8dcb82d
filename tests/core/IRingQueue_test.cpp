#include "IMpscRingQueue.h"
#include "IParamUpdate.h"
#include "IPlugMidi.h"
#include "IRingQueue.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace
{

using iplug::IParamUpdate;

// Both queue kinds keep the same contract: a fixed capacity, order kept, a full queue drops.
template <typename Queue>
class QueueContract : public testing::Test
{
};
using QueueKinds =
    testing::Types<iplug::IRingQueue<IParamUpdate, 512>, iplug::IMpscRingQueue<IParamUpdate, 512>>;
TYPED_TEST_SUITE(QueueContract, QueueKinds);

TYPED_TEST(QueueContract, KeepsTheFirst512AndDropsThe513th)
{
  TypeParam queue;
  for (int i = 0; i < 512; ++i)
    ASSERT_TRUE(queue.TryPush({i, i * 0.5})) << i;
  EXPECT_FALSE(queue.TryPush({512, 0.0}));
  EXPECT_EQ(queue.Count(), 512);

  IParamUpdate out;
  for (int i = 0; i < 512; ++i)
  {
    ASSERT_TRUE(queue.TryPop(out));
    EXPECT_EQ(out.mParamIndex, i);
  }
  EXPECT_EQ(queue.Count(), 0);
}

TYPED_TEST(QueueContract, PopFromEmptyLeavesTheOutputUntouched)
{
  TypeParam queue;
  IParamUpdate out{77, 1.25};
  EXPECT_FALSE(queue.TryPop(out));
  EXPECT_EQ(out.mParamIndex, 77);
  EXPECT_EQ(out.mNewValue, 1.25);
}

TYPED_TEST(QueueContract, IndicesWrapWithoutLosingOrder)
{
  TypeParam queue;
  // Push and pop in uneven rounds so the indices cross the end of the storage many times.
  int next = 0, expected = 0;
  IParamUpdate out;
  for (int round = 0; round < 40; ++round)
  {
    const int pushes = 300 + round % 7 * 30;
    for (int i = 0; i < pushes; ++i)
      ASSERT_TRUE(queue.TryPush({next++, 0.0}));
    ASSERT_EQ(queue.Count(), pushes);
    while (queue.TryPop(out))
      ASSERT_EQ(out.mParamIndex, expected++);
  }
  EXPECT_EQ(expected, next);
  // after a drain the queue takes a full load again
  for (int i = 0; i < 512; ++i)
    ASSERT_TRUE(queue.TryPush({i, 0.0}));
  EXPECT_FALSE(queue.TryPush({0, 0.0}));
}

TEST(RingQueue, CarriesWholeSysexEntries)
{
  iplug::IRingQueue<iplug::IMidiSysexEntry, 4> queue;
  iplug::IMidiSysexEntry entry;
  entry.mByteCount = 512;
  for (int i = 0; i < 512; ++i)
    entry.mPayload[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(queue.TryPush(entry));
  EXPECT_FALSE(queue.TryPush(entry));
  iplug::IMidiSysexEntry out;
  ASSERT_TRUE(queue.TryPop(out));
  EXPECT_EQ(0, std::memcmp(&out, &entry, sizeof(out)));
}

}  // namespace
