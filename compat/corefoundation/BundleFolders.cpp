/*
 * Finds bundle folders and reads the string entries of their Info.plist. Candidates come from the
 * loaded shared objects, then the main bundle, then an environment path list, and
 * VisibleBundleFolders merges them so that the earliest source wins. Nothing is cached: each call
 * looks again at the loader, the environment and the disk. The plist is searched as plain text for
 * exact tags, not parsed as XML.
 */
#include "BundleFolders.h"

#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace compat
{
namespace fs = std::filesystem;
namespace
{

// The error_code overload makes a missing or unreadable folder count as no bundle instead of
// throwing.
bool IsBundle(const fs::path& folder)
{
  std::error_code error;
  return fs::is_directory(folder / "Contents", error);
}

// The bundle that holds a file in its Contents/MacOS folder, or "".
std::string BundleHolding(const fs::path& file)
{
  const fs::path macos = file.parent_path();
  const fs::path contents = macos.parent_path();
  // Both folder names must match: /p/A.ext/Contents/MacOS/A gives /p/A.ext, while /p/MacOS/A gives
  // "".
  if (macos.filename() != "MacOS" || contents.filename() != "Contents")
    return "";
  return contents.parent_path().string();
}

std::vector<std::string> LoadedBundleFolders()
{
  std::vector<std::string> folders;
  // The callback is a plain function pointer, so the lambda cannot capture and receives the vector
  // through data.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data)
      {
        // The loader reports the main program with an empty name; MainBundleFolder covers that
        // one.
        if (info->dlpi_name && info->dlpi_name[0])
        {
          std::string folder = BundleHolding(fs::path(info->dlpi_name).lexically_normal());
          if (!folder.empty())
            static_cast<std::vector<std::string>*>(data)->push_back(folder);
        }
        // Zero tells dl_iterate_phdr to go on to the next object.
        return 0;
      },
      &folders);
  return folders;
}

std::string Unescape(std::string text)
{
  // &amp; must stay last: &amp;lt; then becomes the text &lt; and is not decoded a second time
  // into <.
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
  {
    // Searching on from at + 1 steps over the character just written, so &amp;amp; ends as &amp;
    // and a replaced ampersand is not read again.
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
    {
      text.replace(at, std::char_traits<char>::length(entity), character);
    }
  }
  return text;
}

// The text between <tag> and </tag> starting the search at `from`; npos in `from` when absent.
std::string Element(const std::string& xml, const std::string& tag, size_t& from)
{
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  const size_t begin = xml.find(open, from);
  const size_t end = begin == std::string::npos ? begin : xml.find(close, begin);
  if (end == std::string::npos)
  {
    from = std::string::npos;
    return "";
  }
  // For <key>K</key> searched from 0, begin is 0 and end is 6, so from becomes 12, just past the
  // closing tag, and the text is the one character at 5.
  from = end + close.size();
  return xml.substr(begin + open.size(), end - begin - open.size());
}

}  // namespace

std::string BundleFolderKey(const std::string& folder)
{
  std::string key = fs::path(folder).lexically_normal().string();
  // Normalising keeps a trailing slash, so it is cut here; the size test leaves the root "/"
  // intact.
  while (key.size() > 1 && key.back() == '/')
    key.pop_back();
  return key;
}

std::string MainBundleFolder()
{
  // A variable that is set but empty counts as unset.
  if (const char* forced = std::getenv("QUILLOTRON_MAIN_BUNDLE"); forced && *forced)
  {
    return BundleFolderKey(forced);
  }
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error)
    return fs::current_path(error).string();
  const std::string folder = BundleHolding(program);
  return folder.empty() ? program.parent_path().string() : folder;
}

std::vector<std::string> VisibleBundleFolders()
{
  // The order of the pushes below is the search order, so moving them changes which bundle is
  // found first.
  std::vector<std::string> folders = LoadedBundleFolders();
  folders.push_back(MainBundleFolder());
  if (const char* list = std::getenv("QUILLOTRON_BUNDLE_PATH"))
  {
    std::stringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ':'))
    {
      if (entry.empty())
        continue;
      const fs::path folder = BundleFolderKey(entry);
      if (IsBundle(folder))
      {
        folders.push_back(folder.string());
        continue;
      }
      // With an error code, a listed folder that cannot be opened adds nothing and the remaining
      // entries are still read.
      std::error_code error;
      std::vector<std::string> inside;
      for (const auto& child : fs::directory_iterator(folder, error))
      {
        if (IsBundle(child.path()))
          inside.push_back(child.path().string());
      }
      // Directory iteration has no defined order; sorting makes the search order repeatable.
      std::sort(inside.begin(), inside.end());
      folders.insert(folders.end(), inside.begin(), inside.end());
    }
  }
  std::vector<std::string> unique;
  for (const auto& folder : folders)
  {
    // Keeps the first occurrence, so a bundle that is both loaded and listed holds its earlier
    // place.
    if (std::find(unique.begin(), unique.end(), folder) == unique.end())
      unique.push_back(folder);
  }
  return unique;
}

InfoEntries ReadBundleInfo(const std::string& folder)
{
  std::ifstream file(fs::path(folder) / "Contents" / "Info.plist");
  if (!file)
    return {};
  const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  InfoEntries entries;
  size_t at = 0;
  while (at != std::string::npos)
  {
    std::string key = Element(xml, "key", at);
    if (at == std::string::npos)
      break;
    // Only a <string> that directly follows its key belongs to it.
    const size_t next = xml.find('<', at);
    // For a key with another kind of value, at already stands after the key, so the loop carries
    // on with the next <key>.
    if (next == std::string::npos || xml.compare(next, 8, "<string>") != 0)
      continue;
    size_t valueAt = next;
    std::string value = Element(xml, "string", valueAt);
    // An unclosed string ends the reading, but the entries gathered so far are returned.
    if (valueAt == std::string::npos)
      break;
    at = valueAt;
    entries.emplace_back(Unescape(std::move(key)), Unescape(std::move(value)));
  }
  return entries;
}

}  // namespace compat
