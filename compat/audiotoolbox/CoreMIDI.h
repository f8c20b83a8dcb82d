#pragma once
// CoreMIDI packet lists: MIDI bytes with time stamps, packed one packet after another.
//
// Layout (x86-64 Mac): the list is a 4-byte packet count followed by the packets; a packet is an
// 8-byte time stamp, a 2-byte length and that many bytes, and the next packet follows the last
// byte directly (no padding). The records are declared packed so that such packets can be read
// at any address.
#include "MacTypes.h"

typedef UInt64 MIDITimeStamp;

#pragma pack(push, 1)
struct MIDIPacket
{
  MIDITimeStamp timeStamp;
  UInt16 length;
  Byte data[256];  // `length` bytes are used; a packet in a list may hold more than 256
};

struct MIDIPacketList
{
  UInt32 numPackets;
  MIDIPacket packet[1];
};
#pragma pack(pop)

// Bytes of a packet's time stamp and length.
constexpr ByteCount kMIDIPacketHeaderSize = 10;
// Bytes of a list's packet count.
constexpr ByteCount kMIDIPacketListHeaderSize = 4;

// [any-thread] The packet after this one.
inline MIDIPacket* MIDIPacketNext(const MIDIPacket* packet)
{
  return reinterpret_cast<MIDIPacket*>(const_cast<Byte*>(&packet->data[packet->length]));
}

extern "C"
{

  // [any-thread] Empties the list; returns its first packet, to pass to MIDIPacketListAdd.
  MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);

  // [any-thread] Adds `count` bytes at time `time` to the list of `listSize` bytes, after
  // `current` (the packet the previous call returned). Returns the packet that now holds the
  // bytes, or NULL when they do not fit (the list is then unchanged).
  // Adds that share a time stamp: the bytes are appended to the current packet when it is not
  // empty, has the same time stamp, and neither it nor the new bytes are system-exclusive data
  // (a packet that starts with 0xF0 or, continuing a message, with a data byte; new bytes that
  // start with 0xF0); otherwise they begin a new packet. Running status is not allowed. So the
  // status and data bytes of one message added one at a time form one packet, and every chunk of a
  // system-exclusive message gets a packet of its own.
  // NULL also for a NULL list, packet or bytes, a packet outside the list, or count 0.
  MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current,
                                MIDITimeStamp time, ByteCount count, const Byte* data);

}  // extern "C"
