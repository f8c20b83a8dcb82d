#pragma once
// AppKit pasteboards: the general one is the system clipboard (text only, through the driver);
// others (a drop's) hold their contents in memory. Every call [main-thread].
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NSObject.h"

extern const std::string NSPasteboardTypeString;  // "public.utf8-plain-text"
extern const std::string NSStringPboardType;      // the older name of plain text
extern const std::string NSFilenamesPboardType;   // a list of file paths

class NSPasteboard : public NSObject
{
public:
  static NSPasteboard* generalPasteboard();  // [main-thread] borrowed, lives with the process
  // Not a platform call: a new autoreleased in-memory pasteboard (what a drop carries).
  static NSPasteboard* compatMemoryPasteboard();  // [main-thread]

  // [main-thread] Empties it; returns the new change count.
  NSInteger clearContents();
  // [main-thread] Text of a plain-text type (either name); false when refused.
  bool setString(const std::string& text, const std::string& type);
  std::optional<std::string> stringForType(const std::string& type);
  // [main-thread] A list of strings (file names under NSFilenamesPboardType).
  bool setPropertyList(const std::vector<std::string>& list, const std::string& type);
  std::optional<std::vector<std::string>> propertyListForType(const std::string& type);
  std::vector<std::string> types();  // [main-thread] the types it holds now

  const char* className() const override { return "NSPasteboard"; }

private:
  bool mGeneral = false;
  NSInteger mChangeCount = 0;
  std::map<std::string, std::vector<std::string>> mContents;  // memory pasteboards
};
