/*
 * Packet lists are built with MIDIPacketListAdd, read back and compared with the packets expected.
 * The main test is a table: each case gives the size the list is told it has, the adds to make and
 * the result, and one loop runs them against a buffer with a guarded tail. Read walks the finished
 * list and copies it into plain vectors for comparison. A second test covers packet pointers that
 * do not belong to the list, and the header sizes on which the table's sums rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "CoreMIDI.h"

namespace
{

struct Add
{
  MIDITimeStamp time;
  std::vector<Byte> bytes;
  bool fits = true;  // whether the add returns a packet
};

struct Packet
{
  MIDITimeStamp time;
  std::vector<Byte> bytes;
};

struct ListCase
{
  const char* name;
  // The size passed to MIDIPacketListAdd; the real buffer is 16 bytes longer.
  ByteCount listSize;
  std::vector<Add> adds;
  std::vector<Packet> expected;
};

// Counting(1, 2) gives the bytes 1, 2. Values wrap to 0 after 255.
std::vector<Byte> Counting(size_t from, size_t count)
{
  std::vector<Byte> bytes(count);
  std::iota(bytes.begin(), bytes.end(), static_cast<Byte>(from));
  return bytes;
}

// Needs a length of at least 2: with 1, the end byte would overwrite the start byte.
std::vector<Byte> Sysex(size_t length)
{  // F0, data, F7
  std::vector<Byte> bytes(length, 0x11);
  bytes.front() = 0xF0;
  bytes.back() = 0xF7;
  return bytes;
}

// from + count must not exceed the size. The 600-byte sysex is cut as 256 + 256 + 88, so the last
// slice ends exactly at its end.
std::vector<Byte> Slice(const std::vector<Byte>& bytes, size_t from, size_t count)
{
  return {bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count)};
}

std::vector<Packet> Read(const MIDIPacketList* list)
{
  std::vector<Packet> packets;
  const MIDIPacket* packet = &list->packet[0];
  // The step also runs after the last packet, but the pointer it yields is not read, because the
  // count ends the loop first.
  for (UInt32 i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet))
  {
    packets.push_back({packet->timeStamp, {packet->data, packet->data + packet->length}});
  }
  return packets;
}

TEST(MIDIPacketList, AddsThatShareATimeStampFollowThePlatformRule)
{
  const std::vector<Byte> longSysex = Sysex(600);
  // Sizes are written as sums: 4 for the list header, 10 for each packet header, then the data.
  // Two three-byte packets need 4 + 10 + 3 + 10 + 3 = 30, so 30 fits and 29 is refused. With 4 +
  // 10 + 4 = 18, a three-byte packet leaves one byte free, so appending two is refused.
  const ListCase cases[] = {
      {"one message byte by byte",
       64,
       {{17, {0x90}}, {17, {60}}, {17, {100}}},
       {{17, {0x90, 60, 100}}}},
      {"two messages at one time share a packet",
       64,
       {{5, {0x90, 60, 100}}, {5, {0x80, 60, 0}}},
       {{5, {0x90, 60, 100, 0x80, 60, 0}}}},
      {"another time starts a packet",
       64,
       {{5, {0x90, 60, 100}}, {6, {0x80, 60, 0}}},
       {{5, {0x90, 60, 100}}, {6, {0x80, 60, 0}}}},
      {"sysex chunks get a packet each",
       1024,
       {{9, Slice(longSysex, 0, 256)},
        {9, Slice(longSysex, 256, 256)},
        {9, Slice(longSysex, 512, 88)}},
       {{9, Slice(longSysex, 0, 256)},
        {9, Slice(longSysex, 256, 256)},
        {9, Slice(longSysex, 512, 88)}}},
      {"sysex never joins a short message",
       64,
       {{3, {0xB0, 1, 64}}, {3, {0xF0, 1, 0xF7}}, {3, {0xB0, 1, 65}}},
       {{3, {0xB0, 1, 64}}, {3, {0xF0, 1, 0xF7}}, {3, {0xB0, 1, 65}}}},
      {"a packet that does not fit is refused and the list kept",
       4 + 10 + 3 + 10 + 2,
       {{1, {0x90, 60, 100}}, {2, {0x80, 60, 0}, false}},
       {{1, {0x90, 60, 100}}}},
      {"appending past the end is refused",
       4 + 10 + 4,
       {{1, {0x90, 60, 100}}, {1, {0x80, 60}, false}},
       {{1, {0x90, 60, 100}}}},
      {"the exact size fits",
       4 + 10 + 3 + 10 + 3,
       {{1, {0x90, 60, 100}}, {2, {0x80, 60, 0}}},
       {{1, {0x90, 60, 100}}, {2, {0x80, 60, 0}}}},
      {"empty adds are refused", 64, {{1, {}, false}, {1, Counting(1, 2)}}, {{1, Counting(1, 2)}}},
  };
  for (const ListCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<Byte> storage(c.listSize + 16, 0xEE);  // the tail shows writes past the size
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* current = MIDIPacketListInit(list);
    for (const Add& add : c.adds)
    {
      MIDIPacket* next = MIDIPacketListAdd(list, c.listSize, current, add.time, add.bytes.size(),
                                           add.bytes.empty() ? nullptr : add.bytes.data());
      EXPECT_EQ(next != nullptr, add.fits);
      // A refused add returns null, so the last good packet is kept as the place to continue from.
      // The empty-add case depends on this: its second add must still work.
      if (next)
        current = next;
    }
    const std::vector<Packet> packets = Read(list);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the same
    // count.
    ASSERT_EQ(packets.size(), c.expected.size());
    for (size_t i = 0; i < packets.size(); ++i)
    {
      EXPECT_EQ(packets[i].time, c.expected[i].time) << "packet " << i;
      EXPECT_EQ(packets[i].bytes, c.expected[i].bytes) << "packet " << i;
    }
    for (size_t i = c.listSize; i < storage.size(); ++i)
      ASSERT_EQ(storage[i], 0xEE) << i;
  }
}

TEST(MIDIPacketList, RefusesPacketsOutsideTheList)
{
  Byte storage[64];
  auto* list = reinterpret_cast<MIDIPacketList*>(storage);
  MIDIPacketListInit(list);
  const Byte note[] = {0x90, 60, 100};
  // A valid packet in itself, but not within the list's storage, so adding after it has to be
  // refused.
  MIDIPacket outside{};
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof storage, &outside, 0, 3, note), nullptr);
  EXPECT_EQ(MIDIPacketListAdd(list, sizeof storage, nullptr, 0, 3, note), nullptr);
  EXPECT_EQ(MIDIPacketListAdd(nullptr, sizeof storage, &list->packet[0], 0, 3, note), nullptr);
  // The three refusals must also leave the list unchanged.
  EXPECT_EQ(list->numPackets, 0u);
  // The structures must be packed: with natural 8-byte alignment of the time stamp, the first
  // packet would start at 8 instead of 4.
  EXPECT_EQ(offsetof(MIDIPacketList, packet), kMIDIPacketListHeaderSize);
  EXPECT_EQ(offsetof(MIDIPacket, data), kMIDIPacketHeaderSize);
}

}  // namespace
