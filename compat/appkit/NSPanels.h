#pragma once
// AppKit's modal panels: the alert and the save and open panels. Each runs through the driver
// and returns when the user answered. Every call [main-thread].
#include <string>
#include <vector>

#include "CocoaDriver.h"
#include "NSObject.h"

class NSURL;

// [main-thread] A modal alert. "%@" in the message format is replaced by the arguments in order
// ("%%" gives "%"). The default button is titled "OK" when its title is empty; an empty
// alternate or other title means no such button. Returns 1 for the default, 0 for the alternate,
// -1 for the other button.
NSInteger NSRunAlertPanel(const std::string& title, const std::string& messageFormat,
                          const std::string& defaultButton, const std::string& alternateButton,
                          const std::string& otherButton,
                          const std::vector<std::string>& arguments = {});

enum NSModalResponse : NSInteger
{
  NSModalResponseCancel = 0,
  NSModalResponseOK = 1,
};

class NSSavePanel : public NSObject
{
public:
  static NSSavePanel* savePanel();  // [main-thread] a new autoreleased panel

  // [main-thread] Plain properties. Types are extensions without dots.
  void setAllowedFileTypes(const std::vector<std::string>& types) { mTypes = types; }
  void setAllowsOtherFileTypes(bool allows) { mAllowsOtherTypes = allows; }
  void setTitle(const std::string& title) { mTitle = title; }
  const std::string& title() const { return mTitle; }
  void setDirectoryURL(NSURL* url);  // a file URL: the start folder
  const std::string& directory() const { return mDirectory; }
  void setCanCreateDirectories(bool can) { mCanCreateDirectories = can; }

  // [main-thread] Runs the panel; NSModalResponseOK when a path was chosen. A saved name that
  // has none of the allowed extensions gets the first one appended (unless other types are
  // allowed).
  virtual NSModalResponse runModal();
  NSModalResponse runModalForDirectory(const std::string& directory, const std::string& file);

  const std::string& filename() const { return mChosen; }  // [main-thread] "" before OK
  NSURL* URL() const;  // [main-thread] autoreleased file URL, nil before OK

  const char* className() const override { return "NSSavePanel"; }

protected:
  // Runs the driver's panel; true when it answered with a path (then in mChosen).
  bool RunPanel(compat::EFilePanel kind);

  std::vector<std::string> mTypes;
  bool mAllowsOtherTypes = false;
  std::string mTitle;
  std::string mDirectory;
  std::string mFileName;
  bool mCanCreateDirectories = true;
  std::string mChosen;
};

class NSOpenPanel : public NSSavePanel
{
public:
  static NSOpenPanel* openPanel();  // [main-thread] a new autoreleased panel

  void setCanChooseFiles(bool can) { mChooseFiles = can; }
  void setCanChooseDirectories(bool can) { mChooseDirectories = can; }
  void setResolvesAliases(bool resolves) { mResolvesAliases = resolves; }

  NSModalResponse runModal() override;
  NSModalResponse runModalForDirectory(const std::string& directory, const std::string& file,
                                       const std::vector<std::string>& types);
  std::vector<std::string> filenames() const;  // [main-thread] the chosen paths

  const char* className() const override { return "NSOpenPanel"; }

private:
  bool mChooseFiles = true;
  bool mChooseDirectories = false;
  bool mResolvesAliases = true;
};
