#pragma once
// Whole files that a user named. Reading takes only a regular file, and only up to a size, so a
// folder, a device that never ends or a FIFO nobody writes to is refused at once. Writing goes
// through OutputFile, as every output of the host does, and says why it failed.

#include <cstdint>
#include <string>
#include <vector>

#include "OutputFile.h"

namespace host::files
{

// [main-thread] False with a message naming the path when it cannot be opened or read, is not a
// regular file or holds more than maxBytes; bytes is then left unchanged.
bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string& error);

// [main-thread] Writes text as the whole file at path, through OutputFile: whole or not at all,
// the earlier file kept on any failure or signal. False with "cannot write PATH: reason" in error,
// for the first step that failed.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string& error);
// [main-thread] The same into an output already opened at path (named in messages), for a run
// that opens its outputs before it starts: finished, or abandoned when a step fails.
bool WriteWholeFile(OutputFile& output, const std::string& path, const std::string& text,
                    std::string& error);

}  // namespace host::files
