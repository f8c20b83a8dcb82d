#include "WDLStringBuf.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(StringBuf, NeverWrittenReadsAsEmptyText)
{
  WDL_StringBuf s;
  EXPECT_STREQ(s.Get(), "");
  EXPECT_EQ(s.GetLength(), 0);
  s.Set("");
  EXPECT_EQ(s.m_hb.GetSize(), 1);
  EXPECT_STREQ(s.Get(), "");
}

TEST(StringBuf, SetAppendInsertAndCuts)
{
  WDL_StringBuf s;
  s.Set("Cutoff frequency", 6);
  EXPECT_STREQ(s.Get(), "Cutoff");
  s.Append(" level");
  EXPECT_STREQ(s.Get(), "Cutoff level");
  s.Insert("FILTER ", 0);
  EXPECT_STREQ(s.Get(), "FILTER Cutoff level");
  s.Insert("!!", 1000);  // clamped to the end
  EXPECT_STREQ(s.Get(), "FILTER Cutoff level!!");
  s.Insert("<", -3);  // clamped to the start
  EXPECT_STREQ(s.Get(), "<FILTER Cutoff level!!");
  s.Append("abc\0def", 5);  // the cut stops at the zero byte
  EXPECT_STREQ(s.Get(), "<FILTER Cutoff level!!abc");

  s.Set("long text that shrinks");
  s.Set("ab");
  EXPECT_EQ(s.m_hb.GetSize(), 3);
  EXPECT_STREQ(s.Get(), "ab");
}

TEST(StringBuf, DeleteSub)
{
  const struct
  {
    int position, count;
    const char* expected;
  } cases[] = {
      {2, 3,
       "ab"
       "fgh"},
      {0, 1, "bcdefgh"},
      {5, 100, "abcde"},
      {7, 1, "abcdefg"},
      {8, 1, "abcdefgh"},  // position at the end: nothing
      {-1, 2, "abcdefgh"},
      {3, 0, "abcdefgh"},
  };
  for (const auto& c : cases)
  {
    WDL_StringBuf s("abcdefgh");
    s.DeleteSub(c.position, c.count);
    EXPECT_STREQ(s.Get(), c.expected) << c.position << "," << c.count;
    EXPECT_EQ(s.m_hb.GetSize(), s.GetLength() + 1);
  }
}

// Splicing a piece of the string's own text: the source must be read before the tail moves over
// it and before the block moves.
TEST(StringBuf, SplicingAPieceOfItsOwnText)
{
  WDL_StringBuf s("abcdef");
  s.Insert(s.Get() + 2, 1, 3);  // "cde" at 1, where the tail moving right overlaps the source
  EXPECT_STREQ(s.Get(), "acdebcdef");

  s.Set("abcdef");
  s.Insert(s.Get() + 3, 0, 2);
  EXPECT_STREQ(s.Get(), "deabcdef");

  s.Set("abcdef");
  s.Set(s.Get() + 2);
  EXPECT_STREQ(s.Get(), "cdef");

  // Text left past the terminator by a longer earlier content is still part of the block.
  s.Set("abcdefghij");
  const char* leftBehind = s.Get() + 5;
  s.Set("AB");
  s.Insert(leftBehind, 1, 5);
  EXPECT_STREQ(s.Get(), "AfghijB");

  const std::string hundred(100, 'q');
  s.Set(hundred.c_str());  // 101 bytes in a 228-byte block: appending itself must move it
  const void* before = s.m_hb.Get();
  s.Append(s.Get());
  EXPECT_EQ(std::string(s.Get()), hundred + hundred);
  EXPECT_NE(s.m_hb.Get(), before) << "the block did not move; the case lost its point";

  s.Set("xyz0123456789");
  std::string expected = s.Get();
  for (int i = 0; i < 6; ++i)  // grows through several blocks
  {
    expected.insert(2, expected.substr(1));
    s.Insert(s.Get() + 1, 2, s.GetLength() - 1);
  }
  EXPECT_EQ(std::string(s.Get()), expected);
}

TEST(StringBuf, SpliceRefusesPositionsAndTailsOutsideTheText)
{
  WDL_StringBuf s("abc");
  s.SpliceText(5, "x", 1, 0);
  s.SpliceText(1, "x", 1, 3);
  s.SpliceText(-1, "x", 1, 0);
  s.SpliceText(1, "x", 1, -1);
  s.SpliceText(1, "x", INT32_MAX, 2);
  EXPECT_STREQ(s.Get(), "abc");
  s.SpliceText(1, "xy", 2, 2);
  EXPECT_STREQ(s.Get(), "axybc");
}

TEST(StringBuf, PrintfCutsAtTheMaximumLength)
{
  WDL_StringBuf s;
  s.SetPrintf(32, "%s", std::string(40, 'n').c_str());
  EXPECT_EQ(std::string(s.Get()), std::string(32, 'n'));
  EXPECT_EQ(s.m_hb.GetSize(), 33);

  s.SetPrintf(32, "id %d", 7);
  s.AppendPrintf(4, "-%s", "abcdef");
  EXPECT_STREQ(s.Get(), "id 7-abc");
  EXPECT_EQ(s.m_hb.GetSize(), 9);
}

TEST(StringBuf, PrintfMayFormatItsOwnText)
{
  WDL_StringBuf s(std::string(100, 'p').c_str());  // 101 bytes in use, 228 allocated
  s.SetPrintf(300, "%s-%s", s.Get(), s.Get());     // grows past the block while reading it
  EXPECT_EQ(std::string(s.Get()), std::string(100, 'p') + "-" + std::string(100, 'p'));
  s.Set("ab");
  s.AppendPrintf(8, "[%s]", s.Get());
  EXPECT_STREQ(s.Get(), "ab[ab]");
}

TEST(StringBuf, PrintfUsesAPointWhateverTheProcessLocale)
{
  CommaLocale comma;
  ASSERT_TRUE(comma.Active()) << "no locale with a decimal comma could be loaded";
  WDL_StringBuf s;
  s.SetPrintf(32, "%.2f", 3.5);
  s.AppendPrintf(32, " %f", -0.25);
  EXPECT_STREQ(s.Get(), "3.50 -0.250000");
}
}  // namespace
