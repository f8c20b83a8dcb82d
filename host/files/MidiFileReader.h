#pragma once
// Standard MIDI Files (formats 0 and 1): every track merged into one time-ordered list of
// messages, with times in seconds from the file's tempo map.
//
// A file that breaks the format (a missing or short header, a chunk longer than the file, a data
// byte without running status, a variable-length number of more than four bytes, an event cut off
// by the end of its track, format 2) is refused with a message saying what is wrong and where.
// Unknown chunks are skipped; a track without an end-of-track event ends with its chunk. Only a
// regular file of at most 64 MiB is read.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host::files
{

struct MidiFileMessage
{
  double mSeconds = 0.0;        // from the start of the file
  uint32_t mTick = 0;           // from the start of the file
  int mTrack = 0;               // index of the track chunk it came from
  std::vector<uint8_t> mBytes;  // a channel message with its status, or F0 ... of a sysex message
};

struct MidiTempoChange
{
  uint32_t mTick = 0;
  uint32_t mMicrosecondsPerQuarter = 500000;
};

struct MidiFileContents
{
  int mFormat = 0;
  int mTrackCount = 0;
  int mDivision = 0;            // ticks per quarter note; negative SMPTE division as stored
  double mLengthSeconds = 0.0;  // time of the last event of any track, end-of-track included
  std::vector<MidiFileMessage>
      mMessages;  // ordered by tick; equal ticks keep track, then file order
  std::vector<MidiTempoChange> mTempoMap;  // ordered by tick
};

// The largest file ReadMidiFile reads, as the preset reader: far more than any song needs.
constexpr uint64_t kMaxMidiFileBytes = uint64_t{64} << 20;

// [main-thread] Both return false and say why in `error`; `contents` is then left unchanged.
bool ParseMidiFile(std::span<const uint8_t> bytes, MidiFileContents& contents, std::string& error);
bool ReadMidiFile(const std::string& path, MidiFileContents& contents, std::string& error);

}  // namespace host::files
