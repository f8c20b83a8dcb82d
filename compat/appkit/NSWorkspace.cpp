/*
 * Passes URLs and reveal requests to the driver through one shared object that is never freed.
 * Empty or missing paths fail before the driver is asked.
 */
#include "NSWorkspace.h"

#include "CocoaDriver.h"
#include "NSProcessInfo.h"
#include "NSURL.h"

NSWorkspace* NSWorkspace::sharedWorkspace()
{
  static NSWorkspace* const workspace = []
  {
    auto* w = new NSWorkspace;
    w->MakeImmortal();
    return w;
  }();
  return workspace;
}

bool NSWorkspace::openURL(NSURL* url)
{
  return url && compat::Driver().OpenURL(url->absoluteString());
}

bool NSWorkspace::openFile(const std::string& path)
{
  if (path.empty() || !NSFileManager::defaultManager()->fileExistsAtPath(path))
    return false;
  // Autoreleased objects made while building the URL go when this pool ends, not in the caller's.
  NSAutoreleasePool pool;
  return openURL(NSURL::fileURLWithPath(path));
}

bool NSWorkspace::selectFile(const std::string& path, const std::string& rootFolder)
{
  if (path.empty() || !NSFileManager::defaultManager()->fileExistsAtPath(path))
    return false;
  return compat::Driver().RevealFile(path, rootFolder);
}
