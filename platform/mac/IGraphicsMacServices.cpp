// The Mac graphics object's dialogs and system services: alerts, file, folder and colour
// dialogs, links, the file browser and the clipboard.

#include <cstring>
#include <string>
#include <vector>

#include "AppKit.h"
#include "IGraphicsMac.h"
#include "IGraphicsView.h"
#include "NSPathUtilities.h"
#include "NSProcessInfo.h"

namespace iplug::igraphics
{

namespace
{

// An alert's buttons (default, alternate, other; "" none) and the result of each.
struct AlertButtons
{
  // Passed to NSRunAlertPanel in this order, which decides the answer each button gives.
  const char* titles[3];
  int results[3];
};

// The row number is the alert type ShowAlert receives, so rows can't be reordered or removed
// without changing every caller's meaning.
constexpr AlertButtons kAlertButtons[] = {
    {{"OK", "", ""}, {1, 2, 2}},           // 0
    {{"OK", "Cancel", ""}, {1, 2, 2}},     // 1
    {{"", "", ""}, {2, 2, 2}},             // 2: no panel
    {{"Yes", "Cancel", "No"}, {6, 2, 7}},  // 3
    {{"Yes", "No", ""}, {6, 7, 2}},        // 4
    {{"Retry", "Cancel", ""}, {4, 2, 2}},  // 5
};
constexpr int kNoPanelType = 2;
constexpr int kAlertTypeCount = static_cast<int>(sizeof kAlertButtons / sizeof kAlertButtons[0]);

// Judges the bytes by bit pattern alone: each lead byte says how many continuation bytes must
// follow. Empty text is valid; null must be caught by the caller, as AlertText does.
bool IsValidUtf8(const char* text)
{
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;)
  {
    // 0xC3 >> 5 is 6, so one byte follows; 0xE2 >> 4 is 14, so two; 0xF0 >> 3 is 30, so three. A
    // stray continuation byte such as 0x80 matches none and gives -1.
    int extra = *p < 0x80 ? 0 : (*p >> 5) == 6 ? 1 : (*p >> 4) == 14 ? 2 : (*p >> 3) == 30 ? 3 : -1;
    if (extra < 0)
      return false;
    ++p;
    for (; extra > 0; --extra, ++p)
    {
      // The terminating zero fails this test too, so a sequence cut short ends the loop before it
      // can read past the text.
      if ((*p & 0xC0) != 0x80)
        return false;
    }
  }
  return true;
}

// The text as a string: UTF-8 when it is valid, else its ASCII characters; null is empty.
std::string AlertText(const char* text)
{
  if (!text)
    return "";
  if (IsValidUtf8(text))
    return text;
  std::string ascii;
  for (const char* p = text; *p; ++p)
  {
    if (static_cast<unsigned char>(*p) < 0x80)
      ascii += *p;
  }
  return ascii;
}

// Empty pieces are kept: "wav  aif" with two spaces gives "wav", "" and "aif". Null or empty text
// gives no pieces at all.
std::vector<std::string> SplitAtSpaces(const char* text)
{
  std::vector<std::string> parts;
  if (!text || !*text)
    return parts;
  std::string part;
  for (const char* p = text;; ++p)
  {
    // The terminator closes a piece just as a space does, so the last one is stored before the
    // loop ends.
    if (*p == ' ' || !*p)
    {
      parts.push_back(part);
      part.clear();
      if (!*p)
        break;
    }
    else
    {
      part += *p;
    }
  }
  return parts;
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/", and a name without a slash gives an empty string.
std::string Folder(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The result goes both to the completion and to the caller. A type outside the table, or the
// no-panel type, skips the panel but still reports 2 through the completion; an orphaned object
// reports nothing and returns 2.
int IGraphicsMac::ShowAlert(const char* title, const char* message, int type,
                            const std::function<void(int result)>& completion)
{
  // The view may be removed while the panel runs: the editor closes once this has returned. The
  // plug-in may be disposed of: the answer then goes unused.
  const IGraphicsView::CallScope call(mView);
  ClearMouseCapture();
  int result = 2;
  if (type >= 0 && type < kAlertTypeCount && type != kNoPanelType && !IsOrphaned())
  {
    const AlertButtons& set = kAlertButtons[type];
    // The message is an argument of "%@" and not the format itself, so a percent sign in it is
    // shown as it stands.
    const NSInteger answer = NSRunAlertPanel(AlertText(title), "%@", set.titles[0], set.titles[1],
                                             set.titles[2], {AlertText(message)});
    // The panel answers 1 for the default button, 0 for the alternate and another value for the
    // third. For type 3, "No" is the third button and so gives 7.
    result = answer == 1 ? set.results[0] : answer == 0 ? set.results[1] : set.results[2];
  }
  // Asked again because the panel ran its own event loop since the first test.
  if (IsOrphaned())
    return 2;
  if (completion)
    completion(result);
  return result;
}

// Both buffers are input and output. Action 1 runs a save panel, any other value an open panel.
// After a cancel fileName is empty while directory keeps what it held.
void IGraphicsMac::ChooseFile(WDL_StringBuf& fileName, WDL_StringBuf& directory, int action,
                              const char* extensions)
{
  if (!mView)
  {
    fileName.Set("");
    return;
  }
  const IGraphicsView::CallScope call(mView);
  NSAutoreleasePool pool;
  // The starting values are copied before fileName is cleared, which happens early so that every
  // later return without a choice leaves it empty.
  const std::string startFile = fileName.Get() ? fileName.Get() : "";
  const std::string startFolder = directory.Get() ? directory.Get() : "";
  fileName.Set("");
  const std::vector<std::string> types = SplitAtSpaces(extensions);

  NSSavePanel* panel;
  NSModalResponse answer;
  if (action == 1)
  {
    panel = NSSavePanel::savePanel();
    panel->setAllowedFileTypes(types);
    panel->setAllowsOtherFileTypes(false);
    answer = panel->runModalForDirectory(startFolder, startFile);
  }
  else
  {
    NSOpenPanel* open = NSOpenPanel::openPanel();
    open->setCanChooseFiles(true);
    open->setCanChooseDirectories(false);
    open->setResolvesAliases(true);
    answer = open->runModalForDirectory(startFolder, startFile, types);
    panel = open;
  }
  if (answer != NSModalResponseOK || IsOrphaned())
    return;
  fileName.Set(panel->filename().c_str());
  const std::string folder = Folder(panel->filename());
  // The folder is handed back with a trailing slash: "/a/b.wav" gives "/a/". The root already ends
  // in one and is not given a second.
  directory.Set((folder == "/" ? folder : folder + "/").c_str());
}

void IGraphicsMac::ChooseDirectory(WDL_StringBuf& directory)
{
  const IGraphicsView::CallScope call(mView);
  NSAutoreleasePool pool;
  std::string start = directory.Get() ? directory.Get() : "";
  if (start.empty())
  {
    // "~/Desktop" with the home folder written out (a file URL does not expand "~"), or the home
    // folder where there is no Desktop.
    directory.Set("~/Desktop");
    start = NSHomeDirectory() + "/Desktop";
    if (!NSFileManager::defaultManager()->fileExistsAtPath(start))
      start = NSHomeDirectory();
  }
  else if (start[0] == '~')
  {
    // Only the tilde is replaced: "~/Music" becomes the home folder followed by "/Music".
    start = NSHomeDirectory() + start.substr(1);
  }
  NSOpenPanel* panel = NSOpenPanel::openPanel();
  panel->setTitle("Choose a Directory");
  panel->setCanChooseFiles(false);
  panel->setCanChooseDirectories(true);
  panel->setResolvesAliases(true);
  panel->setCanCreateDirectories(true);
  panel->setDirectoryURL(NSURL::fileURLWithPath(start));
  if (panel->runModal() == NSModalResponseOK && !IsOrphaned())
    directory.Set((panel->filename() + "/").c_str());
  else
    directory.Set("");
}

// Returns once the panel is shown, without waiting for a choice; the colours arrive later through
// the callback. Without a view the result is false.
bool IGraphicsMac::ChooseColor(const IColor& start, const char*,
                               const std::function<void(const IColor&)>& chosen)
{
  return mView && mView->promptForColor(start, chosen);
}

bool IGraphicsMac::OpenLink(const char* url)
{
  if (!url)
    return false;
  NSAutoreleasePool pool;
  NSURL* link = std::strstr(url, "http") ? NSURL::URLWithString(url) : NSURL::fileURLWithPath(url);
  // No URL can be made of the text: nothing was opened.
  return link && NSWorkspace::sharedWorkspace()->openURL(link);
}

// Without select the item itself is opened; with it, its folder is opened and the item selected
// there. An empty or missing path does nothing and returns false.
bool IGraphicsMac::ShowInFileBrowser(WDL_StringBuf& path, bool select)
{
  NSAutoreleasePool pool;
  const std::string item = path.Get() ? path.Get() : "";
  if (item.empty() || !NSFileManager::defaultManager()->fileExistsAtPath(item))
    return false;
  NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
  if (!select)
    return workspace->openFile(item);
  const std::string folder = Folder(item);
  return workspace->openFile(folder) && workspace->selectFile(item, folder);
}

// The buffer is overwritten in either case, so only the return value tells empty text from a
// clipboard that holds no text.
bool IGraphicsMac::ReadClipboardText(WDL_StringBuf& out)
{
  const std::optional<std::string> text =
      NSPasteboard::generalPasteboard()->stringForType(NSStringPboardType);
  out.Set(text ? text->c_str() : "");
  return text.has_value();
}

bool IGraphicsMac::WriteClipboardText(const char* text)
{
  NSPasteboard* board = NSPasteboard::generalPasteboard();
  // The pasteboard must be cleared before new data is set on it. Null text therefore replaces the
  // old content with an empty string.
  board->clearContents();
  return board->setString(text ? text : "", NSStringPboardType);
}

}  // namespace iplug::igraphics
