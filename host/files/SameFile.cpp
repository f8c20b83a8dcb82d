#include "SameFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "PrintablePath.h"

namespace host::files
{

namespace
{

// Where writing a path leads: an existing file by its device and inode (name empty), a new one
// by its folder's and its name.
struct Destination
{
  dev_t device;
  ino_t inode;
  std::string name;

  bool operator==(const Destination&) const = default;
};

constexpr int kMaxLinks = 40;  // as the system follows them

// The path a chain of symbolic links to a missing file ends at; the path itself otherwise.
std::string FollowDanglingLinks(std::string path)
{
  for (int hops = 0; hops < kMaxLinks; ++hops)
  {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target))
      break;
    const std::filesystem::path next(std::string(target, static_cast<size_t>(n)));
    path = next.is_absolute() ? next.string()
                              : (std::filesystem::path(path).parent_path() / next).string();
  }
  return path;
}

// Null for a path that leads nowhere a file could be written (an empty one, or in a missing
// folder).
std::optional<Destination> DestinationOf(const std::string& path)
{
  struct stat info = {};
  if (path.empty())
    return std::nullopt;
  if (::stat(path.c_str(), &info) == 0)
    return Destination{info.st_dev, info.st_ino, ""};
  const std::filesystem::path target(FollowDanglingLinks(path));
  const std::string name = target.filename().string();
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  if (name.empty() || name == "." || name == ".." || ::stat(folder.c_str(), &info) != 0)
    return std::nullopt;
  return Destination{info.st_dev, info.st_ino, name};
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b)
{
  const std::optional<Destination> first = DestinationOf(a);
  return first && first == DestinationOf(b);
}

bool IsInFolder(const std::string& path, const std::string& folder)
{
  struct stat wanted = {}, info = {};
  if (path.empty() || folder.empty() || ::stat(folder.c_str(), &wanted) != 0 ||
      !S_ISDIR(wanted.st_mode))
    return false;
  // The file's own folder, its links resolved, then each folder above it.
  const std::filesystem::path target(FollowDanglingLinks(path));
  const std::string start = ::stat(target.c_str(), &info) == 0 ? target.string()
                            : target.has_parent_path()         ? target.parent_path().string()
                                                               : ".";
  char real[PATH_MAX];
  if (!::realpath(start.c_str(), real))
    return false;
  for (std::filesystem::path at = real;; at = at.parent_path())
  {
    if (::stat(at.c_str(), &info) == 0 && info.st_dev == wanted.st_dev &&
        info.st_ino == wanted.st_ino)
      return true;
    if (at == at.parent_path())
      return false;
  }
}

PluginFiles FindPluginFiles(const std::string& option, const std::string& module,
                            const std::string& folder)
{
  PluginFiles found{option, module, folder, {}};
  auto add = [&](const std::string& path)
  {
    struct stat info = {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      found.files.push_back({info.st_dev, info.st_ino, path});
  };
  add(module);
  if (folder.empty())
    return found;
  add((std::filesystem::path(folder) / "Contents" / "Info.plist").string());
  // A link to a folder is not walked into (one may lead back up); a link to a file counts as the
  // file it leads to, which the plug-in reads through it.
  std::error_code error;
  std::filesystem::recursive_directory_iterator at(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  for (size_t entries = 0; !error && at != std::filesystem::recursive_directory_iterator() &&
                           entries < kMaxBundleEntries;
       at.increment(error), ++entries)
    add(at->path().string());
  return found;
}

std::string OutputOverInput(const std::vector<OptionPath>& outputs,
                            const std::vector<OptionPath>& inputs, const PluginFiles& plugin)
{
  for (size_t i = 0; i < outputs.size(); ++i)
  {
    const OptionPath& output = outputs[i];
    const std::string head = output.option + " " + PrintablePath(output.path) + " is ";
    for (const OptionPath& input : inputs)
      if (IsSameFile(output.path, input.path))
        return head + "the file " + input.option + " " + PrintablePath(input.path) +
               " reads; it would be overwritten";
    if (!plugin.folder.empty() && IsInFolder(output.path, plugin.folder))
      return head + "in the folder " + PrintablePath(plugin.folder) + " that " + plugin.option +
             " loads; it would be overwritten";
    struct stat info = {};
    const bool exists = !output.path.empty() && ::stat(output.path.c_str(), &info) == 0;
    for (const PluginFiles::File& file : plugin.files)
      if (exists && info.st_dev == file.device && info.st_ino == file.inode)
        return head + (file.path == plugin.module ? "the module " : "the file ") +
               PrintablePath(file.path) + " that " + plugin.option +
               " loads; it would be overwritten";
    for (size_t j = 0; j < i; ++j)
      if (IsSameFile(output.path, outputs[j].path))
        return head + "the file " + outputs[j].option + " " + PrintablePath(outputs[j].path) +
               " writes; one would overwrite the other";
  }
  return "";
}

}  // namespace host::files
