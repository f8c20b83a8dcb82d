#pragma once
// The file a path names once its symbolic links are followed, whether or not that file exists yet:
// writing through a link writes the file it names, as shells and editors do, and a link that
// names nothing yet makes that file.

#include <string>

namespace host::files
{

// [main-thread] The path with its last component's links followed (links of links, relative ones
// taken from the link's folder), up to an entry of this process's descriptors (/dev/stdout leads
// to /proc/self/fd/1, whose link text names no path: OwnDescriptor.h); false with errno set (ELOOP
// for a loop) when they cannot be.
bool FollowLinks(const std::string& path, std::string& target);

}  // namespace host::files
