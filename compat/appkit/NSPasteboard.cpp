/*
 * One class serves two kinds of pasteboard. The general one passes text to and from the driver's
 * clipboard, while a memory one keeps its values in mContents; mGeneral chooses the route. The two
 * text type names mean the same content on both.
 */
#include "NSPasteboard.h"

#include "CocoaDriver.h"

const std::string NSPasteboardTypeString = "public.utf8-plain-text";
const std::string NSStringPboardType = "NSStringPboardType";
const std::string NSFilenamesPboardType = "NSFilenamesPboardType";

namespace
{
bool IsTextType(const std::string& type)
{
  return type == NSPasteboardTypeString || type == NSStringPboardType;
}
}  // namespace

NSPasteboard* NSPasteboard::generalPasteboard()
{
  // Built once, on the first call, and shared by later callers.
  static NSPasteboard* const general = []
  {
    auto* board = new NSPasteboard;
    board->mGeneral = true;
    board->MakeImmortal();
    return board;
  }();
  return general;
}

NSPasteboard* NSPasteboard::compatMemoryPasteboard()
{
  return compat::Autorelease(new NSPasteboard);
}

NSInteger NSPasteboard::clearContents()
{
  mContents.clear();
  return ++mChangeCount;
}

bool NSPasteboard::setString(const std::string& text, const std::string& type)
{
  if (!IsTextType(type))
    return false;
  if (mGeneral)
    return compat::Driver().WriteClipboardText(text);
  // Stored under one key whichever text name was used, so text set under either name reads back
  // under both. The value is a list of one because the map also holds lists of file names.
  mContents[NSPasteboardTypeString] = {text};
  return true;
}

std::optional<std::string> NSPasteboard::stringForType(const std::string& type)
{
  if (!IsTextType(type))
    return std::nullopt;
  if (mGeneral)
    return compat::Driver().ReadClipboardText();
  const auto it = mContents.find(NSPasteboardTypeString);
  // front() needs a non-empty list. That holds because setString stores exactly one element and
  // setPropertyList cannot write under the text key.
  return it == mContents.end() ? std::nullopt : std::optional<std::string>(it->second.front());
}

bool NSPasteboard::setPropertyList(const std::vector<std::string>& list, const std::string& type)
{
  if (mGeneral || type != NSFilenamesPboardType)
    return false;  // the system clipboard carries text only here
  mContents[type] = list;
  return true;
}

std::optional<std::vector<std::string>> NSPasteboard::propertyListForType(const std::string& type)
{
  const auto it = mContents.find(type);
  if (mGeneral || it == mContents.end())
    return std::nullopt;
  return it->second;
}

std::vector<std::string> NSPasteboard::types()
{
  // Clipboard text that is present but empty still counts, since only the optional is tested.
  if (mGeneral)
    return compat::Driver().ReadClipboardText()
               ? std::vector<std::string>{NSPasteboardTypeString, NSStringPboardType}
               : std::vector<std::string>{};
  std::vector<std::string> found;
  for (const auto& [type, value] : mContents)
  {
    // Text is held under one key but listed under both names, as stringForType accepts either.
    found.push_back(type);
    if (type == NSPasteboardTypeString)
      found.push_back(NSStringPboardType);
  }
  return found;
}
