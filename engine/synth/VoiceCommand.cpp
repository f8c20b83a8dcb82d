/*
 * Formats a voice command as text and keeps no state.
 */
#include "VoiceCommand.h"

#include <cstdio>

namespace iplug
{

void PrintVoiceCommand(const IVoiceCommand& command)
{
  const IVoiceTarget& t = command.mTarget;
  // Bytes promote to int here, so kVoiceAny prints as 255.
  std::printf("[z%d c%d k%d f%d][action:%d ctl:%d val:%g off:%d]\n", t.mZone, t.mChannel, t.mKey,
              t.mFlags, command.mAction, command.mController, static_cast<double>(command.mValue),
              command.mSampleOffset);
}

}  // namespace iplug
