/*
 * Reads a whole file into memory under a size limit, and writes a whole text through an
 * OutputFile. The reader collects any failure as one message, closes the descriptor on a single
 * path and only then touches the caller's buffer. Of the two writers, the one given just a path
 * opens an output and hands it to the other, which writes, then finishes or abandons it.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "OutputFile.h"
#include "PrintablePath.h"

namespace host::files
{

bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                     std::string& error)
{
  // Opened without waiting (a FIFO would block) and checked on the open descriptor, so what is
  // read is what was checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
  {
    error = "cannot open " + PrintablePath(path) + ": " + std::strerror(errno);
    return false;
  }
  // Built before the checks because both the announced size and the bytes really read can exceed
  // the limit. A limit of 1048576 is worded as "1 MiB", one of 1048575 as "1048575 bytes".
  const std::string tooLarge = PrintablePath(path) + " is larger than " +
                               (maxBytes >= (1u << 20) ? std::to_string(maxBytes >> 20) + " MiB"
                                                       : std::to_string(maxBytes) + " bytes");
  struct stat info = {};
  std::vector<uint8_t> data;
  std::string problem;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    problem = PrintablePath(path) + " is not a regular file";
  else if (static_cast<uint64_t>(info.st_size) > maxBytes)
    problem = tooLarge;
  else
  {
    // One byte more than was announced tells a file that grew after the check.
    data.resize(static_cast<size_t>(info.st_size) + 1);
    size_t got = 0;
    ssize_t n = 0;
    // A read may return less than was asked, so this goes on until the buffer is full, the file
    // ends (0) or a read fails (-1).
    while (got < data.size() && (n = ::read(fd, data.data() + got, data.size() - got)) > 0)
      got += static_cast<size_t>(n);
    if (n < 0)
      problem = "cannot read " + PrintablePath(path) + ": " + std::strerror(errno);
    else if (got > maxBytes)
      problem = tooLarge;
    // Drops the spare byte, and more if the file shrank after fstat.
    data.resize(got);
  }
  ::close(fd);
  if (!problem.empty())
  {
    error = problem;
    return false;
  }
  bytes = std::move(data);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text, std::string& error)
{
  OutputFile output;
  // When Open fails, its own message stays in error and nothing is written.
  return output.Open(path, error) && WriteWholeFile(output, path, text, error);
}

bool WriteWholeFile(OutputFile& output, const std::string& path, const std::string& text,
                    std::string& error)
{
  if (!output.Write(text.data(), text.size()))
  {
    // Write leaves only an error number, so the message is made here; Finish makes its own.
    error = CannotWrite(path, std::strerror(output.ErrorNumber()));
    output.Abandon();
    return false;
  }
  return output.Finish(error);
}

}  // namespace host::files
