/*
 * Checks the copying of a sysex message into a queue entry with a fixed 512-byte payload, and the
 * view made back from such an entry. The copy refuses counts that do not fit, while the view
 * limits them. The view points into the entry, so it must not outlive it.
 */
#include "IPlugMidi.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using iplug::IMidiSysex;
using iplug::IMidiSysexEntry;

TEST(SysexEntry, CopiesUpTo512BytesAndZeroesTheRest)
{
  std::vector<uint8_t> bytes(512, 0xF7);
  IMidiSysexEntry entry;
  // Filled with 0xAA so that a zero past the count can only come from the copy.
  std::fill(std::begin(entry.mPayload), std::end(entry.mPayload), 0xAA);

  ASSERT_TRUE(iplug::MakeSysexEntry(IMidiSysex{12, 3, bytes.data()}, entry));
  EXPECT_EQ(entry.mFrameOffset, 12);
  EXPECT_EQ(entry.mByteCount, 3);
  EXPECT_EQ(entry.mPayload[2], 0xF7);
  EXPECT_EQ(entry.mPayload[3], 0);

  ASSERT_TRUE(iplug::MakeSysexEntry(IMidiSysex{0, 512, bytes.data()}, entry));
  EXPECT_EQ(entry.mPayload[511], 0xF7);

  const IMidiSysex view = iplug::SysexFromEntry(entry);
  EXPECT_EQ(view.mByteCount, 512);
  EXPECT_EQ(view.mBytes, entry.mPayload);
}

TEST(SysexEntry, RefusesCountsThatDoNotFitAndLeavesTheEntryAlone)
{
  std::vector<uint8_t> bytes(600, 1);
  const IMidiSysex refused[] = {{0, 513, bytes.data()}, {0, -1, bytes.data()}, {0, 4, nullptr}};
  for (const IMidiSysex& msg : refused)
  {
    IMidiSysexEntry entry;
    // A marker: a refused message must not change it.
    entry.mByteCount = 9;
    EXPECT_FALSE(iplug::MakeSysexEntry(msg, entry)) << msg.mByteCount;
    EXPECT_EQ(entry.mByteCount, 9);
  }
  IMidiSysexEntry empty;
  // A null pointer is accepted when the count is 0, but refused above with a count of 4.
  EXPECT_TRUE(iplug::MakeSysexEntry(IMidiSysex{5, 0, nullptr}, empty));
  EXPECT_EQ(empty.mByteCount, 0);
}

TEST(SysexEntry, ViewOfAnEntryNeverReachesPastItsPayload)
{
  // Entries pushed straight into a queue carry whatever count their maker wrote.
  struct Case
  {
    int32_t stored;
    int32_t viewed;
  };
  for (const Case c : {Case{600, 512}, Case{-4, 0}, Case{512, 512}, Case{7, 7}})
  {
    IMidiSysexEntry entry;
    entry.mByteCount = c.stored;
    EXPECT_EQ(iplug::SysexFromEntry(entry).mByteCount, c.viewed) << c.stored;
  }
}

}  // namespace
