#pragma once
// The audio a command records to --out, the one way every command writes it: the file started,
// each rendered block appended, then the file finished whole or abandoned, with the same messages
// whichever command records. The file takes its path only when finished (WavFileWriter.h), and a
// recording that holds nothing never replaces what is at the path: it is abandoned, and the
// message says so.

#include <cstdint>
#include <string>

#include "AudioToolbox.h"
#include "WavFileWriter.h"

namespace host
{

class HostRecording
{
public:
  // [main-thread] Starts a 32-bit float stereo file at path; expectedFrames as the writer takes it
  // (0 when the length is not known). False after saying why, or silently when a signal ended
  // the open (the caller reports the interrupt).
  bool Open(const std::string& path, double sampleRate, int64_t expectedFrames);
  bool IsOpen() const { return mWriter.IsOpen(); }
  // [main-thread] Where the file goes.
  const files::OutputFile& Output() const { return mWriter.Output(); }
  // [main-thread] Appends frames of interleaved stereo samples; false with a message in error.
  // Allocates nothing: it runs in the render loop.
  bool Write(const float* interleaved, UInt32 frames, std::string& error);
  // [main-thread] Puts the file at its path, whole; with no frame recorded, abandons it and says
  // what stays at the path. False after saying why. Safe to repeat.
  bool Finish();
  // [main-thread] Drops the file: whatever was at the path stays. Safe to repeat.
  void Abandon() { mWriter.Abandon(); }
  // [main-thread] Says that a run recorded nothing for path, and what stays there: the file that
  // was at it, or none.
  static void SayNothingRecorded(const std::string& path);

private:
  files::WavFileWriter mWriter;
  std::string mPath;
  int64_t mFrames = 0;  // appended so far
};

}  // namespace host
