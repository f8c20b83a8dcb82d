#include "CFBundle.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "BundleFolders.h"
#include "CFDictionary.h"
#include "CFObject.h"
#include "CFString.h"
#include "CFURL.h"

using compat::CFObject;
namespace fs = std::filesystem;

struct CFBundleImpl : CFObject
{
  CFBundleImpl(std::string folder, const compat::InfoEntries& entries)
      : CFObject(compat::kTypeIDBundle), mFolder(std::move(folder))
  {
    MakeImmortal();
    CFMutableDictionaryRef info = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const auto& [key, value] : entries)
    {
      CFStringRef k = Immortal(key);
      CFStringRef v = Immortal(value);
      if (k && v)
        CFDictionarySetValue(info, k, v);
      if (key == "CFBundleIdentifier")
        mIdentifier = v;
      if (key == "CFBundleExecutable")
        mExecutable = value;
    }
    const_cast<CFObject*>(compat::ObjectOf(info))->MakeImmortal();
    mInfo = info;
  }
  std::string Describe() const override { return "<CFBundle " + mFolder + ">"; }

  static CFStringRef Immortal(const std::string& text)
  {
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    if (string)
      const_cast<CFObject*>(compat::ObjectOf(string))->MakeImmortal();
    return string;
  }

  std::string mFolder;
  std::string mExecutable;
  CFDictionaryRef mInfo = nullptr;
  CFStringRef mIdentifier = nullptr;
};

namespace
{

// Bundles are made once per folder and kept: the platform hands out the same object each time.
CFBundleImpl* BundleForFolder(const std::string& folder)
{
  static std::mutex mutex;
  static auto* bundles = new std::map<std::string, CFBundleImpl*>;
  std::lock_guard lock(mutex);
  CFBundleImpl*& bundle = (*bundles)[folder];
  if (!bundle)
    bundle = new CFBundleImpl(folder, compat::ReadBundleInfo(folder));
  return bundle;
}

CFBundleImpl* BundleOf(CFBundleRef bundle)
{
  return compat::As<CFBundleImpl>(bundle, compat::kTypeIDBundle);
}

CFURLRef MakeURL(const fs::path& path, bool isDirectory)
{
  const std::string text = path.string();
  return CFURLCreateFromFileSystemRepresentation(nullptr,
                                                 reinterpret_cast<const UInt8*>(text.data()),
                                                 static_cast<CFIndex>(text.size()), isDirectory);
}

}  // namespace

CFBundleRef CFBundleGetMainBundle(void) { return BundleForFolder(compat::MainBundleFolder()); }

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier)
{
  const char* wanted = CFStringGetCStringPtr(identifier, kCFStringEncodingUTF8);
  if (!wanted || !*wanted)
    return nullptr;
  for (const std::string& folder : compat::VisibleBundleFolders())
  {
    CFBundleImpl* bundle = BundleForFolder(folder);
    if (bundle->mIdentifier && CFStringCompare(bundle->mIdentifier, identifier, 0) == 0)
    {
      return bundle;
    }
  }
  return nullptr;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
  char path[4096];
  if (!CFURLGetFileSystemRepresentation(bundleURL, true, reinterpret_cast<UInt8*>(path),
                                        sizeof path))
  {
    return nullptr;
  }
  std::error_code error;
  if (!fs::is_directory(path, error))
    return nullptr;
  return BundleForFolder(compat::BundleFolderKey(path));
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
  const CFBundleImpl* b = BundleOf(bundle);
  return b ? b->mIdentifier : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
  const CFBundleImpl* b = BundleOf(bundle);
  return b && key ? CFDictionaryGetValue(b->mInfo, key) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
  const CFBundleImpl* b = BundleOf(bundle);
  return b ? MakeURL(b->mFolder, true) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
  const CFBundleImpl* b = BundleOf(bundle);
  return b ? MakeURL(fs::path(b->mFolder) / "Contents" / "Resources", true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
  const CFBundleImpl* b = BundleOf(bundle);
  if (!b || b->mExecutable.empty())
    return nullptr;
  return MakeURL(fs::path(b->mFolder) / "Contents" / "MacOS" / b->mExecutable, false);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type,
                                 CFStringRef subfolder)
{
  const CFBundleImpl* b = BundleOf(bundle);
  const char* fileName = CFStringGetCStringPtr(name, kCFStringEncodingUTF8);
  if (!b || !fileName || !*fileName)
    return nullptr;
  fs::path path = fs::path(b->mFolder) / "Contents" / "Resources";
  if (const char* sub = CFStringGetCStringPtr(subfolder, kCFStringEncodingUTF8); sub && *sub)
  {
    path /= sub;
  }
  std::string file = fileName;
  if (const char* extension = CFStringGetCStringPtr(type, kCFStringEncodingUTF8);
      extension && *extension)
  {
    file += std::string(".") + extension;
  }
  path /= file;
  std::error_code error;
  return fs::exists(path, error) ? MakeURL(path, false) : nullptr;
}
