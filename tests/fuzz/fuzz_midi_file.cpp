// The Standard MIDI File reader on any bytes.

#include <cmath>
#include <string>

#include "FuzzInput.h"
#include "MidiFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using namespace host::files;
  MidiFileContents contents;
  contents.mFormat = 7;  // a refused file leaves the contents as they were
  std::string error;
  if (!ParseMidiFile(std::span<const uint8_t>(data, size), contents, error))
  {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(contents.mFormat == 7 && contents.mMessages.empty());
    return 0;
  }
  FUZZ_CHECK(contents.mFormat == 0 || contents.mFormat == 1);
  FUZZ_CHECK(std::isfinite(contents.mLengthSeconds) && contents.mLengthSeconds >= 0.0);
  double seconds = 0.0;
  uint32_t tick = 0;
  for (const MidiFileMessage& m : contents.mMessages)
  {
    // In time order, inside the file's length, each a whole message.
    FUZZ_CHECK(m.mTick >= tick && std::isfinite(m.mSeconds) && m.mSeconds >= seconds);
    FUZZ_CHECK(m.mSeconds <= contents.mLengthSeconds);
    FUZZ_CHECK(!m.mBytes.empty());  // (an escape packet may carry any bytes)
    tick = m.mTick;
    seconds = m.mSeconds;
  }
  for (size_t i = 1; i < contents.mTempoMap.size(); i++)
    FUZZ_CHECK(contents.mTempoMap[i].mTick >= contents.mTempoMap[i - 1].mTick);
  return 0;
}
