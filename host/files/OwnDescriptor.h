#pragma once
// Paths that name one of this process's open descriptors: /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, /proc/PID/fd/N with this process's PID, and links that lead to them. What such
// an entry "links" to is the kernel's description of the open file (`pipe:[N]`, or a file's path
// with " (deleted)"), not a path: it is written through the descriptor, as a shell opened it.

#include <string>

namespace host::files
{

// [main-thread] N when the path itself (its last component not followed) is the entry of this
// process's descriptor N in /proc; else -1. The entry need not be open: writing it then fails.
int OwnDescriptorEntry(const std::string& path);

}  // namespace host::files
