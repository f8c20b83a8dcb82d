#pragma once
// Voice commands: what the voice allocator is told to do, and to which of its voices.

#include <cstdint>

namespace iplug
{

// In a target's zone, channel or key: matches every voice. As a voice's key: the voice plays none.
constexpr uint8_t kVoiceAny = 0xFF;

// Bits of IVoiceTarget::mFlags.
enum EVoiceTargetFlag : uint8_t
{
  kVoiceActiveOnly = 1,  // only voices that report themselves active
  kVoiceNewestOnly = 2,  // only the newest matching voice (largest start time)
  kVoiceZoneOnly = 4,    // match the zone alone; on a note-off: all notes off
};

// Which voices a command addresses. The four bytes pack into one 32-bit word, zone lowest.
struct IVoiceTarget
{
  uint8_t mZone = 0;
  uint8_t mChannel = 0;
  uint8_t mKey = 0;
  uint8_t mFlags = 0;  // EVoiceTargetFlag bits
};
static_assert(sizeof(IVoiceTarget) == 4);

// Values of IVoiceCommand::mAction.
enum EVoiceAction : int32_t
{
  kVoiceNoteOn = 1,  // value: velocity
  kVoiceNoteOff = 2,
  kVoicePitchBend = 3,  // value: octaves
  kVoicePressure = 4,
  kVoiceTimbre = 5,
  kVoiceSustain = 6,  // pedal down when value >= 0.5
  kVoiceControlChange = 7,
  kVoiceProgramChange = 8,
};

struct IVoiceCommand
{
  IVoiceTarget mTarget;
  int32_t mAction = 0;        // EVoiceAction
  int32_t mController = 0;    // controller number, or program number for a program change
  float mValue = 0.f;         // see EVoiceAction
  int32_t mSampleOffset = 0;  // within the block the command is processed in
};

// [main-thread] Writes the command as one line on standard output, for debugging:
// "[z0 c1 k60 f0][action:1 ctl:0 val:0.5 off:12]".
void PrintVoiceCommand(const IVoiceCommand& command);

}  // namespace iplug
