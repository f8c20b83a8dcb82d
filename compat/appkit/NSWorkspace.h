#pragma once
// AppKit's workspace: opening URLs and files, revealing a file in a file browser.
// Every call [main-thread].
#include <string>

#include "NSObject.h"

class NSURL;

class NSWorkspace : public NSObject
{
public:
  static NSWorkspace* sharedWorkspace();   // [main-thread] borrowed, lives with the process
  bool openURL(NSURL* url);                // [main-thread] false for nil or when it failed
  bool openFile(const std::string& path);  // [main-thread] false when the path does not exist
  // [main-thread] Shows the file selected in a browser of `rootFolder` ("" for its folder).
  bool selectFile(const std::string& path, const std::string& rootFolder);
  const char* className() const override { return "NSWorkspace"; }
};
