#pragma once
// What the render command needs of a MIDI file: its events in time order, in seconds, and its
// length. Adapts the host's MIDI-file reader.

#include <cstdint>
#include <string>
#include <vector>

namespace host
{

struct MidiFileEvent
{
  double mSeconds = 0.0;
  std::vector<uint8_t> mBytes;  // one channel message, or a whole system-exclusive message
};

bool ReadMidiFileEvents(const std::string& path, std::vector<MidiFileEvent>& events,
                        double& lengthSeconds, std::string& error);

}  // namespace host
