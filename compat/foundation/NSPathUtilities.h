#pragma once
// Foundation's folder lookup and home folder, mapped onto XDG locations (C++ in place of
// Objective-C: paths are UTF-8 std::string, NSArray is std::vector). All calls [any-thread].
//
// | folder                         | user domain                         | local / system domain      |
// |--------------------------------|-------------------------------------|----------------------------|
// | NSDesktopDirectory             | $XDG_DESKTOP_DIR, else ~/Desktop    | none                       |
// | NSMusicDirectory               | $XDG_MUSIC_DIR, else ~/Music        | none                       |
// | NSApplicationSupportDirectory  | $XDG_DATA_HOME, else ~/.local/share | first / last of            |
// | NSLibraryDirectory             | $XDG_DATA_HOME, else ~/.local/share | $XDG_DATA_DIRS (default    |
// |                                |                                     | /usr/local/share:/usr/share)|
// The desktop and music folders also come from $XDG_CONFIG_HOME/user-dirs.dirs when the variable
// is not set. The home folder is $HOME. The network domain has no folders here.
#include <string>
#include <vector>

enum NSSearchPathDirectory : unsigned long
{
  NSLibraryDirectory = 5,
  NSDesktopDirectory = 12,
  NSApplicationSupportDirectory = 14,
  NSMusicDirectory = 18,
};

enum NSSearchPathDomainMask : unsigned long
{
  NSUserDomainMask = 1,
  NSLocalDomainMask = 2,
  NSNetworkDomainMask = 4,
  NSSystemDomainMask = 8,
  NSAllDomainsMask = 0x0ffff,
};

// The folders in the domains of the mask, in the order user, local, network, system. Without
// tilde expansion a path inside the home folder starts with "~".
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             unsigned long domainMask,
                                                             bool expandTilde);
std::string NSHomeDirectory();
