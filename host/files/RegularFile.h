#pragma once
// Reading a whole file that a user named: only a regular file, and only up to a size, so a
// folder, a device that never ends or a FIFO nobody writes to is refused at once.

#include <cstdint>
#include <string>
#include <vector>

namespace host::files
{

// [main-thread] False with a message naming the path when it cannot be opened or read, is not a
// regular file or holds more than maxBytes; bytes is then left unchanged.
bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string& error);

}  // namespace host::files
