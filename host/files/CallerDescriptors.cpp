#include "CallerDescriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace host::files
{

namespace
{
std::vector<int>& Recorded()
{
  static std::vector<int> sDescriptors;
  return sDescriptors;
}

// Without /proc nothing is recorded, and nothing is lost by it: a descriptor's path is known for
// one only through /proc (OwnDescriptorEntry).
void RecordOpenDescriptors()
{
  std::vector<int>& recorded = Recorded();
  recorded.clear();
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder)
    return;
  while (const dirent* entry = ::readdir(folder))
  {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // The listing's own descriptor, which may have taken the number of a closed stream, is not
    // the caller's.
    if (end != entry->d_name && *end == '\0' && fd != ::dirfd(folder))
      recorded.push_back(static_cast<int>(fd));
  }
  ::closedir(folder);
  std::sort(recorded.begin(), recorded.end());
}
}  // namespace

bool TakeCallerDescriptors()
{
  RecordOpenDescriptors();
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
  {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
      continue;
    // An open takes the lowest free number: this one, as those below it are open by now.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
      return false;
  }
  return true;
}

bool IsCallerDescriptor(int fd)
{
  return std::binary_search(Recorded().begin(), Recorded().end(), fd);
}

}  // namespace host::files
