#include "SameFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <unordered_map>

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

struct DestinationHash
{
  size_t operator()(const Destination& d) const noexcept
  {
    size_t hash = std::hash<std::string>{}(d.name);
    for (const uint64_t part : {static_cast<uint64_t>(d.device), static_cast<uint64_t>(d.inode)})
      hash ^= std::hash<uint64_t>{}(part) + 0x9e3779b97f4a7c15 + (hash << 6) + (hash >> 2);
    return hash;
  }
};

// Each path's destination with the first of the paths that lead there.
template <typename Named>
using FirstAt = std::unordered_map<Destination, const Named*, DestinationHash>;

template <typename Named>
const Named* FirstLeadingTo(const FirstAt<Named>& paths, const std::optional<Destination>& at)
{
  if (!at)
    return nullptr;
  const auto found = paths.find(*at);
  return found == paths.end() ? nullptr : found->second;
}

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
  // Every path is keyed once and looked up by its key, so a script with thousands of outputs is
  // decided in as many steps, not in their square. The first of several names of a file is the
  // one a message gives.
  FirstAt<OptionPath> read, written;
  for (const OptionPath& input : inputs)
    if (const std::optional<Destination> at = DestinationOf(input.path))
      read.try_emplace(*at, &input);
  FirstAt<PluginFiles::File> loaded;
  for (const PluginFiles::File& file : plugin.files)
    loaded.try_emplace(Destination{file.device, file.inode, ""}, &file);

  for (const OptionPath& output : outputs)
  {
    const std::string head = output.option + " " + PrintablePath(output.path) + " is ";
    const std::optional<Destination> at = DestinationOf(output.path);
    if (const OptionPath* input = FirstLeadingTo(read, at))
      return head + "the file " + input->option + " " + PrintablePath(input->path) +
             " reads; it would be overwritten";
    if (!plugin.folder.empty() && IsInFolder(output.path, plugin.folder))
      return head + "in the folder " + PrintablePath(plugin.folder) + " that " + plugin.option +
             " loads; it would be overwritten";
    // An existing file's destination is its device and inode, as a loaded file's is.
    if (const PluginFiles::File* file = FirstLeadingTo(loaded, at))
      return head + (file->path == plugin.module ? "the module " : "the file ") +
             PrintablePath(file->path) + " that " + plugin.option +
             " loads; it would be overwritten";
    if (const OptionPath* earlier = FirstLeadingTo(written, at))
      return head + "the file " + earlier->option + " " + PrintablePath(earlier->path) +
             " writes; one would overwrite the other";
    if (at)
      written.emplace(*at, &output);
  }
  return "";
}

}  // namespace host::files
