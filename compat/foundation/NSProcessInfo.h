#pragma once
// Foundation's process information and file manager, the parts this system asks for.
// All calls [any-thread].
#include <string>

class NSProcessInfo
{
public:
  static NSProcessInfo* processInfo();
  // The program's file name; $QUILLOTRON_PROCESS_NAME overrides it for tests.
  std::string processName() const;
};

class NSFileManager
{
public:
  static NSFileManager* defaultManager();
  bool fileExistsAtPath(const std::string& path) const;
  // There are no application-group containers here: always "" (nil).
  std::string containerURLForSecurityApplicationGroupIdentifier(const std::string& group) const;
};
