/*
 * Wraps CoreFoundation bundle references in objects and answers identifier and path queries
 * through them. Both lookups end in Wrap, which hands out one wrapper per reference. The path
 * getters each copy a URL and pass it to PathOf.
 */
#include "NSBundle.h"

#include <map>
#include <mutex>

#include "CFBundle.h"
#include "CFString.h"
#include "CFURL.h"

namespace
{
// Takes over the caller's reference to the URL and releases it, so a caller must not use it
// afterwards.
std::string PathOf(CFURLRef url)
{
  if (!url)
    return "";
  char path[4096] = "";
  CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
  CFRelease(url);
  return path;
}
}  // namespace

NSBundle* NSBundle::Wrap(CFBundleRef bundle)
{
  if (!bundle)
    return nullptr;
  static std::mutex mutex;
  static auto* wrappers = new std::map<CFBundleRef, NSBundle*>;
  std::lock_guard lock(mutex);
  // A new bundle gets a null slot here, which the reference lets the code below fill; later calls
  // return that same wrapper.
  NSBundle*& wrapper = (*wrappers)[bundle];
  if (!wrapper)
    wrapper = new NSBundle(bundle);
  return wrapper;
}

NSBundle* NSBundle::mainBundle() { return Wrap(CFBundleGetMainBundle()); }

NSBundle* NSBundle::bundleWithIdentifier(const std::string& identifier)
{
  CFStringRef id = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
  if (!id)
    return nullptr;
  NSBundle* bundle = Wrap(CFBundleGetBundleWithIdentifier(id));
  CFRelease(id);
  return bundle;
}

std::string NSBundle::bundleIdentifier() const
{
  const char* id = CFStringGetCStringPtr(CFBundleGetIdentifier(mBundle), kCFStringEncodingUTF8);
  return id ? id : "";
}

std::string NSBundle::bundlePath() const { return PathOf(CFBundleCopyBundleURL(mBundle)); }

std::string NSBundle::resourcePath() const
{
  return PathOf(CFBundleCopyResourcesDirectoryURL(mBundle));
}

std::string NSBundle::executablePath() const { return PathOf(CFBundleCopyExecutableURL(mBundle)); }
