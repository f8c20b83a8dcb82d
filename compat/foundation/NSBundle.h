#pragma once
// Foundation bundles over the CoreFoundation bundle stand-in (see BundleFolders.h for where
// bundles are found). Bundle objects live as long as the process. Paths are UTF-8; "" stands for
// nil. All calls [any-thread].
#include <string>

#include "CFBase.h"

class NSBundle
{
public:
  static NSBundle* mainBundle();
  // nullptr when no visible bundle has the identifier.
  static NSBundle* bundleWithIdentifier(const std::string& identifier);

  std::string bundleIdentifier() const;
  std::string bundlePath() const;
  std::string resourcePath() const;
  std::string executablePath() const;

private:
  explicit NSBundle(CFBundleRef bundle) : mBundle(bundle) {}
  static NSBundle* Wrap(CFBundleRef bundle);

  CFBundleRef mBundle;
};
