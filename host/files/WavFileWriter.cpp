#include "WavFileWriter.h"

#include <sndfile.h>

namespace host::files
{

WavFileWriter::~WavFileWriter()
{
  std::string ignored;
  Close(ignored);
}

bool WavFileWriter::Open(const std::string& path, int sampleRate, int channels, std::string& error)
{
  if (mFile)
  {
    error = "a WAV file is already open: " + mPath;
    return false;
  }
  if (sampleRate <= 0 || channels <= 0 || channels > 64)
  {
    error = "cannot write a WAV file with " + std::to_string(channels) + " channels at " +
            std::to_string(sampleRate) + " Hz";
    return false;
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  mFile = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!mFile)
  {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  mChannels = channels;
  mPath = path;
  return true;
}

bool WavFileWriter::Write(const float* interleaved, long frames, std::string& error)
{
  if (!mFile)
  {
    error = "no WAV file is open";
    return false;
  }
  if (frames <= 0)
    return frames == 0;
  if (sf_writef_float(mFile, interleaved, frames) != frames)
  {
    error = "cannot write to " + mPath + ": " + sf_strerror(mFile);
    return false;
  }
  return true;
}

bool WavFileWriter::Close(std::string& error)
{
  if (!mFile)
    return true;
  const int status = sf_close(mFile);
  mFile = nullptr;
  if (status != 0)
  {
    error = "cannot finish " + mPath + ": " + sf_error_number(status);
    return false;
  }
  return true;
}

bool WriteWavFile(const std::string& path, const float* interleaved, long frames, int channels,
                  int sampleRate, std::string& error)
{
  WavFileWriter writer;
  return writer.Open(path, sampleRate, channels, error) &&
         writer.Write(interleaved, frames, error) && writer.Close(error);
}

}  // namespace host::files
