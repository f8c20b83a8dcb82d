#include "LinkTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "OwnDescriptor.h"

namespace host::files
{

namespace
{
// As many as the kernel follows in one path.
constexpr int kMostLinks = 40;
}  // namespace

bool FollowLinks(const std::string& path, std::string& target)
{
  std::filesystem::path at(path);
  for (int links = 0; links <= kMostLinks; ++links)
  {
    struct stat info = {};
    // Nothing there (yet), no link, or a descriptor's entry whose text is no path: this is the
    // file. Other failures show when it is opened.
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) ||
        OwnDescriptorEntry(at.string()) >= 0)
    {
      target = at.string();
      return true;
    }
    char named[PATH_MAX];
    const ssize_t length = ::readlink(at.c_str(), named, sizeof named);
    if (length < 0)
      return false;
    if (static_cast<size_t>(length) == sizeof named)
    {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::filesystem::path next(std::string(named, static_cast<size_t>(length)));
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  errno = ELOOP;
  return false;
}

}  // namespace host::files
