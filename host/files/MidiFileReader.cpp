#include "MidiFileReader.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "RegularFile.h"

namespace host::files
{

namespace
{

constexpr uint32_t kDefaultTempo = 500000;  // µs per quarter note: 120 beats per minute
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEscape = 0xF7;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;

std::string Describe(const char* what, size_t offset)
{
  char text[160];
  std::snprintf(text, sizeof text, "%s at byte %zu", what, offset);
  return text;
}

// Reads big-endian numbers and variable-length quantities, refusing to run past the end.
class ByteReader
{
public:
  ByteReader(std::span<const uint8_t> bytes, size_t end) : mBytes(bytes), mEnd(end) {}

  size_t Position() const { return mPosition; }
  void Seek(size_t position) { mPosition = position; }
  size_t Left() const { return mEnd - mPosition; }

  bool Byte(uint8_t& value)
  {
    if (mPosition >= mEnd)
      return false;
    value = mBytes[mPosition++];
    return true;
  }

  bool Number(int bytes, uint32_t& value)
  {
    if (Left() < static_cast<size_t>(bytes))
      return false;
    value = 0;
    for (int i = 0; i < bytes; ++i)
      value = (value << 8) | mBytes[mPosition++];
    return true;
  }

  // At most four bytes, as the format allows (values up to 0x0FFFFFFF).
  bool VariableLength(uint32_t& value, std::string& error)
  {
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
      uint8_t b = 0;
      if (!Byte(b))
      {
        error = Describe("variable-length number cut off", mPosition);
        return false;
      }
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80))
        return true;
    }
    error = Describe("variable-length number longer than four bytes", mPosition - 4);
    return false;
  }

private:
  std::span<const uint8_t> mBytes;
  size_t mEnd;
  size_t mPosition = 0;
};

int DataBytesOf(uint8_t status)
{
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

struct TrackResult
{
  std::vector<MidiFileMessage> mMessages;
  std::vector<MidiTempoChange> mTempoChanges;
  uint32_t mEndTick = 0;
};

bool ReadTrack(std::span<const uint8_t> bytes, size_t begin, size_t end, int track,
               TrackResult& result, std::string& error)
{
  ByteReader reader(bytes, end);
  reader.Seek(begin);
  uint32_t tick = 0;
  uint8_t runningStatus = 0;
  char where[48];
  std::snprintf(where, sizeof where, "track %d: ", track);

  while (reader.Left() > 0)
  {
    uint32_t delta = 0;
    if (!reader.VariableLength(delta, error))
    {
      error = where + error;
      return false;
    }
    if (tick > UINT32_MAX - delta)
    {
      error = where + Describe("track longer than 2^32 ticks", reader.Position());
      return false;
    }
    tick += delta;
    const size_t eventAt = reader.Position();
    uint8_t status = 0;
    if (!reader.Byte(status))
    {
      error = where + Describe("event missing after its delta time", eventAt);
      return false;
    }

    if (status == kMetaEvent)
    {
      uint8_t type = 0;
      uint32_t length = 0;
      if (!reader.Byte(type) || !reader.VariableLength(length, error) || reader.Left() < length)
      {
        error = where + Describe("meta event cut off", eventAt);
        return false;
      }
      const size_t dataAt = reader.Position();
      reader.Seek(dataAt + length);
      runningStatus = 0;
      if (type == kMetaEndOfTrack)
      {
        result.mEndTick = tick;
        return true;  // anything after the end of the track is not part of it
      }
      if (type == kMetaTempo)
      {
        if (length != 3)
        {
          error = where + Describe("tempo event without three bytes", eventAt);
          return false;
        }
        const uint32_t tempo = (uint32_t{bytes[dataAt]} << 16) |
                               (uint32_t{bytes[dataAt + 1]} << 8) | bytes[dataAt + 2];
        if (tempo == 0)
        {
          error = where + Describe("tempo of 0 microseconds per quarter note", eventAt);
          return false;
        }
        result.mTempoChanges.push_back({tick, tempo});
      }
      result.mEndTick = tick;
      continue;
    }

    if (status == kSysexStart || status == kSysexEscape)
    {
      uint32_t length = 0;
      if (!reader.VariableLength(length, error) || reader.Left() < length)
      {
        error = where + Describe("system-exclusive event cut off", eventAt);
        return false;
      }
      MidiFileMessage message{0.0, tick, track, {}};
      if (status == kSysexStart)
        message.mBytes.push_back(kSysexStart);
      const size_t dataAt = reader.Position();
      message.mBytes.insert(message.mBytes.end(), bytes.begin() + dataAt,
                            bytes.begin() + dataAt + length);
      reader.Seek(dataAt + length);
      if (!message.mBytes.empty())
        result.mMessages.push_back(std::move(message));
      runningStatus = 0;
      result.mEndTick = tick;
      continue;
    }

    if (status > kSysexStart)
    {
      char text[64];
      std::snprintf(text, sizeof text, "status byte 0x%02X is not allowed in a file", status);
      error = where + Describe(text, eventAt);
      return false;
    }

    MidiFileMessage message{0.0, tick, track, {}};
    uint8_t first = status;
    if (status < 0x80)
    {
      if (!runningStatus)
      {
        error = where + Describe("data byte without a running status", eventAt);
        return false;
      }
      status = runningStatus;
    }
    else
    {
      runningStatus = status;
      if (!reader.Byte(first))
      {
        error = where + Describe("channel message cut off", eventAt);
        return false;
      }
    }
    message.mBytes.push_back(status);
    message.mBytes.push_back(first);
    if (DataBytesOf(status) == 2)
    {
      uint8_t second = 0;
      if (!reader.Byte(second))
      {
        error = where + Describe("channel message cut off", eventAt);
        return false;
      }
      message.mBytes.push_back(second);
    }
    if (std::any_of(message.mBytes.begin() + 1, message.mBytes.end(),
                    [](uint8_t b) { return b >= 0x80; }))
    {
      error = where + Describe("channel message with a data byte of 0x80 or more", eventAt);
      return false;
    }
    result.mMessages.push_back(std::move(message));
    result.mEndTick = tick;
  }
  return true;
}

// Seconds per tick under a tempo, or for an SMPTE division (negative frames per second in the
// high byte, ticks per frame in the low byte) independent of tempo.
double SecondsPerTick(int division, uint32_t tempo)
{
  if (division > 0)
    return tempo / 1e6 / division;
  const int framesPerSecond = -static_cast<int8_t>(static_cast<uint16_t>(division) >> 8);
  const int ticksPerFrame = division & 0xFF;
  const double fps = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
  return 1.0 / (fps * ticksPerFrame);
}

// Converts ticks to seconds along the tempo map, for ticks given in ascending order.
class TickClock
{
public:
  TickClock(const std::vector<MidiTempoChange>& tempoMap, int division)
      : mTempoMap(tempoMap), mDivision(division)
  {
  }

  double SecondsAt(uint32_t tick)
  {
    while (mNext < mTempoMap.size() && mTempoMap[mNext].mTick <= tick)
    {
      Advance(mTempoMap[mNext].mTick);
      mTempo = mTempoMap[mNext++].mMicrosecondsPerQuarter;
    }
    Advance(tick);
    return mSeconds;
  }

private:
  void Advance(uint32_t tick)
  {
    mSeconds += (tick - mTick) * SecondsPerTick(mDivision, mTempo);
    mTick = tick;
  }

  const std::vector<MidiTempoChange>& mTempoMap;
  int mDivision;
  size_t mNext = 0;
  uint32_t mTick = 0;
  uint32_t mTempo = kDefaultTempo;
  double mSeconds = 0.0;
};

bool ValidDivision(int division)
{
  if (division > 0)
    return true;
  const int framesPerSecond = -static_cast<int8_t>(static_cast<uint16_t>(division) >> 8);
  const bool knownRate = framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 29 ||
                         framesPerSecond == 30;
  return division < 0 && knownRate && (division & 0xFF) > 0;
}

}  // namespace

bool ParseMidiFile(std::span<const uint8_t> bytes, MidiFileContents& contents, std::string& error)
{
  ByteReader reader(bytes, bytes.size());
  uint32_t magic = 0, headerLength = 0, format = 0, trackCount = 0, division = 0;
  if (!reader.Number(4, magic) || magic != 0x4D546864)  // "MThd"
  {
    error = "not a Standard MIDI File (no MThd header)";
    return false;
  }
  if (!reader.Number(4, headerLength) || headerLength < 6 || reader.Left() < headerLength)
  {
    error = "header chunk shorter than six bytes";
    return false;
  }
  reader.Number(2, format);
  reader.Number(2, trackCount);
  reader.Number(2, division);
  reader.Seek(8 + headerLength);
  if (format > 1)
  {
    error = "format " + std::to_string(format) + " is not supported (only formats 0 and 1)";
    return false;
  }
  if (trackCount == 0 || (format == 0 && trackCount != 1))
  {
    error =
        "format " + std::to_string(format) + " file with " + std::to_string(trackCount) + " tracks";
    return false;
  }
  const int signedDivision = static_cast<int16_t>(division);
  if (!ValidDivision(signedDivision))
  {
    error = "invalid time division " + std::to_string(signedDivision);
    return false;
  }

  MidiFileContents result;
  result.mFormat = static_cast<int>(format);
  result.mTrackCount = static_cast<int>(trackCount);
  result.mDivision = signedDivision;
  uint32_t endTick = 0;
  int track = 0;
  while (track < result.mTrackCount)
  {
    const size_t chunkAt = reader.Position();
    uint32_t type = 0, length = 0;
    if (!reader.Number(4, type) || !reader.Number(4, length))
    {
      error = "header says " + std::to_string(trackCount) + " tracks but the file holds " +
              std::to_string(track);
      return false;
    }
    if (reader.Left() < length)
    {
      error = Describe(("chunk claims " + std::to_string(length) + " bytes, only " +
                        std::to_string(reader.Left()) + " follow")
                           .c_str(),
                       chunkAt);
      return false;
    }
    const size_t begin = reader.Position();
    reader.Seek(begin + length);
    if (type != 0x4D54726B)  // not "MTrk": skipped, as the format asks
      continue;
    TrackResult trackResult;
    if (!ReadTrack(bytes, begin, begin + length, track, trackResult, error))
      return false;
    endTick = std::max(endTick, trackResult.mEndTick);
    std::move(trackResult.mMessages.begin(), trackResult.mMessages.end(),
              std::back_inserter(result.mMessages));
    result.mTempoMap.insert(result.mTempoMap.end(), trackResult.mTempoChanges.begin(),
                            trackResult.mTempoChanges.end());
    ++track;
  }

  auto byTick = [](const auto& a, const auto& b) { return a.mTick < b.mTick; };
  std::stable_sort(result.mMessages.begin(), result.mMessages.end(), byTick);
  std::stable_sort(result.mTempoMap.begin(), result.mTempoMap.end(), byTick);
  TickClock clock(result.mTempoMap, result.mDivision);
  for (MidiFileMessage& message : result.mMessages)
    message.mSeconds = clock.SecondsAt(message.mTick);
  result.mLengthSeconds = clock.SecondsAt(endTick);
  contents = std::move(result);
  return true;
}

bool ReadMidiFile(const std::string& path, MidiFileContents& contents, std::string& error)
{
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, kMaxMidiFileBytes, bytes, error))
    return false;
  if (!ParseMidiFile(bytes, contents, error))
  {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace host::files
