/*
 * Checks how WDL_HeapBuf sizes its block as it grows, shrinks, empties and is copied, and how
 * WDL_TypedBuf counts elements on top of it. The used size and the allocated size are tracked
 * apart: growth allocates spare room, so later resizes can stay in the same block. A size that
 * cannot be allocated leaves the buffer as it was.
 */
#include "WDLHeapBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace
{
struct GrowthCase
{
  int granularity;
  int firstSize;  // grown to this first (0: start empty)
  int size;       // then to this
  int expectedAlloc;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of GrowthCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const GrowthCase& c, std::ostream* os)
{
  *os << "granularity " << c.granularity << ": " << c.firstSize << " -> " << c.size;
}

class HeapBufGrowth : public testing::TestWithParam<GrowthCase>
{
};

TEST_P(HeapBufGrowth, AllocatesHalfAgainOrAGranuleAndPageAlignsLargeGranularities)
{
  const GrowthCase c = GetParam();
  WDL_HeapBuf buf(c.granularity);
  // Skipped for 0, so that the block is then allocated from nothing.
  if (c.firstSize)
    buf.ChangeSize(c.firstSize);
  ASSERT_NE(buf.ChangeSize(c.size), nullptr);
  EXPECT_EQ(buf.GetSize(), c.size);
  EXPECT_EQ(buf.GetAllocated(), c.expectedAlloc);
}

// The spare room is half the size or one granule, whichever is larger: 10 + 128 = 138, 300 + 150 =
// 450. With granularity 4096 the total ends 96 bytes short of a page multiple: 8208 + 4104 = 12312
// becomes 12288 - 96 = 12192.
INSTANTIATE_TEST_SUITE_P(Table, HeapBufGrowth,
                         testing::Values(GrowthCase{128, 0, 10, 138},       // string of 10 bytes
                                         GrowthCase{128, 10, 300, 450},     // from a 138-byte block
                                         GrowthCase{4096, 0, 8, 4000},      // chunk of one double
                                         GrowthCase{4096, 0, 712, 4000},    // chunk of 89 doubles
                                         GrowthCase{4096, 0, 8208, 12192},  // queue storage
                                         GrowthCase{4096, 8, 4001, 8096},
                                         // half of 20 MiB is capped at 4 MiB of extra room
                                         GrowthCase{4096, 0, 20 << 20,
                                                    (20 << 20) + (4 << 20) - 96}));

TEST(HeapBuf, GrowingWithinTheBlockKeepsItAndContentsSurviveAMove)
{
  WDL_HeapBuf buf(128);
  char* block = static_cast<char*>(buf.ChangeSize(10));
  std::memcpy(block, "0123456789", 10);
  EXPECT_EQ(buf.ChangeSize(138), block);  // fits the 138 bytes already allocated
  // Beyond the 138 bytes, so a larger block is needed and the used bytes must be carried over.
  // Pointers taken before such a call may be stale.
  char* moved = static_cast<char*>(buf.ChangeSize(5000));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::memcmp(moved, "0123456789", 10), 0);
}

TEST(HeapBuf, ResizeToCurrentSizeChangesNothingEvenWithResizeDown)
{
  WDL_HeapBuf buf(128);
  void* block = buf.ChangeSize(300);
  // Asking for the size already in use returns early; the resize-down flag alone must not trim the
  // spare 150 bytes.
  EXPECT_EQ(buf.ChangeSize(300, true), block);
  EXPECT_EQ(buf.GetAllocated(), 450);
  EXPECT_EQ(buf.GetSize(), 300);
}

TEST(HeapBuf, ResizeToZero)
{
  WDL_HeapBuf never(4096);
  EXPECT_EQ(never.ChangeSize(0), nullptr);
  EXPECT_EQ(never.GetAllocated(), 0);

  WDL_HeapBuf kept(4096);
  kept.ChangeSize(100);
  EXPECT_EQ(kept.ChangeSize(0), nullptr);
  EXPECT_EQ(kept.GetSize(), 0);
  EXPECT_EQ(kept.GetAllocated(), 4000);
  // Get gives null at size 0 even though 4000 bytes are still held, so a null here does not mean
  // that the memory was released.
  EXPECT_EQ(kept.Get(), nullptr);

  WDL_HeapBuf released(4096);
  released.ChangeSize(100);
  EXPECT_EQ(released.ChangeSize(0, true), nullptr);
  EXPECT_EQ(released.GetAllocated(), 0);
}

TEST(HeapBuf, ResizeDownReallocatesOnlyBelowTheThreshold)
{
  WDL_HeapBuf buf(128);
  buf.ChangeSize(667);  // 667 + 333 = 1000 allocated
  ASSERT_EQ(buf.GetAllocated(), 1000);
  // Fits the block exactly, which brings all 1000 bytes into use before they are filled.
  buf.ChangeSize(1000);
  std::memset(buf.Get(), 'x', 1000);

  buf.ChangeSize(500, true);  // threshold min(1000 - 4 * 128, 1000 / 2) = 488
  EXPECT_EQ(buf.GetAllocated(), 1000);
  // 300 is below the threshold of 488, so the block is replaced by one of 300 + 150 bytes. 500 was
  // not, and kept its block.
  buf.ChangeSize(300, true);
  EXPECT_EQ(buf.GetAllocated(), 450);
  EXPECT_EQ(buf.GetSize(), 300);
  EXPECT_EQ(static_cast<char*>(buf.Get())[299], 'x');

  buf.ChangeSize(10);  // without the flag nothing shrinks
  EXPECT_EQ(buf.GetAllocated(), 450);
}

TEST(HeapBuf, NegativeSizeCountsAsZero)
{
  WDL_HeapBuf buf(128);
  buf.ChangeSize(10);
  EXPECT_EQ(buf.ChangeSize(-5), nullptr);
  EXPECT_EQ(buf.GetSize(), 0);
}

TEST(HeapBuf, SizesWhoseAllocationOverflowsAreRefusedAndLeaveTheBufferAsItWas)
{
  // Half again of 1.5e9 bytes, or 4 MiB beyond INT32_MAX - 2000, no longer fits 32 bits.
  const struct
  {
    int granularity;
    int size;
  } cases[] = {{128, INT32_MAX},
               {128, INT32_MAX - 100},
               {128, 1'500'000'000},
               {4096, INT32_MAX},
               {4096, INT32_MAX - 2000}};
  for (const auto [granularity, huge] : cases)
  {
    WDL_HeapBuf buf(granularity);
    char* block = static_cast<char*>(buf.ChangeSize(4));
    std::memcpy(block, "abcd", 4);
    const int alloc = buf.GetAllocated();
    // A refusal returns the old block, not null. Callers have to compare GetSize with what they
    // asked for to notice it.
    EXPECT_EQ(buf.ChangeSize(huge), block) << granularity << " " << huge;
    EXPECT_EQ(buf.GetSize(), 4);
    EXPECT_EQ(buf.GetAllocated(), alloc);
    EXPECT_EQ(std::memcmp(buf.Get(), "abcd", 4), 0);

    WDL_HeapBuf empty(granularity);
    EXPECT_EQ(empty.ChangeSize(huge), nullptr);
    EXPECT_EQ(empty.GetSize(), 0);
  }
}

TEST(HeapBuf, CopiesAreIndependent)
{
  WDL_HeapBuf a(128);
  // The copy and the assignment below must each own a block; a shared one would change with the
  // other and be freed twice.
  std::memcpy(a.ChangeSize(3), "abc", 3);
  WDL_HeapBuf b(a);
  static_cast<char*>(b.Get())[0] = 'z';
  EXPECT_EQ(static_cast<char*>(a.Get())[0], 'a');
  a = b;
  EXPECT_EQ(static_cast<char*>(a.Get())[0], 'z');
  EXPECT_NE(a.Get(), b.Get());
}

TEST(TypedBuf, CountsInElementsAndRefusesByteSizesBeyond32Bits)
{
  WDL_TypedBuf<double> buf;
  EXPECT_EQ(buf.Get(), nullptr);
  double* values = buf.Resize(89);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(buf.GetSize(), 89);
  // The typed buffer counts 89 elements, while the buffer beneath counts 89 * 8 = 712 bytes.
  EXPECT_EQ(buf.m_hb.GetSize(), 712);
  values[88] = 1.5;

  EXPECT_EQ(buf.Resize(300'000'000), values);  // 2.4e9 bytes
  EXPECT_EQ(buf.GetSize(), 89);
  EXPECT_EQ(buf.Get()[88], 1.5);
}
}  // namespace
