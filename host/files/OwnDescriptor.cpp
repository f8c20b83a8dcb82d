#include "OwnDescriptor.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace host::files
{

namespace
{
bool IsNumber(std::string_view text)
{
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A folder that lists this process's descriptors, as realpath gives it: /proc/PID/fd or
// /proc/PID/task/TID/fd (a thread's, the same table).
bool IsOwnDescriptorFolder(const std::string& folder)
{
  const std::string own = "/proc/" + std::to_string(::getpid());
  if (folder == own + "/fd")
    return true;
  const std::string task = own + "/task/";
  if (folder.rfind(task, 0) != 0 || folder.size() < task.size() + 4 ||
      folder.compare(folder.size() - 3, 3, "/fd") != 0)
    return false;
  return IsNumber(std::string_view(folder).substr(task.size(), folder.size() - 3 - task.size()));
}
}  // namespace

int OwnDescriptorEntry(const std::string& path)
{
  const std::filesystem::path at(path);
  const std::string name = at.filename().string();
  if (!IsNumber(name))
    return -1;
  // The folder resolved, so /dev/fd/N and /proc/self/fd/N are known for what they are.
  std::string parent = at.parent_path().string();
  char resolved[PATH_MAX];
  if (parent.empty() || !::realpath(parent.c_str(), resolved) || !IsOwnDescriptorFolder(resolved))
    return -1;
  return std::atoi(name.c_str());
}

}  // namespace host::files
