#include <cstring>

#include "CoreMIDI.h"

namespace
{
constexpr Byte kSysexStart = 0xF0;
constexpr ByteCount kMaxPacketLength = 0xFFFF;
}  // namespace

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list)
{
  if (!list)
    return nullptr;
  list->numPackets = 0;
  return &list->packet[0];
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current,
                              MIDITimeStamp time, ByteCount count, const Byte* data)
{
  if (!list || !current || !data || count == 0)
    return nullptr;
  // Work with offsets from the list's start, so nothing points past the caller's buffer.
  const auto base = reinterpret_cast<uintptr_t>(list);
  const auto at = reinterpret_cast<uintptr_t>(current);
  if (at < base + kMIDIPacketListHeaderSize || at - base + kMIDIPacketHeaderSize > listSize)
  {
    return nullptr;
  }
  const ByteCount offset = at - base;

  if (list->numPackets > 0)
  {
    // A packet holds sysex data when it starts one (0xF0) or continues one (starts with a data
    // byte: short messages always start with their status, running status is not allowed).
    const bool sysex =
        current->data[0] == kSysexStart || current->data[0] < 0x80 || data[0] == kSysexStart;
    if (current->length > 0 && current->timeStamp == time && !sysex)
    {
      const ByteCount tail = offset + kMIDIPacketHeaderSize + current->length;
      if (tail + count > listSize || current->length + count > kMaxPacketLength)
        return nullptr;
      std::memcpy(&current->data[current->length], data, count);
      current->length = static_cast<UInt16>(current->length + count);
      return current;
    }
  }
  // A new packet: the first one, or the one after `current`.
  const ByteCount nextOffset =
      list->numPackets > 0 ? offset + kMIDIPacketHeaderSize + current->length : offset;
  if (count > kMaxPacketLength || nextOffset + kMIDIPacketHeaderSize + count > listSize)
  {
    return nullptr;
  }
  auto* next = reinterpret_cast<MIDIPacket*>(reinterpret_cast<Byte*>(list) + nextOffset);
  next->timeStamp = time;
  next->length = static_cast<UInt16>(count);
  std::memcpy(next->data, data, count);
  ++list->numPackets;
  return next;
}
