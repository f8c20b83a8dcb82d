#include "HostMidiFile.h"

#include "MidiFileReader.h"

namespace host
{

bool ReadMidiFileEvents(const std::string& path, std::vector<MidiFileEvent>& events,
                        double& lengthSeconds, std::string& error)
{
  files::MidiFileContents contents;
  if (!files::ReadMidiFile(path, contents, error))
    return false;
  events.clear();
  events.reserve(contents.mMessages.size());
  for (const files::MidiFileMessage& m : contents.mMessages)
    events.push_back({m.mSeconds, m.mBytes});
  lengthSeconds = contents.mLengthSeconds;
  return true;
}

}  // namespace host
