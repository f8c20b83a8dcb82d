#pragma once
// Whether a path a command writes names a file it reads: another spelling of the path (a link,
// "./", "..") is the same file, told by its device and inode.

#include <string>
#include <vector>

namespace host::files
{

// [main-thread] True when both paths exist and are one file.
bool IsSameFile(const std::string& a, const std::string& b);

// A command-line option and the path it names.
struct OptionPath
{
  const char* option;  // "--out"
  std::string path;    // empty when the option is not given
};

// [main-thread] A message for the first output that is the same file as an input, or "".
std::string OutputOverInput(const std::vector<OptionPath>& outputs,
                            const std::vector<OptionPath>& inputs);

}  // namespace host::files
