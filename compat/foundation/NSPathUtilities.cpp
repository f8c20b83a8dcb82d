/*
 * Finds the user's and the machine's standard folders from the environment.
 * NSSearchPathForDirectoriesInDomains splits its mask into single domains and asks FoldersIn about
 * each, which turns to UserFolder and UserData for the user and to SharedData for the local and
 * system domains. The user's folders fall back to a default below NSHomeDirectory when nothing is
 * configured. The environment is read afresh on each call and nothing is cached.
 */
#include "NSPathUtilities.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{

std::string Environment(const char* name)
{
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A folder from $XDG_CONFIG_HOME/user-dirs.dirs (lines like XDG_MUSIC_DIR="$HOME/Music").
std::string UserDirsEntry(const std::string& name)
{
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty())
    config = NSHomeDirectory() + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(file, line))
  {
    // The "=" keeps a longer name with the same start from matching, and the match must begin the
    // line, so entries behind a "#" are passed over. The first match decides, even when its value
    // is empty.
    if (line.rfind(name + "=", 0) != 0)
      continue;
    std::string value = line.substr(name.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    {
      value = value.substr(1, value.size() - 2);
    }
    // With the home folder /home/me, "$HOME/Music" loses its first five characters and becomes
    // "/home/me/Music".
    if (value.rfind("$HOME", 0) == 0)
      value = NSHomeDirectory() + value.substr(5);
    return value;
  }
  return "";
}

std::string UserFolder(const char* variable, const char* fallback)
{
  std::string folder = Environment(variable);
  if (folder.empty())
    folder = UserDirsEntry(variable);
  if (folder.empty())
    folder = NSHomeDirectory() + fallback;
  return folder;
}

std::string UserData()
{
  const std::string data = Environment("XDG_DATA_HOME");
  return data.empty() ? NSHomeDirectory() + "/.local/share" : data;
}

// Never empty: a list without entries (unset, "" or ":") means the default list.
std::vector<std::string> SharedData()
{
  std::vector<std::string> folders;
  std::stringstream entries(Environment("XDG_DATA_DIRS"));
  std::string entry;
  while (std::getline(entries, entry, ':'))
  {
    if (!entry.empty())
      folders.push_back(entry);
  }
  if (folders.empty())
    folders = {"/usr/local/share", "/usr/share"};
  return folders;
}

std::vector<std::string> FoldersIn(NSSearchPathDirectory directory, unsigned long domain)
{
  const bool isData = directory == NSApplicationSupportDirectory || directory == NSLibraryDirectory;
  switch (domain)
  {
    case NSUserDomainMask:
      if (directory == NSDesktopDirectory)
        return {UserFolder("XDG_DESKTOP_DIR", "/Desktop")};
      if (directory == NSMusicDirectory)
        return {UserFolder("XDG_MUSIC_DIR", "/Music")};
      if (isData)
        return {UserData()};
      return {};
    case NSLocalDomainMask:
      // XDG_DATA_DIRS set to "/a:/b" gives "/a" here and "/b" for the system domain; a single
      // entry serves both, and a mask with both domains then lists it twice.
      if (isData)
        return {SharedData().front()};
      return {};
    case NSSystemDomainMask:
      if (isData)
        return {SharedData().back()};
      return {};
    default:
      return {};
  }
}

}  // namespace

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             unsigned long domainMask,
                                                             bool expandTilde)
{
  std::vector<std::string> result;
  const std::string home = NSHomeDirectory();
  for (unsigned long domain :
       {NSUserDomainMask, NSLocalDomainMask, NSNetworkDomainMask, NSSystemDomainMask})
  {
    if (!(domainMask & domain))
      continue;
    for (std::string folder : FoldersIn(directory, domain))
    {
      // The added slash keeps "/home/me2" from counting as inside "/home/me"; "/home/me/Music"
      // becomes "~/Music".
      if (!expandTilde && folder.rfind(home + "/", 0) == 0)
        folder = '~' + folder.substr(home.size());
      result.push_back(folder);
    }
  }
  return result;
}

std::string NSHomeDirectory()
{
  std::string home = Environment("HOME");
  if (home.empty())
  {
    if (const passwd* entry = ::getpwuid(::getuid()))
      home = entry->pw_dir;
  }
  // Callers append "/..." to the result, so "/home/me/" loses its slash here; a lone "/" is kept.
  while (home.size() > 1 && home.back() == '/')
    home.pop_back();
  return home;
}
