/*
 * Checks every output against both standard streams before changing either, because the right
 * target for one stream depends on whether the other is shared too.
 */
#include "TextOffOutputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace host::files
{

bool KeepTextOffOutputs(const std::vector<const OutputFile*>& outputs, std::string& error)
{
  bool intoOutput = false, intoError = false;
  for (const OutputFile* output : outputs)
  {
    intoOutput = intoOutput || output->SharesFileWith(STDOUT_FILENO);
    intoError = intoError || output->SharesFileWith(STDERR_FILENO);
  }
  if (!intoOutput && !intoError)
    return true;
  std::fflush(stdout);
  std::fflush(stderr);
  if (intoOutput != intoError)
  {
    // Each output writes through a duplicate of its own, which this leaves as it is.
    ::dup2(intoOutput ? STDERR_FILENO : STDOUT_FILENO, intoOutput ? STDOUT_FILENO : STDERR_FILENO);
    return true;
  }
  // Reached only when both streams are shared, so neither can take the other's text. dup2 does not
  // carry over O_CLOEXEC, so the redirected streams stay open across an exec.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0)
  {
    error = std::string("cannot open /dev/null to keep the text out of both standard streams: ") +
            std::strerror(errno);
    return false;
  }
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
  return true;
}

}  // namespace host::files
