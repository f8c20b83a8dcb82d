#include "WavFileWriter.h"

#include <bit>
#include <cstdint>
#include <cerrno>
#include <cstring>

#include "EndingSignals.h"
#include "PrintablePath.h"
#include "WavHeader.h"

namespace host::files
{

namespace
{
// Frames gathered before a write to the file.
constexpr size_t kPendingFrames = 16384;

static_assert(std::endian::native == std::endian::little,
              "samples are written as they are in memory, and WAV is little-endian");
}  // namespace

WavFileWriter::WavFileWriter(uint32_t riffSizeLimit) : mRiffSizeLimit(riffSizeLimit) {}

WavFileWriter::~WavFileWriter() { Abandon(); }

bool WavFileWriter::Open(const std::string& path, int sampleRate, int channels, std::string& error,
                         int64_t expectedFrames)
{
  mErrorNumber = 0;
  if (IsOpen())
  {
    error = "a WAV file is already open: " + PrintablePath(mPath);
    return false;
  }
  if (sampleRate <= 0 || channels <= 0 || channels > 64)
  {
    error = "cannot write a WAV file with " + std::to_string(channels) + " channels at " +
            std::to_string(sampleRate) + " Hz";
    return false;
  }
  mFailure.clear();
  if (!mOutput.Open(path, error))
  {
    mErrorNumber = mOutput.ErrorNumber();
    return false;
  }
  mPath = path;
  mSampleRate = sampleRate;
  mChannels = channels;
  mFrames = 0;
  const int64_t frameBytes = int64_t{channels} * static_cast<int64_t>(sizeof(float));
  mRf64 = expectedFrames > (int64_t{mRiffSizeLimit} - kWavHeaderCounted) / frameBytes;
  // Where the header cannot be rewritten it says what is expected, or that the length is unknown.
  const auto header =
      WavHeader({sampleRate, channels, mRf64, expectedFrames > 0 ? expectedFrames : -1});
  if (!mOutput.Write(header.data(), header.size()))
    return Fail(error);
  mPending.clear();
  mPending.reserve(kPendingFrames * static_cast<size_t>(channels));
  return true;
}

bool WavFileWriter::Write(const float* interleaved, long frames, std::string& error)
{
  if (!IsOpen())
  {
    error = "no WAV file is open";
    mErrorNumber = 0;
    return false;
  }
  if (frames <= 0)
    return frames == 0;
  mFrames += frames;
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
  const size_t bytes = static_cast<size_t>(frames) * static_cast<size_t>(mChannels) * sizeof(float);
  return mOutput.Write(interleaved, bytes) || Fail(error);
}

bool WavFileWriter::WriteHeader(std::string& error)
{
  if (!mOutput.CanRewrite())
    return true;
  const int64_t dataBytes = mFrames * mChannels * static_cast<int64_t>(sizeof(float));
  const bool rf64 = mRf64 || dataBytes > int64_t{mRiffSizeLimit} - kWavHeaderCounted;
  const auto header = WavHeader({mSampleRate, mChannels, rf64, mFrames});
  return mOutput.Rewrite(header.data(), header.size(), 0) || Fail(error);
}

bool WavFileWriter::Close(std::string& error)
{
  if (!IsOpen())
  {
    // A file abandoned by a failed write is not finished by a later close.
    if (!mFailure.empty())
      error = mFailure;
    return mFailure.empty();
  }
  // Held from the last samples to the file taking its name, so no signal ends the process between.
  const EndingSignalsHeld held(!mOutput.IsDirect());
  if (Flush(error) && WriteHeader(error))
  {
    if (mOutput.Finish(error))
      return true;
    mErrorNumber = mOutput.ErrorNumber();
  }
  Abandon();
  return false;
}

void WavFileWriter::Abandon()
{
  mOutput.Abandon();
  mPending.clear();
}

bool WavFileWriter::Fail(std::string& error)
{
  mErrorNumber = errno;
  error = CannotWrite(mPath, std::strerror(mErrorNumber));
  mFailure = error;
  Abandon();
  return false;
}

}  // namespace host::files
