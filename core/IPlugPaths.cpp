/*
 * Builds path texts from Foundation's folder and bundle queries, and looks for resource files on
 * disk. The folder functions write what the system reports without testing that it exists. The
 * resource lookups split the name, check its extension, build one candidate each and pass it to
 * Found, which writes the path if the file is there. FindResourcePath chains these lookups and
 * stops at the first hit.
 */
#include "IPlugPaths.h"

#include <strings.h>

#include <string>

#include "Foundation.h"

namespace iplug
{
namespace
{
// Limit for the formatted writes; paths written with Set do not pass through it.
constexpr int kMaxPathLength = 1024;

std::string FirstFolder(NSSearchPathDirectory directory, NSSearchPathDomainMask domain)
{
  // The last argument asks for an expanded tilde, so the folder comes back as a full path.
  const std::vector<std::string> folders =
      NSSearchPathForDirectoriesInDomains(directory, domain, true);
  return folders.empty() ? std::string() : folders.front();
}

// Trailing slashes go first, so "/a/b/" gives "/a" and not "/a/b". "/a" gives "/", and a name
// without a slash gives an empty text.
std::string LastPathComponentRemoved(std::string path)
{
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "fonts/Title" gives "Title"; a path ending in a slash gives an empty text, which the shared
// lookup refuses.
std::string LastPathComponent(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path)
{
  return !path.empty() && NSFileManager::defaultManager()->fileExistsAtPath(path);
}

// The name split at its last "."; a name without one is all extension.
struct SplitName
{
  std::string stem;
  std::string extension;
};

// "fonts/Title.ttf" becomes "fonts/Title" and "ttf". "ttf" and ".ttf" both give an empty stem,
// which the lookups reject.
SplitName Split(const std::string& fileName)
{
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos)
    return {"", fileName};
  return {fileName.substr(0, dot), fileName.substr(dot + 1)};
}

// A null type matches nothing, so callers may append the type to a path once this has returned
// true.
bool ExtensionMatches(const SplitName& name, const char* type)
{
  return type && strcasecmp(name.extension.c_str(), type) == 0;
}

NSBundle* BundleNamed(const char* bundleIdentifier)
{
  return (bundleIdentifier && *bundleIdentifier) ? NSBundle::bundleWithIdentifier(bundleIdentifier)
                                                 : nullptr;
}

bool Found(const std::string& candidate, WDL_StringBuf& path)
{
  if (!FileExists(candidate))
  {
    // Clears the text so that a failed lookup cannot leave an earlier path behind.
    path.Set("");
    return false;
  }
  path.Set(candidate.c_str());
  return true;
}
}  // namespace

// ---- Folders ----------------------------------------------------------------------------------------

void DesktopPath(WDL_StringBuf& path)
{
  path.Set(FirstFolder(NSDesktopDirectory, NSUserDomainMask).c_str());
}

void HomePath(WDL_StringBuf& path) { path.Set(NSHomeDirectory().c_str()); }

void MusicPath(WDL_StringBuf& path)
{
  path.Set(FirstFolder(NSMusicDirectory, NSUserDomainMask).c_str());
}

void AppSupportPath(WDL_StringBuf& path, bool isSystem)
{
  path.Set(
      FirstFolder(NSApplicationSupportDirectory, isSystem ? NSSystemDomainMask : NSUserDomainMask)
          .c_str());
}

void AppSupportSubfolderPath(WDL_StringBuf& path, const char* folderName)
{
  // Replaces whatever the text held; the subfolder is then appended to that fresh folder.
  AppSupportPath(path, false);
  path.AppendPrintf(kMaxPathLength, "/%s", folderName ? folderName : "");
}

void UserPresetsPath(WDL_StringBuf& path, const char* makerName, const char* pluginName,
                     bool isLocal)
{
  const std::string library =
      FirstFolder(NSLibraryDirectory, isLocal ? NSLocalDomainMask : NSUserDomainMask);
  // Null names are turned into empty texts because "%s" must not receive a null pointer.
  path.SetPrintf(kMaxPathLength, "%s/Audio/Presets/%s/%s/", library.c_str(),
                 makerName ? makerName : "", pluginName ? pluginName : "");
}

void AppGroupContainerPath(WDL_StringBuf& path, const char* appGroupIdentifier)
{
  path.Set(NSFileManager::defaultManager()
               ->containerURLForSecurityApplicationGroupIdentifier(
                   appGroupIdentifier ? appGroupIdentifier : "")
               .c_str());
}

void BundleExecutablePath(WDL_StringBuf& path, const char* bundleIdentifier)
{
  if (NSBundle* bundle = BundleNamed(bundleIdentifier))
  {
    const std::string executable = bundle->executablePath();
    if (!executable.empty())
      path.Set(executable.c_str());
  }
}

void BundleParentFolderPath(WDL_StringBuf& path, const char* bundleIdentifier)
{
  // A bundle at "/Library/Audio/X.bundle" gives "/Library/Audio/".
  if (NSBundle* bundle = BundleNamed(bundleIdentifier))
    path.Set((LastPathComponentRemoved(bundle->bundlePath()) + "/").c_str());
}

void BundleResourcesPath(WDL_StringBuf& path, const char* bundleIdentifier)
{
  NSBundle* bundle = BundleNamed(bundleIdentifier);
  path.Set(bundle ? bundle->resourcePath().c_str() : "");
}

// ---- Environment --------------------------------------------------------------------------------------

bool IsAuv3AppExtension()
{
  NSBundle* main = NSBundle::mainBundle();
  // The match is case-sensitive and may fall anywhere in the identifier.
  return main && main->bundleIdentifier().find("AUv3") != std::string::npos;
}

bool IsSandboxed() { return NSHomeDirectory().find("Library/Containers/") != std::string::npos; }

bool IsOutOfProcessAppExtension()
{
  return NSProcessInfo::processInfo()->processName().find("XPC") != std::string::npos;
}

// ---- Resources --------------------------------------------------------------------------------------

bool FindBundleResourcePath(const char* fileName, const char* type, WDL_StringBuf& path,
                            const char* bundleIdentifier)
{
  path.Set("");
  const SplitName name = Split(fileName ? fileName : "");
  NSBundle* bundle = BundleNamed(bundleIdentifier);
  if (!ExtensionMatches(name, type) || !bundle || name.stem.empty())
    return false;

  std::string base;
  // An extension sits two levels below the application's Contents folder:
  // "App.app/Contents/PlugIns/X.appex" loses its last two components and yields
  // "App.app/Contents/Resources/".
  if (IsAuv3AppExtension())
    base = LastPathComponentRemoved(LastPathComponentRemoved(bundle->bundlePath())) + "/Resources/";
  else if (const std::string resources = bundle->resourcePath(); !resources.empty())
    base = resources + "/";
  else
    return false;
  // "fonts/Title.TTF" asked for with type "ttf" is looked up as "fonts/Title.ttf" under the base,
  // which matters on a case-sensitive volume.
  return Found(base + name.stem + "." + type, path);
}

bool FindSharedResourcePath(const char* fileName, const char* type, WDL_StringBuf& path,
                            const char* sharedResourcesSubfolder)
{
  path.Set("");
  const SplitName name = Split(fileName ? fileName : "");
  // Folders in the name are dropped here, unlike in the bundle lookup: "img/knob.png" is sought as
  // "knob.png".
  const std::string leaf = LastPathComponent(name.stem);
  if (!ExtensionMatches(name, type) || leaf.empty() || !sharedResourcesSubfolder ||
      !*sharedResourcesSubfolder)
    return false;

  // A separate text keeps the music folder out of the result, which stays empty until a file is
  // found.
  WDL_StringBuf music;
  MusicPath(music);
  return Found(std::string(music.Get()) + "/" + sharedResourcesSubfolder + "/Resources/" + leaf +
                   "." + type,
               path);
}

bool FindResourcePath(const char* fileName, const char* type, WDL_StringBuf& path,
                      const char* bundleIdentifier, void*, const char* sharedResourcesSubfolder)
{
  // The result is emptied before the name is read, so fileName must not point into the text held
  // by path.
  path.Set("");
  if (!fileName || !*fileName)
    return false;
  // The order gives a bundle's own file precedence over a shared file of the same name.
  if (FindBundleResourcePath(fileName, type, path, bundleIdentifier) ||
      FindSharedResourcePath(fileName, type, path, sharedResourcesSubfolder))
    return true;
  // No extension check applies to this last attempt, so an existing file is accepted whatever the
  // type says.
  return Found(fileName, path);
}

}  // namespace iplug
