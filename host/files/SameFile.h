#pragma once
// Whether a path a command writes names a file it reads or writes otherwise: another spelling of
// the path (a link, "./", "..") is the same file, told by its device and inode; a file that does
// not exist yet is told by its folder's device and inode and its name, so out.wav and ./out.wav
// are one file before either is written. A symbolic link to a missing file stands for the file it
// names, which writing it would make.

#include <sys/types.h>

#include <string>
#include <vector>

namespace host::files
{

// [main-thread] True when both paths lead to one file, existing or not.
bool IsSameFile(const std::string& a, const std::string& b);

// [main-thread] True when the path leads into the folder, at any depth.
bool IsInFolder(const std::string& path, const std::string& folder);

// Who names a path, and the path.
struct OptionPath
{
  std::string option;  // "--out", or a script's "script.txt:4: shot"
  std::string path;    // empty when the option is not given
};

// The files a plug-in loads, each known by its device and inode so that any other name of it (a
// hard link outside its bundle) is recognised: its module, and every regular file of its bundle
// folder (through symbolic links, whose targets it reads).
struct PluginFiles
{
  struct File
  {
    dev_t device;
    ino_t inode;
    std::string path;
  };

  std::string option;       // "--plugin"
  std::string module;       // the module's path
  std::string folder;       // its bundle folder; empty for a bare module
  std::vector<File> files;  // the module first, then what the walk of the folder found
};

// A bundle holds a module, a property list and a few resources; the walk of its folder stops
// after this many entries, so a folder that is not a bundle cannot hold a run up. The module and
// Contents/Info.plist are always known; past the bound, the other names of the files the walk did
// not reach are not recognised (a path inside the folder is still refused).
constexpr size_t kMaxBundleEntries = 10000;

// [main-thread] The module's identity (through links) and, for a bundle folder, its regular files:
// one walk, once per run. A file that cannot be reached is left out.
PluginFiles FindPluginFiles(const std::string& option, const std::string& module,
                            const std::string& folder);

// [main-thread] A message for the first output that is the same file as an input or as an output
// before it, or that lies in the plug-in's bundle folder or is another name of a file it loads,
// or "". Paths are printed as PrintablePath writes them.
std::string OutputOverInput(const std::vector<OptionPath>& outputs,
                            const std::vector<OptionPath>& inputs, const PluginFiles& plugin = {});

}  // namespace host::files
