#include "WavFileWriter.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "UnfinishedFiles.h"

namespace host::files
{

namespace
{
// The data a RIFF file can count, less room for the chunks in front of it.
constexpr int64_t kRiffDataBytes = int64_t{UINT32_MAX} - 4096;
// Frames gathered before a write to the file.
constexpr size_t kPendingFrames = 16384;

// The mode a newly created file gets, as if created with open(2).
mode_t CreationMode()
{
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string SystemError(const std::string& what, const std::string& path)
{
  return what + " " + path + ": " + std::strerror(errno);
}
}  // namespace

WavFileWriter::~WavFileWriter() { Abandon(); }

bool WavFileWriter::Open(const std::string& path, int sampleRate, int channels, std::string& error,
                         int64_t expectedFrames)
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
  const int64_t bytesPerFrame = int64_t{channels} * static_cast<int64_t>(sizeof(float));
  const int64_t riffFrames = kRiffDataBytes / bytesPerFrame;
  const bool rf64 = expectedFrames > riffFrames;
  mTarget = path;
  mTemporary.clear();
  struct stat existing = {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists || S_ISREG(existing.st_mode))
  {
    if (exists)
    {
      // A file the user may not write is refused, as when it was written in place; through a
      // link, the file it names is replaced and the link kept.
      const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (probe < 0)
      {
        error = SystemError("cannot write", path);
        return false;
      }
      ::close(probe);
      char real[PATH_MAX];
      if (::realpath(path.c_str(), real))
        mTarget = real;
    }
    const std::filesystem::path target(mTarget);
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    mDescriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (mDescriptor < 0)
    {
      error = SystemError("cannot write", path);
      return false;
    }
    mTemporary = temporary;
    AddUnfinishedFile(mTemporary.c_str());
    ::fchmod(mDescriptor, CreationMode());
  }
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_FLOAT;
  mFile = mDescriptor >= 0 ? sf_open_fd(mDescriptor, SFM_WRITE, &info, SF_FALSE)
                           : sf_open(path.c_str(), SFM_WRITE, &info);
  if (!mFile)
  {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    Abandon();
    return false;
  }
  // A plain WAV of floats gets a PEAK chunk unless told otherwise; libsndfile's RF64 writer
  // never adds one (and refuses the command).
  if (!rf64)
    sf_command(mFile, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  mChannels = channels;
  mPending.clear();
  mPending.reserve(kPendingFrames * static_cast<size_t>(channels));
  mFramesLeft = rf64 ? std::numeric_limits<int64_t>::max() : riffFrames;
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
  if (frames > mFramesLeft)
  {
    error = "cannot write more than 4 GiB of audio to " + mPath +
            " as a WAV file announced to be smaller";
    return false;
  }
  mFramesLeft -= frames;
  // Blocks gather in the buffer and reach the file in large writes: a write call per host block
  // cost more than the rest of the writing.
  const size_t values = static_cast<size_t>(frames) * static_cast<size_t>(mChannels);
  if (mPending.size() + values > mPending.capacity() && !Flush(error))
    return false;
  if (values > mPending.capacity())
    return WriteFrames(interleaved, frames, error);
  mPending.insert(mPending.end(), interleaved, interleaved + values);
  return true;
}

bool WavFileWriter::Flush(std::string& error)
{
  const long frames = static_cast<long>(mPending.size() / static_cast<size_t>(mChannels));
  const bool written = frames == 0 || WriteFrames(mPending.data(), frames, error);
  mPending.clear();
  return written;
}

bool WavFileWriter::WriteFrames(const float* interleaved, long frames, std::string& error)
{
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
  if (Finish(error))
    return true;
  Abandon();
  return false;
}

bool WavFileWriter::Finish(std::string& error)
{
  const bool flushed = Flush(error);
  const int status = sf_close(mFile);
  mFile = nullptr;
  if (status != 0)
  {
    error = "cannot finish " + mPath + ": " + sf_error_number(status);
    return false;
  }
  if (!flushed)
    return false;
  if (mTemporary.empty())
    return true;
  // On the disk before it takes the path, so the path never names a file the system lost.
  int failure = ::fsync(mDescriptor) == 0 ? 0 : errno;
  if (::close(std::exchange(mDescriptor, -1)) != 0 && failure == 0)
    failure = errno;
  if (failure != 0)
  {
    errno = failure;
    error = SystemError("cannot finish", mPath);
    return false;
  }
  if (::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
  {
    error = SystemError("cannot finish", mPath);
    return false;
  }
  ForgetUnfinishedFile(mTemporary.c_str());
  mTemporary.clear();
  return true;
}

void WavFileWriter::Abandon()
{
  if (mFile)
    sf_close(mFile);
  mFile = nullptr;
  if (mDescriptor >= 0)
    ::close(mDescriptor);
  mDescriptor = -1;
  if (!mTemporary.empty())
  {
    ::unlink(mTemporary.c_str());
    ForgetUnfinishedFile(mTemporary.c_str());
  }
  mTemporary.clear();
  mPending.clear();
}

bool WriteWavFile(const std::string& path, const float* interleaved, long frames, int channels,
                  int sampleRate, std::string& error)
{
  WavFileWriter writer;
  return writer.Open(path, sampleRate, channels, error, frames) &&
         writer.Write(interleaved, frames, error) && writer.Close(error);
}

}  // namespace host::files
