/*
 * Tests reading Standard MIDI Files into a time-ordered list of messages with times in seconds.
 * Fixture files are compared with lists of expected messages, while ParseMidiFile gets small files
 * built byte by byte, so that a single field can be damaged. SmallFile writes the header and one
 * track through TrackChunk, and tests that need more tracks append them. ReadMidiFile adds the
 * file-system side: what may be opened and how large it may be. A refused file must give an error
 * and leave the caller's contents as they were.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "MidiFileReader.h"

namespace
{

using host::files::MidiFileContents;
using host::files::ParseMidiFile;
using host::files::ReadMidiFile;
using Bytes = std::vector<uint8_t>;

// Two upper-case digits per byte with nothing between, the form the .expected files use.
std::string Hex(std::span<const uint8_t> bytes)
{
  std::string text;
  char digits[3];
  for (uint8_t b : bytes)
  {
    std::snprintf(digits, sizeof digits, "%02X", b);
    text += digits;
  }
  return text;
}

struct Expected
{
  double length = 0;
  std::vector<std::pair<double, std::string>> messages;
};

// Skips one word, takes the length, then reads pairs of seconds and hex until one fails. A file
// that cannot be opened gives no messages, which the test catches before it compares anything.
Expected ReadExpected(const std::string& path)
{
  Expected expected;
  std::ifstream file(path);
  std::string word;
  file >> word >> expected.length;
  double seconds;
  std::string hex;
  while (file >> seconds >> hex)
    expected.messages.emplace_back(seconds, hex);
  return expected;
}

class MidoWrittenFiles : public ::testing::TestWithParam<const char*>
{
};

TEST_P(MidoWrittenFiles, ReadAsMidoReadsThem)
{
  const std::string base = std::string(MIDI_FIXTURES_DIR) + "/" + GetParam();
  const Expected expected = ReadExpected(base + ".expected");
  ASSERT_FALSE(expected.messages.empty());

  MidiFileContents contents;
  std::string error;
  ASSERT_TRUE(ReadMidiFile(base + ".mid", contents, error)) << error;
  EXPECT_NEAR(contents.mLengthSeconds, expected.length, 1e-6);
  // Fatal, because the loop indexes both lists by the expected count.
  ASSERT_EQ(contents.mMessages.size(), expected.messages.size());
  for (size_t i = 0; i < expected.messages.size(); ++i)
  {
    EXPECT_NEAR(contents.mMessages[i].mSeconds, expected.messages[i].first, 1e-6)
        << "message " << i;
    EXPECT_EQ(Hex(contents.mMessages[i].mBytes), expected.messages[i].second) << "message " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Mido, MidoWrittenFiles,
                         ::testing::Values("format0", "format1", "running_status"));

TEST(MidiFileReader, Format1KeepsEveryTracksTempoChangesInOneMap)
{
  MidiFileContents contents;
  std::string error;
  ASSERT_TRUE(ReadMidiFile(std::string(MIDI_FIXTURES_DIR) + "/format1.mid", contents, error))
      << error;
  EXPECT_EQ(contents.mFormat, 1);
  EXPECT_EQ(contents.mTrackCount, 3);
  EXPECT_EQ(contents.mDivision, 96);
  ASSERT_EQ(contents.mTempoMap.size(), 3u);
  // 192 ticks at 96 per quarter is two quarter notes in; 250000 microseconds per quarter is 240
  // bpm.
  EXPECT_EQ(contents.mTempoMap[1].mTick, 192u);
  EXPECT_EQ(contents.mTempoMap[2].mMicrosecondsPerQuarter, 250000u);
}

// A track chunk around event bytes.
Bytes TrackChunk(const Bytes& events)
{
  // The length goes out high byte first, whatever the machine's own order: 300 bytes give 0, 0, 1,
  // 0x2C.
  const auto size = static_cast<uint32_t>(events.size());
  Bytes chunk = {'M',
                 'T',
                 'r',
                 'k',
                 static_cast<uint8_t>(size >> 24),
                 static_cast<uint8_t>(size >> 16),
                 static_cast<uint8_t>(size >> 8),
                 static_cast<uint8_t>(size)};
  chunk.insert(chunk.end(), events.begin(), events.end());
  return chunk;
}

// A file around one track's event bytes.
Bytes SmallFile(const Bytes& track, uint16_t format = 0, uint16_t tracks = 1,
                uint16_t division = 96)
{
  // The header takes 14 bytes: MThd, a length of 6, then format, tracks and division as big-endian
  // pairs. Tests that patch or insert at fixed offsets rely on this. The tracks value is only what
  // the header claims, as one track chunk is written whatever it says.
  Bytes file = {'M',
                'T',
                'h',
                'd',
                0,
                0,
                0,
                6,
                0,
                static_cast<uint8_t>(format),
                static_cast<uint8_t>(tracks >> 8),
                static_cast<uint8_t>(tracks),
                static_cast<uint8_t>(division >> 8),
                static_cast<uint8_t>(division)};
  const Bytes chunk = TrackChunk(track);
  file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

// Any number of tracks merge in time order, equal ticks in track order. An escape packet is its
// bytes alone (none: no message); a copy of the contents holds every message whole.
TEST(MidiFileReader, TracksMergeByTickThenTrackAndMessagesCopyWhole)
{
  // Track 0 has messages at ticks 0, 10 and 20, track 1 at 10 and 20, track 2 at 0 and 20. Tick 0
  // therefore gives 903C40 then F07E01F7, tick 10 gives 803C00 then 913D40, and tick 20 gives
  // F301, B10764 and C205. The F7 packet of length 2 loses its F7, while the F0 message keeps its
  // F0.
  Bytes file = SmallFile({0x00, 0x90, 60, 64, 0x0A, 0x80, 60, 0, 0x0A, 0xF7, 2, 0xF3, 1}, 1, 3);
  for (const Bytes& track : {Bytes{0x0A, 0x91, 61, 64, 0x00, 0xF7, 0, 0x0A, 0xB1, 7, 100},
                             Bytes{0x00, 0xF0, 3, 0x7E, 1, 0xF7, 0x14, 0xC2, 5}})
  {
    const Bytes chunk = TrackChunk(track);
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  MidiFileContents contents;
  std::string error;
  ASSERT_TRUE(ParseMidiFile(file, contents, error)) << error;
  const std::vector<std::string> expected = {"903C40", "F07E01F7", "803C00", "913D40",
                                             "F301",   "B10764",   "C205"};
  const auto messages = [](const MidiFileContents& read)
  {
    std::vector<std::string> hex;
    for (const auto& m : read.mMessages)
      hex.push_back(Hex(m.mBytes));
    return hex;
  };
  EXPECT_EQ(messages(contents), expected);
  const MidiFileContents copy = contents;
  EXPECT_EQ(messages(copy), expected);
}

TEST(MidiFileReader, SkipsUnknownChunksAndEndsATrackWithoutEndOfTrackAtItsChunk)
{
  Bytes file = SmallFile({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, 0, 1, 96);
  const Bytes alien = {'X', 'x', 'x', 'x', 0, 0, 0, 2, 0xAB, 0xCD};
  file.insert(file.begin() + 14, alien.begin(), alien.end());
  MidiFileContents contents;
  std::string error;
  ASSERT_TRUE(ParseMidiFile(file, contents, error)) << error;
  ASSERT_EQ(contents.mMessages.size(), 2u);
  EXPECT_DOUBLE_EQ(contents.mMessages[1].mSeconds, 0.5);  // 96 ticks at 120 bpm
  EXPECT_DOUBLE_EQ(contents.mLengthSeconds, 0.5);
}

// The division is 0xE728: the high byte is -25 in two's complement, the low byte 40. The delta
// 0x87 0x68 is 7 x 128 + 104 = 1000 ticks, and 1000 / (25 x 40) is 1 second. The tempo event
// before it sets 1000000 microseconds per quarter, which must not count.
TEST(MidiFileReader, SmpteDivisionCountsFramesNotBeats)
{
  // 25 frames per second, 40 ticks per frame: one tick is a millisecond, whatever the tempo.
  const Bytes file = SmallFile({0x00, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, 0x87, 0x68, 0x90, 60, 1}, 0,
                               1, static_cast<uint16_t>((0x100 - 25) << 8 | 40));
  MidiFileContents contents;
  std::string error;
  ASSERT_TRUE(ParseMidiFile(file, contents, error)) << error;
  ASSERT_EQ(contents.mMessages.size(), 1u);
  EXPECT_NEAR(contents.mMessages[0].mSeconds, 1.0, 1e-12);  // 1000 ticks
}

struct DamagedCase
{
  const char* name;
  Bytes bytes;
  const char* error;  // a part of the message
};

TEST(MidiFileReader, DamagedFilesAreRefusedWithAClearErrorAndNothingChanges)
{
  const Bytes note = {0x00, 0x90, 60, 100};
  Bytes longChunk = SmallFile(note);
  // Byte 21 is the lowest of the track's length: 14 bytes of header, 4 of MTrk, then the fourth
  // length byte.
  longChunk[21] = 0x40;  // the track claims 64 bytes
  Bytes shortHeader = SmallFile(note);
  shortHeader[7] = 4;
  // Some cases turn on the order of checks: format 0 with two tracks also lacks a track, yet the
  // format error has to win. After the sysex, 61 and 100 would make a second note if the earlier
  // 0x90 still held, so a sysex has to clear the running status.
  const DamagedCase cases[] = {
      {"empty", {}, "no MThd"},
      {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "no MThd"},
      {"short header", shortHeader, "header chunk shorter"},
      {"format 2", SmallFile(note, 2), "format 2 is not supported"},
      {"format 0 with two tracks", SmallFile(note, 0, 2), "format 0 file with 2 tracks"},
      {"missing track", SmallFile(note, 1, 2), "header says 2 tracks but the file holds 1"},
      {"zero division", SmallFile(note, 0, 1, 0), "invalid time division"},
      {"chunk longer than the file", longChunk, "chunk claims 64 bytes, only 4 follow"},
      {"data byte first", SmallFile({0x00, 60, 100}), "data byte without a running status"},
      {"running status after sysex",
       SmallFile({0x00, 0x90, 60, 100, 0x00, 0xF0, 1, 0xF7, 0x00, 61, 100}),
       "data byte without a running status"},
      {"five-byte delta", SmallFile({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}),
       "longer than four bytes"},
      {"note cut off", SmallFile({0x00, 0x90, 60}), "channel message cut off"},
      {"status as data", SmallFile({0x00, 0x90, 60, 0x90}), "data byte of 0x80 or more"},
      {"real-time byte", SmallFile({0x00, 0xF8}), "status byte 0xF8 is not allowed"},
      {"meta cut off", SmallFile({0x00, 0xFF, 0x01, 10, 'a'}), "meta event cut off"},
      {"sysex cut off", SmallFile({0x00, 0xF0, 10, 1, 2}), "system-exclusive event cut off"},
      {"tempo of zero", SmallFile({0x00, 0xFF, 0x51, 3, 0, 0, 0}), "tempo of 0"},
      {"tempo of two bytes", SmallFile({0x00, 0xFF, 0x51, 2, 1, 0}), "without three bytes"},
      {"delta at the end", SmallFile({0x00, 0x90, 60, 100, 0x10}), "event missing after its delta"},
  };
  for (const DamagedCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    MidiFileContents contents;
    contents.mFormat = 7;  // a sentinel: a refused file leaves the contents alone
    std::string error;
    EXPECT_FALSE(ParseMidiFile(c.bytes, contents, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(contents.mFormat, 7);
    EXPECT_TRUE(contents.mMessages.empty());
  }
}

// Only regular files up to the limit are read: a folder, a device that never ends or a FIFO
// nobody writes to is refused at once, with the path and the reason.
TEST(MidiFileReader, WhatIsNotASmallRegularFileIsRefusedByName)
{
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillotron-midi-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "pipe.mid").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string limit = (dir / "limit.mid").string();
  const std::string over = (dir / "over.mid").string();
  for (const std::string& path : {limit, over})
  {
    std::ofstream(path).close();
    // path == over adds 1 as a number, so limit.mid has exactly the permitted size and over.mid
    // one byte more. The zeros resize_file adds hold no MThd, so the parser's error for limit.mid
    // shows that its size was accepted.
    std::filesystem::resize_file(path, host::files::kMaxMidiFileBytes + (path == over));
  }

  const struct
  {
    std::string path;
    const char* error;
  } cases[] = {
      {"/nonexistent/song.mid", "cannot open /nonexistent/song.mid"},
      {dir.string(), "is not a regular file"},
      {"/dev/zero", "/dev/zero is not a regular file"},
      {fifo, "pipe.mid is not a regular file"},
      {over, "over.mid is larger than 64 MiB"},
      {limit, "limit.mid: not a Standard MIDI File"},  // read whole, then parsed
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    MidiFileContents contents;
    contents.mFormat = 7;
    std::string error;
    EXPECT_FALSE(ReadMidiFile(c.path, contents, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(contents.mFormat, 7);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace
{

// Needs QUILLOTRON_SOURCE_DIR in the environment and fails without it, as the song is read from
// the source tree. Three or more notes at tick 0 stand for the chord.
TEST(DemoSong, HasChordsABendAndTheModWheel)
{
  const char* source = std::getenv("QUILLOTRON_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  MidiFileContents contents;
  std::string error;
  ASSERT_TRUE(ReadMidiFile(std::string(source) + "/resources/demo.mid", contents, error)) << error;
  int notesAtStart = 0, bends = 0, modWheel = 0;
  for (const auto& m : contents.mMessages)
  {
    const uint8_t kind = m.mBytes[0] & 0xF0;
    // mBytes[2] is read only after the 0x90 test has passed, as shorter messages lack it. A
    // note-on with velocity 0 is a note-off and is not counted.
    notesAtStart += kind == 0x90 && m.mTick == 0 && m.mBytes[2] > 0;
    bends += kind == 0xE0;
    modWheel += kind == 0xB0 && m.mBytes[1] == 1;
  }
  EXPECT_GE(notesAtStart, 3);
  EXPECT_GT(bends, 1);
  EXPECT_GT(modWheel, 1);
  EXPECT_GT(contents.mLengthSeconds, 5.0);
  EXPECT_LT(contents.mLengthSeconds, 20.0);
}

}  // namespace
