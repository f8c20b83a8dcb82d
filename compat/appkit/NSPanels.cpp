/*
 * Turns alert, save and open panel calls into driver requests and waits for the answer. RunPanel
 * is the common path for files: it copies the panel's settings into a request and keeps the answer
 * in mChosen, which URL and filenames read afterwards. Saving may then add an extension, while
 * opening first decides between a file and a folder panel. Driver calls run inside their own
 * autorelease pool, so objects autoreleased during a long modal session go when it ends.
 */
#include "NSPanels.h"

#include <algorithm>
#include <cctype>

#include "CocoaDriver.h"
#include "NSURL.h"

namespace
{

// "Save %@ at 100%%?" with "a.txt" gives "Save a.txt at 100%?". A "%@" with no argument left
// becomes nothing, and any other "%" is copied as it stands. Inserted arguments are not scanned
// again, so a "%@" inside a file name survives.
std::string Format(const std::string& format, const std::vector<std::string>& arguments)
{
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i)
  {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@')
    {
      if (next < arguments.size())
        out += arguments[next++];
      ++i;
    }
    else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%')
    {
      out += '%';
      ++i;
    }
    else
      out += format[i];
  }
  return out;
}

std::string Lower(std::string text)
{
  // The parameter is unsigned char because tolower is undefined for negative values, which plain
  // char can give for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool HasOneOfTypes(const std::string& path, const std::vector<std::string>& types)
{
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name. Cutting the folders off
  // keeps their dots out of the search: "/a.b/file" has no extension.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos)
    return false;
  const std::string extension = Lower(name.substr(dot + 1));
  return std::any_of(types.begin(), types.end(),
                     [&](const std::string& type) { return Lower(type) == extension; });
}

}  // namespace

NSInteger NSRunAlertPanel(const std::string& title, const std::string& messageFormat,
                          const std::string& defaultButton, const std::string& alternateButton,
                          const std::string& otherButton, const std::vector<std::string>& arguments)
{
  compat::AlertRequest alert;
  alert.title = title;
  alert.message = Format(messageFormat, arguments);
  alert.buttons[0] = defaultButton.empty() ? "OK" : defaultButton;
  alert.buttons[1] = alternateButton;
  alert.buttons[2] = otherButton;
  NSAutoreleasePool pool;
  return compat::Driver().RunAlert(alert);
}

NSSavePanel* NSSavePanel::savePanel() { return compat::Autorelease(new NSSavePanel); }

void NSSavePanel::setDirectoryURL(NSURL* url) { mDirectory = url ? url->path() : ""; }

bool NSSavePanel::RunPanel(compat::EFilePanel kind)
{
  compat::FilePanelRequest request;
  request.kind = kind;
  request.title = mTitle;
  request.directory = mDirectory;
  request.fileName = mFileName;
  request.allowedTypes = mTypes;
  request.canCreateDirectories = mCanCreateDirectories;
  // Cleared first, so that a cancelled second run does not leave the earlier path behind.
  mChosen.clear();
  // Declared outside the block so that the answer outlives the pool.
  std::optional<std::string> path;
  {
    NSAutoreleasePool pool;
    path = compat::Driver().RunFilePanel(request);
  }
  // An empty path counts as a cancel, since an empty mChosen means that nothing was chosen.
  if (!path || path->empty())
    return false;
  mChosen = *path;
  return true;
}

NSModalResponse NSSavePanel::runModal()
{
  if (!RunPanel(compat::EFilePanel::kSave))
    return NSModalResponseCancel;
  // With types png and jpg, "pic" becomes "pic.png" and "pic.gif" becomes "pic.gif.png", while
  // "pic.JPG" stays as it is.
  if (!mTypes.empty() && !mAllowsOtherTypes && !HasOneOfTypes(mChosen, mTypes))
    mChosen += "." + mTypes.front();
  return NSModalResponseOK;
}

NSModalResponse NSSavePanel::runModalForDirectory(const std::string& directory,
                                                  const std::string& file)
{
  // An empty directory keeps the one set earlier, but the file name is replaced even by an empty
  // one.
  if (!directory.empty())
    mDirectory = directory;
  mFileName = file;
  return runModal();
}

NSURL* NSSavePanel::URL() const
{
  return mChosen.empty() ? nullptr : NSURL::fileURLWithPath(mChosen);
}

NSOpenPanel* NSOpenPanel::openPanel()
{
  auto* panel = new NSOpenPanel;
  panel->mCanCreateDirectories = false;  // open panels make no folders unless asked
  return compat::Autorelease(panel);
}

NSModalResponse NSOpenPanel::runModal()
{
  // The folder panel needs files switched off; with both kinds allowed the file panel is shown.
  const bool folders = mChooseDirectories && !mChooseFiles;
  return RunPanel(folders ? compat::EFilePanel::kOpenFolder : compat::EFilePanel::kOpenFile)
             ? NSModalResponseOK
             : NSModalResponseCancel;
}

NSModalResponse NSOpenPanel::runModalForDirectory(const std::string& directory,
                                                  const std::string& file,
                                                  const std::vector<std::string>& types)
{
  if (!directory.empty())
    mDirectory = directory;
  mFileName = file;
  // Replaces any types set earlier, even when the list is empty.
  mTypes = types;
  return runModal();
}

std::vector<std::string> NSOpenPanel::filenames() const
{
  // The driver answers with a single path, so the list has one entry at most.
  return mChosen.empty() ? std::vector<std::string>{} : std::vector<std::string>{mChosen};
}
