#include "SameFile.h"

#include <sys/stat.h>

namespace host::files
{

bool IsSameFile(const std::string& a, const std::string& b)
{
  struct stat first = {}, second = {};
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 &&
         ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string OutputOverInput(const std::vector<OptionPath>& outputs,
                            const std::vector<OptionPath>& inputs)
{
  for (const OptionPath& output : outputs)
    for (const OptionPath& input : inputs)
      if (IsSameFile(output.path, input.path))
        return std::string(output.option) + " " + output.path + " is the file " + input.option +
               " " + input.path + " reads; it would be overwritten";
  return "";
}

}  // namespace host::files
