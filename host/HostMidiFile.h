#pragma once
// What the render command needs of a MIDI file: its events in time order, in seconds, and its
// length. Adapts the host's MIDI-file reader.

#include <string>
#include <vector>

#include "MidiFileReader.h"

namespace host
{

// One channel message, or a whole system-exclusive message, at mSeconds (mBytes). The reader's
// own record, handed on without a copy: a large file would otherwise be held twice.
using MidiFileEvent = files::MidiFileMessage;

bool ReadMidiFileEvents(const std::string& path, std::vector<MidiFileEvent>& events,
                        double& lengthSeconds, std::string& error);

}  // namespace host
