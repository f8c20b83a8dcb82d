#include "HostRecording.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "HostCommands.h"
#include "PrintablePath.h"

namespace host
{

bool HostRecording::Open(const std::string& path, double sampleRate, int64_t expectedFrames)
{
  // In our words: the library's for a folder is a bare "System error".
  struct stat info = {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
  {
    Say(files::CannotWrite(path, std::strerror(EISDIR)));
    return false;
  }
  std::string error;
  if (!mWriter.Open(path, static_cast<int>(sampleRate), static_cast<int>(kRenderedChannels), error,
                    expectedFrames))
  {
    // An open that a signal ended (a FIFO waiting for its reader) is the caller's to report.
    if (mWriter.ErrorNumber() != EINTR)
      Say(error);
    return false;
  }
  mPath = path;
  mFrames = 0;
  return true;
}

bool HostRecording::Write(const float* interleaved, UInt32 frames, std::string& error)
{
  if (!mWriter.Write(interleaved, static_cast<long>(frames), error))
    return false;
  mFrames += frames;
  return true;
}

bool HostRecording::Finish()
{
  std::string error;
  if (!mWriter.IsOpen())
    return mWriter.Close(error);  // false when a failed write gave the file up (already said)
  // An empty file would replace the user's earlier one for nothing.
  if (mFrames == 0)
  {
    mWriter.Abandon();
    SayNothingRecorded(mPath);
    return true;
  }
  if (mWriter.Close(error))
    return true;
  Say(error);
  return false;
}

void HostRecording::SayNothingRecorded(const std::string& path)
{
  struct stat info = {};
  Say(::lstat(path.c_str(), &info) == 0
          ? "nothing was recorded; " + files::PrintablePath(path) + " was left as it was"
          : "nothing was recorded; no file was written at " + files::PrintablePath(path));
}

}  // namespace host
