#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "CallerDescriptors.h"
#include "EndingSignals.h"
#include "ExtendedAttributes.h"
#include "FileWrites.h"
#include "LinkTarget.h"
#include "OwnDescriptor.h"
#include "PrintablePath.h"
#include "RenameRefusal.h"
#include "TemporaryName.h"
#include "UnfinishedFiles.h"

namespace host::files
{

namespace
{
// Names tried before giving up, should the random ones be taken.
constexpr int kNameTries = 100;

// The errors of a file system (or a kernel) that makes no unnamed files, as against a folder that
// refuses any new file.
bool RefusesUnnamedFiles(int error)
{
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// The user may write the file but not the folder: nothing can be made beside it.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM; }

std::string FolderOf(const std::string& path)
{
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string NameOf(const std::string& path)
{
  return std::filesystem::path(path).filename().string();
}

void CloseOwned(int& fd)
{
  if (fd >= 0)
    ::close(std::exchange(fd, -1));
}
}  // namespace

OutputFile::OutputFile(ETemporary temporary) : mTemporaryKind(temporary) {}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path, std::string& error)
{
  if (IsOpen())
  {
    mErrorNumber = 0;
    error = "an output file is already open: " + PrintablePath(mPath);
    return false;
  }
  mPath = path;
  mReplaces = false;
  mFolderKeepsNames = false;
  mStart = 0;
  mRewritable = true;
  if (!FollowLinks(path, mTarget))
    return Fail(error);
  if (const int fd = OwnDescriptorEntry(mTarget); fd >= 0)
    return OpenDescriptor(fd) || Fail(error);
  struct stat info = {};
  if (::stat(mTarget.c_str(), &info) != 0)
  {
    if (errno != ENOENT || !OpenBeside())
      return Fail(error);
    return true;
  }
  if (!S_ISREG(info.st_mode))
  {
    // Waits here for a FIFO's reader; an interrupt ends the wait (EINTR) and is not retried.
    mPlace = EPlace::kDirect;
    mDescriptor = ::open(mTarget.c_str(), O_WRONLY | O_CLOEXEC);
    return (IsOpen() && StreamFromHere()) || Fail(error);
  }
  // A file the user may not write is refused, as when it was written in place.
  mEarlierFile = ::open(mTarget.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (mEarlierFile < 0 || ::fstat(mEarlierFile, &mEarlier) != 0)
    return Fail(error);
  mReplaces = true;
  // What a rename over the file would refuse is known now, not after the whole run.
  int folder = ::open(FolderOf(mTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    folder = ::open(FolderOf(mTarget).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const bool renameRefused = folder >= 0 && RenameCannotReplace(mEarlierFile, mEarlier, folder);
  mFolderKeepsNames = folder >= 0 && FolderKeepsEveryName(folder);
  CloseOwned(folder);
  if (mEarlier.st_nlink == 1 && !renameRefused)
  {
    if (OpenBeside())
    {
      if (!KeepEarlierOwnerAndMode())
        return Fail(error);
      // Attributes this process may not give the new file stay with the earlier one, rewritten.
      if (CopyExtendedAttributes(mEarlierFile, mDescriptor))
      {
        CloseOwned(mEarlierFile);
        return true;
      }
      DropTemporary();
    }
    else if (!FolderRefuses(errno))
      return Fail(error);
  }
  return OpenApart() || Fail(error);
}

bool OutputFile::OpenDescriptor(int fd)
{
  // Only one the caller gave, open to write: a descriptor this process opened (an earlier
  // output's) is no more open to the path than a number never opened.
  const int flags = IsCallerDescriptor(fd) ? ::fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH))
  {
    errno = EBADF;  // what a write to it would say
    return false;
  }
  // A duplicate shares the opener's offset and flags: `>` writes where it stands, `>>` appends.
  mPlace = EPlace::kDirect;
  mDescriptor = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return IsOpen() && StreamFromHere();
}

bool OutputFile::SharesFileWith(int fd) const
{
  const int written = mPlace == EPlace::kDirect   ? mDescriptor
                      : mPlace == EPlace::kCopyIn ? mEarlierFile
                                                  : -1;
  struct stat output = {}, other = {};
  return written >= 0 && ::fstat(written, &output) == 0 && !S_ISCHR(output.st_mode) &&
         ::fstat(fd, &other) == 0 && output.st_dev == other.st_dev && output.st_ino == other.st_ino;
}

bool OutputFile::StreamFromHere()
{
  // pwrite on a descriptor that appends appends too (Linux), so only one that neither appends nor
  // refuses to seek can have its start rewritten, and only where the output started.
  const int flags = ::fcntl(mDescriptor, F_GETFL);
  mStart = ::lseek(mDescriptor, 0, SEEK_CUR);
  mRewritable = flags >= 0 && !(flags & O_APPEND) && mStart >= 0;
  if (mStart < 0)
    mStart = 0;
  return flags >= 0;
}

bool OutputFile::OpenBeside()
{
  const std::string folder = FolderOf(mTarget);
  if (mTemporaryKind == ETemporary::kUnnamedWherePossible)
  {
    // The kernel applies the umask to 0666, as for any new file.
    mDescriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (IsOpen())
    {
      mPlace = EPlace::kLink;
      return true;
    }
    if (!RefusesUnnamedFiles(errno))
      return false;
  }
  // Made with O_EXCL and 0666 rather than by mkostemp (0600), so the umask applies without being
  // read: reading it means setting it, for every thread of the process at once.
  if (!OpenNamed(folder, O_WRONLY, 0666))
    return false;
  mPlace = EPlace::kRename;
  return true;
}

bool OutputFile::OpenApart()
{
  std::error_code ignored;
  const std::string folders[] = {FolderOf(mTarget),
                                 std::filesystem::temp_directory_path(ignored).string()};
  int error = 0;
  for (const std::string& folder : folders)
  {
    // A named temporary there could not be removed again.
    if (folder.empty() || (folder == folders[0] && mFolderKeepsNames))
      continue;
    if (mTemporaryKind == ETemporary::kUnnamedWherePossible)
      mDescriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (!IsOpen() && (mTemporaryKind == ETemporary::kNamed || RefusesUnnamedFiles(errno)) &&
        OpenNamed(folder, O_RDWR, 0600))
    {
      // Never to take a name: unnamed from the start.
      ::unlink(mTemporary.c_str());
      ForgetUnfinishedFile(mTemporary.c_str());
      mTemporary.clear();
    }
    if (IsOpen())
    {
      mPlace = EPlace::kCopyIn;
      return true;
    }
    if (error == 0)
      error = errno;  // the reason the output's own folder gave
  }
  errno = error ? error : errno;
  return false;
}

bool OutputFile::OpenNamed(const std::string& folder, int flags, mode_t mode)
{
  for (int tries = 0; tries < kNameTries; ++tries)
  {
    // In the table before it exists, so that no moment passes in which a signal would leave it.
    const std::string name = TemporaryName(folder, NameOf(mTarget));
    AddUnfinishedFile(name.c_str());
    mDescriptor = ::open(name.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (IsOpen())
    {
      mTemporary = name;
      return true;
    }
    const int error = errno;
    ForgetUnfinishedFile(name.c_str());
    errno = error;
    if (error != EEXIST)
      return false;
  }
  return false;
}

bool OutputFile::KeepEarlierOwnerAndMode()
{
  if (!mReplaces)
    return true;
  // Owner and group where this process may give them (a user may keep a group they belong to);
  // ownership is set first, as it clears the set-user-ID bit that the mode then restores.
  if (::fchown(mDescriptor, mEarlier.st_uid, mEarlier.st_gid) != 0)
  {
    if (errno != EPERM)
      return false;
    if (::fchown(mDescriptor, static_cast<uid_t>(-1), mEarlier.st_gid) != 0 && errno != EPERM)
      return false;
  }
  return ::fchmod(mDescriptor, mEarlier.st_mode & 07777) == 0;
}

bool OutputFile::Finish(std::string& error)
{
  if (!IsOpen())
    return true;
  const EndingSignalsHeld held(!IsDirect());
  bool placed = Place();
  int failure = placed ? 0 : errno;
  if (::close(std::exchange(mDescriptor, -1)) != 0 && placed && mPlace == EPlace::kDirect)
  {
    placed = false;  // a device's last write may only fail here
    failure = errno;
  }
  if (placed)
  {
    CloseOwned(mEarlierFile);
    return true;
  }
  Abandon();
  errno = failure;
  return Fail(error);
}

bool OutputFile::Place()
{
  // On the disk before it takes the path, so the path never names a file the system lost.
  switch (mPlace)
  {
    case EPlace::kDirect:
      return true;
    case EPlace::kLink:
      return ::fsync(mDescriptor) == 0 && LinkIn();
    case EPlace::kRename:
      if (::fsync(mDescriptor) != 0 || ::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
        return false;
      ForgetUnfinishedFile(mTemporary.c_str());
      mTemporary.clear();
      return true;
    case EPlace::kCopyIn:
    {
      struct stat gathered = {};
      return ::fstat(mDescriptor, &gathered) == 0 &&
             CopyFileContents(mDescriptor, mEarlierFile, gathered.st_size) &&
             ::fsync(mEarlierFile) == 0 && ::close(std::exchange(mEarlierFile, -1)) == 0;
    }
  }
  return false;
}

bool OutputFile::LinkIn()
{
  // Straight to the path when nothing is there; else under a hidden name first, moved over the
  // earlier file in one step, so the path names the earlier file or the new one, never neither.
  if (!mReplaces && LinkAs(mTarget))
    return true;
  if (!mReplaces && errno != EEXIST)
    return false;
  for (int tries = 0; tries < kNameTries && mTemporary.empty(); ++tries)
  {
    const std::string name = TemporaryName(FolderOf(mTarget), NameOf(mTarget));
    AddUnfinishedFile(name.c_str());
    if (LinkAs(name))
      mTemporary = name;
    else
    {
      const int error = errno;
      ForgetUnfinishedFile(name.c_str());
      errno = error;
      if (error != EEXIST)
        return false;
    }
  }
  if (mTemporary.empty() || ::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
    return false;
  ForgetUnfinishedFile(mTemporary.c_str());
  mTemporary.clear();
  return true;
}

bool OutputFile::LinkAs(const std::string& name)
{
  // Before Linux 6.10, AT_EMPTY_PATH needs a capability most users lack (ENOENT without it); the
  // descriptor's entry in /proc names the same file for anyone.
  if (::linkat(mDescriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
    return true;
  if (errno != ENOENT)
    return false;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", mDescriptor);
  return ::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool OutputFile::Write(const void* data, size_t size)
{
  // A stream takes PIPE_BUF bytes or fewer at once, so an interrupt while a FIFO's reader is slow
  // ends the write with EINTR rather than after a part of it.
  if (WriteAll(mDescriptor, data, size, mRewritable ? SIZE_MAX : PIPE_BUF))
    return true;
  mErrorNumber = errno;
  return false;
}

bool OutputFile::Rewrite(const void* data, size_t size, off_t at)
{
  if (!mRewritable)
    errno = ESPIPE;
  else if (WriteAllAt(mDescriptor, data, size, mStart + at))
    return true;
  mErrorNumber = errno;
  return false;
}

void OutputFile::DropTemporary()
{
  CloseOwned(mDescriptor);
  if (!mTemporary.empty())
  {
    ::unlink(mTemporary.c_str());
    ForgetUnfinishedFile(mTemporary.c_str());
    mTemporary.clear();
  }
}

void OutputFile::Abandon()
{
  const int error = errno;
  DropTemporary();
  CloseOwned(mEarlierFile);
  errno = error;
}

bool OutputFile::Fail(std::string& error)
{
  mErrorNumber = errno;
  Abandon();
  error = CannotWrite(mPath, std::strerror(mErrorNumber));
  return false;
}

}  // namespace host::files
