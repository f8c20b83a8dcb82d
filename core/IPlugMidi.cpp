/*
 * Turns a borrowed sysex message into a self-contained queue entry, with all checks made before
 * the first write.
 */
#include "IPlugMidi.h"

#include <cstring>

namespace iplug
{

bool MakeSysexEntry(const IMidiSysex& msg, IMidiSysexEntry& entry)
{
  if (msg.mByteCount < 0 || msg.mByteCount > IMidiSysexEntry::kMaxPayloadBytes)
    return false;
  if (msg.mByteCount > 0 && !msg.mBytes)
    return false;
  entry.mFrameOffset = msg.mFrameOffset;
  entry.mByteCount = msg.mByteCount;
  // Clears what a longer earlier message may have left behind the new bytes.
  std::memset(entry.mPayload, 0, sizeof(entry.mPayload));
  if (msg.mByteCount > 0)
    std::memcpy(entry.mPayload, msg.mBytes, static_cast<size_t>(msg.mByteCount));
  return true;
}

}  // namespace iplug
