#include "MidiFileReader.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <queue>
#include <utility>

#include "PrintablePath.h"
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

// A message or a tempo change, as TrackReader finds it. A message's bytes are mLead followed by
// mData: a channel message is all lead, a sysex message F0 and its data, an escape packet data.
struct TrackEvent
{
  uint32_t mTick = 0;
  uint32_t mTempo = 0;  // microseconds per quarter note for a tempo change, 0 for a message
  std::array<uint8_t, 3> mLead{};
  size_t mLeadSize = 0;
  std::span<const uint8_t> mData;

  MidiMessageBytes Bytes() const { return MidiMessageBytes({mLead.data(), mLeadSize}, mData); }
};

// Reads one track chunk event by event, refusing what breaks the format. Any number of tracks can
// be read side by side.
class TrackReader
{
public:
  TrackReader(std::span<const uint8_t> bytes, size_t begin, size_t end, int track)
      : mBytes(bytes), mReader(bytes, end)
  {
    mReader.Seek(begin);
    std::snprintf(mWhere, sizeof mWhere, "track %d: ", track);
  }

  // The time of the last event read, end-of-track included.
  uint32_t EndTick() const { return mEndTick; }
  bool Failed() const { return mFailed; }

  // The next message or tempo change. False at the end of the track, and when the track breaks
  // the format (Failed) with error saying why; error is left alone otherwise.
  bool Next(TrackEvent& event, std::string& error)
  {
    while (!mEnded && mReader.Left() > 0)
    {
      uint32_t delta = 0;
      if (!mReader.VariableLength(delta, error))
        return Fail(error, error);
      if (mTick > UINT32_MAX - delta)
        return Fail(Describe("track longer than 2^32 ticks", mReader.Position()), error);
      mTick += delta;
      const size_t eventAt = mReader.Position();
      uint8_t status = 0;
      if (!mReader.Byte(status))
        return Fail(Describe("event missing after its delta time", eventAt), error);
      mEndTick = mTick;
      event = {};
      event.mTick = mTick;

      if (status == kMetaEvent)
      {
        uint8_t type = 0;
        uint32_t length = 0;
        if (!mReader.Byte(type) || !mReader.VariableLength(length, error) ||
            mReader.Left() < length)
          return Fail(Describe("meta event cut off", eventAt), error);
        const size_t dataAt = mReader.Position();
        mReader.Seek(dataAt + length);
        mRunningStatus = 0;
        // Anything after the end of the track is not part of it.
        mEnded = type == kMetaEndOfTrack;
        if (type != kMetaTempo)
          continue;
        if (length != 3)
          return Fail(Describe("tempo event without three bytes", eventAt), error);
        event.mTempo = (uint32_t{mBytes[dataAt]} << 16) | (uint32_t{mBytes[dataAt + 1]} << 8) |
                       mBytes[dataAt + 2];
        if (event.mTempo == 0)
          return Fail(Describe("tempo of 0 microseconds per quarter note", eventAt), error);
        return true;
      }

      if (status == kSysexStart || status == kSysexEscape)
      {
        uint32_t length = 0;
        if (!mReader.VariableLength(length, error) || mReader.Left() < length)
          return Fail(Describe("system-exclusive event cut off", eventAt), error);
        event.mData = mBytes.subspan(mReader.Position(), length);
        mReader.Seek(mReader.Position() + length);
        mRunningStatus = 0;
        // A sysex message starts with its F0; an escape packet is its bytes alone, if any.
        event.mLead[0] = status;
        event.mLeadSize = status == kSysexStart ? 1 : 0;
        if (event.mLeadSize + event.mData.size() == 0)
          continue;
        return true;
      }

      if (status > kSysexStart)
      {
        char text[64];
        std::snprintf(text, sizeof text, "status byte 0x%02X is not allowed in a file", status);
        return Fail(Describe(text, eventAt), error);
      }

      std::array<uint8_t, 3>& message = event.mLead;
      message = {status, status, 0};
      if (status < 0x80)
      {
        if (!mRunningStatus)
          return Fail(Describe("data byte without a running status", eventAt), error);
        message[0] = mRunningStatus;
      }
      else
      {
        mRunningStatus = status;
        if (!mReader.Byte(message[1]))
          return Fail(Describe("channel message cut off", eventAt), error);
      }
      event.mLeadSize = 1 + DataBytesOf(message[0]);
      if (event.mLeadSize == 3 && !mReader.Byte(message[2]))
        return Fail(Describe("channel message cut off", eventAt), error);
      if (message[1] >= 0x80 || message[2] >= 0x80)
        return Fail(Describe("channel message with a data byte of 0x80 or more", eventAt), error);
      return true;
    }
    return false;
  }

private:
  bool Fail(const std::string& what, std::string& error)
  {
    error = mWhere + what;
    mFailed = true;
    return false;
  }

  std::span<const uint8_t> mBytes;
  ByteReader mReader;
  char mWhere[48];  // "track N: ", before every error
  uint32_t mTick = 0;
  uint32_t mEndTick = 0;
  uint8_t mRunningStatus = 0;
  bool mEnded = false;
  bool mFailed = false;
};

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

MidiMessageBytes::MidiMessageBytes(std::span<const uint8_t> first, std::span<const uint8_t> second)
    : mSize(static_cast<uint32_t>(first.size() + second.size()))
{
  if (mSize > mInline.size())
    mHeap = std::make_unique_for_overwrite<uint8_t[]>(mSize);
  uint8_t* to = mHeap ? mHeap.get() : mInline.data();
  std::copy(first.begin(), first.end(), to);
  std::copy(second.begin(), second.end(), to + first.size());
}

MidiMessageBytes::MidiMessageBytes(MidiMessageBytes&& other) noexcept
    : mHeap(std::move(other.mHeap)), mSize(std::exchange(other.mSize, 0)), mInline(other.mInline)
{
}

MidiMessageBytes& MidiMessageBytes::operator=(MidiMessageBytes other) noexcept
{
  mHeap = std::move(other.mHeap);
  mSize = std::exchange(other.mSize, 0);
  mInline = other.mInline;
  return *this;
}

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

  // The file is read twice. The first pass checks it, counts its messages and gathers the tempo
  // map; the second reads every track at once, taking the earliest message each time, into a list
  // of the counted size: a large file's messages are neither copied into larger lists nor sorted.
  std::vector<TrackReader> tracks;
  size_t messageCount = 0;
  uint32_t endTick = 0;
  while (static_cast<int>(tracks.size()) < result.mTrackCount)
  {
    const size_t chunkAt = reader.Position();
    uint32_t type = 0, length = 0;
    if (!reader.Number(4, type) || !reader.Number(4, length))
    {
      error = "header says " + std::to_string(trackCount) + " tracks but the file holds " +
              std::to_string(tracks.size());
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
    const TrackReader track(bytes, begin, begin + length, static_cast<int>(tracks.size()));
    TrackReader check = track;
    for (TrackEvent event; check.Next(event, error);)
    {
      if (event.mTempo)
        result.mTempoMap.push_back({event.mTick, event.mTempo});
      else
        ++messageCount;
    }
    if (check.Failed())
      return false;
    endTick = std::max(endTick, check.EndTick());
    tracks.push_back(track);
  }
  auto byTick = [](const auto& a, const auto& b) { return a.mTick < b.mTick; };
  std::stable_sort(result.mTempoMap.begin(), result.mTempoMap.end(), byTick);

  // Each track's next message, earliest first; equal ticks in track order.
  std::vector<TrackEvent> next(tracks.size());
  std::priority_queue<std::pair<uint32_t, int>, std::vector<std::pair<uint32_t, int>>,
                      std::greater<>>
      earliest;
  const auto advance = [&](int track)
  {
    while (tracks[track].Next(next[track], error))
    {
      if (!next[track].mTempo)
      {
        earliest.push({next[track].mTick, track});
        return;
      }
    }
  };
  for (int track = 0; track < static_cast<int>(tracks.size()); ++track)
    advance(track);
  TickClock clock(result.mTempoMap, result.mDivision);
  result.mMessages.reserve(messageCount);
  while (!earliest.empty())
  {
    const int track = earliest.top().second;
    earliest.pop();
    const TrackEvent& event = next[track];
    result.mMessages.push_back({clock.SecondsAt(event.mTick), event.mTick, track, event.Bytes()});
    advance(track);
  }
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
    error = PrintablePath(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace host::files
