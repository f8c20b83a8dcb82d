#include "ExtendedAttributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace host::files
{

namespace
{
// Fills `into` from a call that, like flistxattr and fgetxattr, gives the size it needs when
// handed no room, and ERANGE when what it reads grew meanwhile; false with errno set.
template <typename Container, typename Read>
bool ReadWhole(Container& into, Read read)
{
  for (;;)
  {
    const ssize_t size = read(nullptr, 0);
    if (size < 0)
      return false;
    into.resize(static_cast<size_t>(size));
    const ssize_t got = read(into.data(), into.size());
    if (got >= 0)
    {
      into.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE)
      return false;
  }
}

// The names of a file's attributes; false with errno set.
bool Names(int fd, std::vector<std::string>& names)
{
  names.clear();
  std::string list;
  if (!ReadWhole(list, [fd](char* to, size_t size) { return ::flistxattr(fd, to, size); }))
    return errno == ENOTSUP;  // a file system without attributes has none to pass on
  for (size_t at = 0; at < list.size(); at += names.back().size() + 1)
    names.emplace_back(list.c_str() + at);
  return true;
}

bool Value(int fd, const std::string& name, std::vector<char>& value)
{
  return ReadWhole(value,
                   [&](char* to, size_t size) { return ::fgetxattr(fd, name.c_str(), to, size); });
}
}  // namespace

bool CopyExtendedAttributes(int from, int to)
{
  std::vector<std::string> wanted, present;
  if (!Names(from, wanted) || !Names(to, present))
    return false;
  for (const std::string& name : present)
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
        ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
      return false;
  std::vector<char> value;
  for (const std::string& name : wanted)
  {
    if (!Value(from, name, value))
    {
      if (errno == ENODATA)
        continue;  // removed meanwhile
      return false;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  return true;
}

}  // namespace host::files
