#pragma once
// 32-bit float WAV files written with libsndfile, block by block. A file announced to hold more
// data than the 4 GiB a RIFF header can count is written as RF64 (the same layout with 64-bit
// sizes); every other file is a plain WAV. Neither has a PEAK chunk, whose time stamp would make
// the same samples give different bytes. A plain WAV refuses data past its limit rather than let its
// sizes wrap.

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
  ~WavFileWriter();  // closes the file if still open

  // [main-thread] Creates (or replaces) the file for about expectedFrames frames (0 when not
  // known); false with a message for a bad rate or channel count or a file that cannot be created.
  bool Open(const std::string& path, int sampleRate, int channels, std::string& error,
            int64_t expectedFrames = 0);
  // [main-thread] Appends frames of interleaved samples (gathered, then written in large pieces).
  bool Write(const float* interleaved, long frames, std::string& error);
  // [main-thread] Writes what is gathered and finishes the header; false when the data could not
  // be written out.
  bool Close(std::string& error);

private:
  bool Flush(std::string& error);  // writes the gathered frames out
  bool WriteFrames(const float* interleaved, long frames, std::string& error);

  SNDFILE* mFile = nullptr;
  std::vector<float> mPending;  // interleaved frames not yet written
  int mChannels = 0;
  int64_t mFramesLeft = 0;  // before a plain WAV's sizes would wrap; unbounded for RF64
  std::string mPath;
};

// [main-thread] Writes a whole file of interleaved samples in one go.
bool WriteWavFile(const std::string& path, const float* interleaved, long frames, int channels,
                  int sampleRate, std::string& error);

}  // namespace host::files
