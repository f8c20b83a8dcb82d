#include "FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace host::files
{

bool WriteAll(int fd, const void* data, size_t size, size_t mostAtOnce)
{
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0)
  {
    const ssize_t n = ::write(fd, bytes, std::min(size, mostAtOnce));
    if (n < 0)
      return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAllAt(int fd, const void* data, size_t size, off_t offset)
{
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0)
  {
    const ssize_t n = ::pwrite(fd, bytes, size, offset);
    if (n < 0)
      return false;
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

namespace
{
// Through the kernel where it can (no copy through this process, a shared extent on some file
// systems); false with errno ENOSYS, EXDEV, EINVAL or EOPNOTSUPP where it cannot at all.
bool CopyInKernel(int from, int to, int64_t size, bool& copied)
{
  loff_t in = 0, out = 0;
  copied = false;
  while (in < size)
  {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(size - in), 0);
    if (n < 0)
      return false;
    if (n == 0)
    {
      errno = EIO;  // the source is shorter than the bytes written to it
      copied = true;
      return false;
    }
    copied = true;
  }
  return true;
}

bool CopyThroughBuffer(int from, int to, int64_t size)
{
  std::vector<char> buffer(size_t{1} << 20);
  for (int64_t at = 0; at < size;)
  {
    const size_t want = static_cast<size_t>(std::min<int64_t>(size - at, buffer.size()));
    const ssize_t n = ::pread(from, buffer.data(), want, at);
    if (n <= 0)
    {
      if (n == 0)
        errno = EIO;
      return false;
    }
    if (!WriteAllAt(to, buffer.data(), static_cast<size_t>(n), at))
      return false;
    at += n;
  }
  return true;
}
}  // namespace

bool CopyFileContents(int from, int to, int64_t size)
{
  if (size > 0 && ::fallocate(to, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
    return false;
  bool started = false;
  if (!CopyInKernel(from, to, size, started))
  {
    const bool unsupported =
        errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP;
    if (started || !unsupported || !CopyThroughBuffer(from, to, size))
      return false;
  }
  return ::ftruncate(to, size) == 0;
}

}  // namespace host::files
