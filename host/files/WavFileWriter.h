#pragma once
// 32-bit float WAV files written with libsndfile, block by block. A file announced to hold more
// data than the 4 GiB a RIFF header can count is written as RF64 (the same layout with 64-bit
// sizes); every other file is a plain WAV. Neither has a PEAK chunk, whose time stamp would make
// the same samples give different bytes. A plain WAV refuses data past its limit rather than let its
// sizes wrap.
//
// The data goes to a temporary file beside the path, which takes the path's place only once it is
// complete (Close): a render that fails or is interrupted leaves no half-written file, and a file
// that was at the path before stays as it was until then. A path that names something other than
// a regular file (/dev/null, a FIFO) is written directly.

#include <cstdint>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace host::files
{

class WavFileWriter
{
public:
  WavFileWriter() = default;
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;
  ~WavFileWriter();  // abandons a file still open: it never reaches its path

  // [main-thread] Starts the file for about expectedFrames frames (0 when not known); false with
  // a message for a bad rate or channel count or a path that cannot be written.
  bool Open(const std::string& path, int sampleRate, int channels, std::string& error,
            int64_t expectedFrames = 0);
  // [main-thread] Appends frames of interleaved samples (gathered, then written in large pieces).
  bool Write(const float* interleaved, long frames, std::string& error);
  // [main-thread] Writes what is gathered, finishes the header and puts the file at its path;
  // false when the data could not be written out (the file is then abandoned).
  bool Close(std::string& error);
  // [main-thread] Removes the unfinished file; whatever was at the path stays. Safe to repeat.
  void Abandon();
  bool IsOpen() const { return mFile != nullptr; }

private:
  bool Flush(std::string& error);  // writes the gathered frames out
  bool WriteFrames(const float* interleaved, long frames, std::string& error);
  bool Finish(std::string& error);  // closes the file and moves it to its path

  SNDFILE* mFile = nullptr;
  int mDescriptor = -1;         // the temporary file's, owned until Finish closes it
  std::vector<float> mPending;  // interleaved frames not yet written
  int mChannels = 0;
  int64_t mFramesLeft = 0;  // before a plain WAV's sizes would wrap; unbounded for RF64
  std::string mPath;
  std::string mTarget;     // where the finished file goes: the path, its links followed
  std::string mTemporary;  // empty when the path is written directly
};

// [main-thread] Writes a whole file of interleaved samples in one go.
bool WriteWavFile(const std::string& path, const float* interleaved, long frames, int channels,
                  int sampleRate, std::string& error);

}  // namespace host::files
