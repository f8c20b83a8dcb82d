#pragma once
// 32-bit float WAV files written with libsndfile, block by block.

#include <string>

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

  // [main-thread] Creates (or replaces) the file; false with a message for a bad rate or channel
  // count or a file that cannot be created.
  bool Open(const std::string& path, int sampleRate, int channels, std::string& error);
  // [main-thread] Appends frames of interleaved samples.
  bool Write(const float* interleaved, long frames, std::string& error);
  // [main-thread] Finishes the header; false when the data could not be written out.
  bool Close(std::string& error);

private:
  SNDFILE* mFile = nullptr;
  int mChannels = 0;
  std::string mPath;
};

// [main-thread] Writes a whole file of interleaved samples in one go.
bool WriteWavFile(const std::string& path, const float* interleaved, long frames, int channels,
                  int sampleRate, std::string& error);

}  // namespace host::files
