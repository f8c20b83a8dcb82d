#pragma once
// Standard MIDI Files (formats 0 and 1): every track merged into one time-ordered list of
// messages, with times in seconds from the file's tempo map.
//
// A file that breaks the format (a missing or short header, a chunk longer than the file, a data
// byte without running status, a variable-length number of more than four bytes, an event cut off
// by the end of its track, format 2) is refused with a message saying what is wrong and where.
// Unknown chunks are skipped; a track without an end-of-track event ends with its chunk. Only a
// regular file of at most 64 MiB is read. Time and memory grow in proportion to the file.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace host::files
{

// The bytes of one message: up to three (any channel message) kept in place, more (a
// system-exclusive message) on the heap, so that a file of millions of notes costs no allocation
// per note. Read like a vector of bytes. [any-thread]
class MidiMessageBytes
{
public:
  MidiMessageBytes() = default;
  // The bytes of first followed by those of second.
  explicit MidiMessageBytes(std::span<const uint8_t> first, std::span<const uint8_t> second = {});
  MidiMessageBytes(const MidiMessageBytes& other)
      : MidiMessageBytes(std::span<const uint8_t>(other.data(), other.size()))
  {
  }
  MidiMessageBytes(MidiMessageBytes&& other) noexcept;
  MidiMessageBytes& operator=(MidiMessageBytes other) noexcept;

  const uint8_t* data() const { return mHeap ? mHeap.get() : mInline.data(); }
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  const uint8_t& operator[](size_t i) const { return data()[i]; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + mSize; }

private:
  std::unique_ptr<uint8_t[]> mHeap;  // null when the bytes fit in mInline
  uint32_t mSize = 0;
  std::array<uint8_t, 3> mInline{};
};

struct MidiFileMessage
{
  double mSeconds = 0.0;    // from the start of the file
  uint32_t mTick = 0;       // from the start of the file
  int mTrack = 0;           // index of the track chunk it came from
  MidiMessageBytes mBytes;  // a channel message with its status, or F0 ... of a sysex message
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
