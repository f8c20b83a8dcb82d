#pragma once
// MIDI records passed between the host, the audio side and the editor.

#include <algorithm>
#include <cstdint>

namespace iplug
{

// One short MIDI message; the queued form is exactly 8 bytes.
struct IMidiMsg
{
  int32_t mFrameOffset = 0;  // sample offset within the block
  uint8_t mStatusByte = 0;
  uint8_t mFirstData = 0;
  uint8_t mSecondData = 0;
};
static_assert(sizeof(IMidiMsg) == 8);

// A system-exclusive message as handed between operations; the bytes are borrowed.
struct IMidiSysex
{
  int32_t mFrameOffset = 0;
  int32_t mByteCount = 0;
  const uint8_t* mBytes = nullptr;
};

// The queued form of a system-exclusive message: a fixed payload, so queues never allocate.
struct IMidiSysexEntry
{
  static constexpr int32_t kMaxPayloadBytes = 512;

  int32_t mFrameOffset = 0;
  int32_t mByteCount = 0;
  uint8_t mPayload[kMaxPayloadBytes] = {};
};
static_assert(sizeof(IMidiSysexEntry) == 520);

// [any-thread] Copies a message into its queued form. Refuses (false, entry untouched) a byte count
// that is negative or above the payload size, or a non-zero count without bytes.
bool MakeSysexEntry(const IMidiSysex& msg, IMidiSysexEntry& entry);

// [any-thread] The message view of a queued entry; its bytes point into the entry. The queues are
// public, so an entry may not have come through MakeSysexEntry: its count is kept within the
// payload, and a reader of the view never runs past it.
inline IMidiSysex SysexFromEntry(const IMidiSysexEntry& entry)
{
  const int32_t count = std::clamp(entry.mByteCount, int32_t{0}, IMidiSysexEntry::kMaxPayloadBytes);
  return IMidiSysex{entry.mFrameOffset, count, entry.mPayload};
}

}  // namespace iplug
