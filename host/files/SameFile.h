#pragma once
// Whether a path a command writes names a file it reads or writes otherwise: another spelling of
// the path (a link, "./", "..") is the same file, told by its device and inode; a file that does
// not exist yet is told by its folder's device and inode and its name, so out.wav and ./out.wav
// are one file before either is written. A symbolic link to a missing file stands for the file it
// names, which writing it would make.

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

// [main-thread] A message for the first output that is the same file as an input or as an output
// before it, or that lies in one of the folders the run reads (a plug-in's bundle), or "".
std::string OutputOverInput(const std::vector<OptionPath>& outputs,
                            const std::vector<OptionPath>& inputs,
                            const std::vector<OptionPath>& inputFolders = {});

}  // namespace host::files
