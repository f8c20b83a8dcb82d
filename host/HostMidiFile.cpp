/*
 * Reads a MIDI file into a local record, then moves its messages and length out to the caller.
 */
#include "HostMidiFile.h"

#include <utility>

namespace host
{

bool ReadMidiFileEvents(const std::string& path, std::vector<MidiFileEvent>& events,
                        double& lengthSeconds, std::string& error)
{
  // A failed read leaves events and lengthSeconds as they were; a good one replaces earlier
  // events.
  files::MidiFileContents contents;
  if (!files::ReadMidiFile(path, contents, error))
    return false;
  events = std::move(contents.mMessages);
  lengthSeconds = contents.mLengthSeconds;
  return true;
}

}  // namespace host
