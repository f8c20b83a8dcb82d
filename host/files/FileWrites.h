#pragma once
// Writing bytes to a descriptor whole. A short write goes on where it stopped; a failed one is an
// error with errno set, never retried: EINTR means a signal whose handler asked not to restart
// (an interrupt), and a write blocked on a FIFO nobody reads must then end, not start again.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace host::files
{

// [any-thread] Writes size bytes at the descriptor's offset, at most mostAtOnce in one call; false
// with errno set. A FIFO takes PIPE_BUF bytes or fewer whole or not at all, so in pieces of that
// size an interrupt while it waits for its reader is EINTR, never a short write then a new wait.
bool WriteAll(int fd, const void* data, size_t size, size_t mostAtOnce = SIZE_MAX);
// [any-thread] Writes size bytes at offset, leaving the descriptor's offset; false with errno set.
bool WriteAllAt(int fd, const void* data, size_t size, off_t offset);
// [any-thread] Makes the regular file `to` hold the first size bytes of `from` and nothing else;
// false with errno set. Room is taken first where the file system can, so a full disk stops the
// copy before it has changed anything.
bool CopyFileContents(int from, int to, int64_t size);

}  // namespace host::files
