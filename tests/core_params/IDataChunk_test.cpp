/*
 * Appends values to a byte chunk and reads them back by position. An append returns the new size
 * and a read the position behind what it took, so reads are chained by passing that position on. A
 * read that fails returns -1 and leaves its output alone, while a refused append returns 0.
 */
#include "IDataChunk.h"

#include <gtest/gtest.h>

#include <cstring>

using iplug::IDataChunk;

namespace
{
TEST(DataChunk, ValuesRoundTripUnalignedInWriteOrder)
{
  IDataChunk chunk;
  // The sizes add up without padding: 1, then 4, 4 and 8 bytes give 17. A text adds a 4-byte
  // length and its characters, so "FILTER" ends at 27 and the empty text at 31.
  EXPECT_EQ(chunk.Append(uint8_t{7}), 1);
  EXPECT_EQ(chunk.Append(int32_t{-42}), 5);
  EXPECT_EQ(chunk.Append(2.5f), 9);
  EXPECT_EQ(chunk.Append(0.1), 17);
  EXPECT_EQ(chunk.AppendText("FILTER"), 27);
  EXPECT_EQ(chunk.AppendText(""), 31);
  EXPECT_EQ(chunk.AppendBytes("xy", 2), 33);

  uint8_t b = 0;
  int32_t i = 0;
  float f = 0;
  double d = 0;
  // The second buffer starts with content, so reading an empty text must clear it and not merely
  // skip it.
  WDL_StringBuf text, empty("was here");
  int pos = chunk.ReadAt(0, b);
  pos = chunk.ReadAt(pos, i);
  pos = chunk.ReadAt(pos, f);
  pos = chunk.ReadAt(pos, d);
  pos = chunk.ReadTextAt(pos, text);
  pos = chunk.ReadTextAt(pos, empty);
  EXPECT_EQ(pos, 31);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(i, -42);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, 0.1);
  EXPECT_STREQ(text.Get(), "FILTER");
  EXPECT_STREQ(empty.Get(), "");
  EXPECT_EQ(std::memcmp(chunk.Get() + 31, "xy", 2), 0);
}

TEST(DataChunk, ReadsThatRunShortReturnMinusOneAndLeaveTheValue)
{
  IDataChunk chunk;
  for (int k = 0; k < 3; ++k)
    chunk.Append(double(k));
  const int size = chunk.ByteCount();
  // The chunk has 24 bytes, so position 17 leaves 7 for an 8-byte double. Adding 8 to INT32_MAX -
  // 2 would overflow, so the check has to compare without that sum.
  const int positions[] = {-1, size - 7, size, INT32_MAX - 2, INT32_MIN};
  for (const int pos : positions)
  {
    double d = 99.0;
    EXPECT_EQ(chunk.ReadAt(pos, d), -1) << pos;
    EXPECT_EQ(d, 99.0);
  }
  double last = 0;
  EXPECT_EQ(chunk.ReadAt(size - 8, last), size);
  EXPECT_EQ(last, 2.0);
}

TEST(DataChunk, TextLengthsFromDataAreChecked)
{
  const struct
  {
    int32_t declaredLength;
    int bytesPresent;
  } bad[] = {
      {-1, 0}, {-5, 10},       {INT32_MIN, 0},      // negative lengths are refused outright
      {10, 9}, {INT32_MAX, 4}, {INT32_MAX - 3, 0},  // lengths past the end, some near overflow
  };
  for (const auto& c : bad)
  {
    IDataChunk chunk;
    chunk.Append(c.declaredLength);
    for (int k = 0; k < c.bytesPresent; ++k)
      chunk.Append('a');
    WDL_StringBuf text("unchanged");
    EXPECT_EQ(chunk.ReadTextAt(0, text), -1) << c.declaredLength;
    EXPECT_STREQ(text.Get(), "unchanged");
  }

  IDataChunk truncatedLength;
  truncatedLength.AppendBytes("\x03\x00", 2);
  WDL_StringBuf text;
  EXPECT_EQ(truncatedLength.ReadTextAt(0, text), -1);

  // The length counts the zero byte, so the position moves to 4 + 5 = 9 although the text ends
  // after "ab".
  IDataChunk embeddedZero;
  embeddedZero.Append(int32_t{5});
  embeddedZero.AppendBytes("ab\0cd", 5);
  EXPECT_EQ(embeddedZero.ReadTextAt(0, text), 9);
  EXPECT_STREQ(text.Get(), "ab");
}

TEST(DataChunk, BadAppendsAreRefusedAndLeaveTheChunk)
{
  IDataChunk chunk;
  chunk.Append(int32_t{1});
  EXPECT_EQ(chunk.AppendBytes("abc", -1), 0);
  EXPECT_EQ(chunk.AppendBytes(nullptr, 3), 0);
  // The 4 bytes already present plus this count would exceed an int.
  EXPECT_EQ(chunk.AppendBytes("abc", INT32_MAX), 0);
  EXPECT_EQ(chunk.ByteCount(), 4);
}

TEST(DataChunk, SizesFollowTheGrowthRuleAndClearingReleases)
{
  IDataChunk chunk;
  chunk.Append(1.0);
  // Looks at the buffer directly: one double reserves 4000 bytes, 89 of them (712 bytes) still
  // fit, and Clear gives the memory back.
  EXPECT_EQ(chunk.m_hb.GetAllocated(), 4000);
  for (int k = 1; k < 89; ++k)
    chunk.Append(double(k));
  EXPECT_EQ(chunk.ByteCount(), 712);
  EXPECT_EQ(chunk.m_hb.GetAllocated(), 4000);
  chunk.Clear();
  EXPECT_EQ(chunk.ByteCount(), 0);
  EXPECT_EQ(chunk.m_hb.GetAllocated(), 0);
}
}  // namespace
