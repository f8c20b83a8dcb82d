#include "DeferredWriteList.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace
{
struct Expected
{
  int64_t mSampleTime;
  int32_t mTarget;
  float mValue;
};

template <int Capacity>
void ExpectEntries(const DeferredWriteList<Capacity>& list,
                   std::initializer_list<Expected> expected)
{
  ASSERT_EQ(list.mCount, static_cast<int>(expected.size()));
  int i = 0;
  for (const Expected& e : expected)
  {
    EXPECT_EQ(list.mEntries[i].mSampleTime, e.mSampleTime) << "entry " << i;
    EXPECT_EQ(list.mEntries[i].mTarget, e.mTarget) << "entry " << i;
    EXPECT_EQ(list.mEntries[i].mValue, e.mValue) << "entry " << i;
    ++i;
  }
}

using List = DeferredWriteList<8>;
constexpr int32_t kEnd = List::kEndMarker;

TEST(DeferredWriteList, ALaterWriteAtTheSameSampleAndLaneReplacesTheEarlierOne)
{
  List list;
  list.Add(10, 3, 0.1f);
  list.Add(10, 5, 0.2f);
  list.Add(10, 3, 0.3f);  // same sample, same lane: replaced in place
  list.Add(11, 3, 0.4f);  // a later sample: a new entry
  list.Add(11, kEnd, 0.7f);
  list.Add(11, kEnd, 0.f);  // an end marker already there only takes the new value
  ExpectEntries(list, {{10, 3, 0.3f}, {10, 5, 0.2f}, {11, 3, 0.4f}, {11, kEnd, 0.f}});
  list.Clear();
  ExpectEntries(list, {});
}

// The engine's lists hold one entry per lane and sample of a run plus the end marker: a run where
// every lane writes at every sample fills them exactly, and a write into a full list is refused
// rather than written past the end.
TEST(DeferredWriteList, TheWorstCaseRunFitsAndAFullListTakesNothingMore)
{
  DeferredWriteList<2 * 3 + 1> list;  // three lanes, two samples
  for (int64_t t = 0; t < 2; ++t)
  {
    for (int32_t lane = 0; lane < 3; ++lane)
    {
      list.Add(t, lane, 1.f);
      list.Add(t, lane, 2.f);  // a second refresh of the lane at the same sample merges
    }
  }
  list.Add(2, kEnd, 0.f);
  ASSERT_EQ(list.mCount, list.kCapacity);
  EXPECT_EQ(list.mEntries[list.kCapacity - 1].mTarget, kEnd);
  list.Add(3, 0, 9.f);
  EXPECT_EQ(list.mCount, list.kCapacity);
  EXPECT_EQ(list.mEntries[list.kCapacity - 1].mTarget, kEnd);
}
}  // namespace
