/*
 * Builds a menu tree from folders on disk. BuildMenu empties the previous result, ScanFolder
 * recurses through the folders adding menu items and their full paths in step, and CollectItems
 * then lists the items of the finished tree. An item's tag is its link to mFilePaths, so neither
 * may be changed without the other. The chain of resolved folders passed down the recursion is
 * what stops links from making it endless.
 */
#include "IDirBrowseControlBase.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "FolderReader.h"

namespace iplug::igraphics
{

IDirBrowseControlBase::IDirBrowseControlBase(const IRECT& bounds, const char* fileEnding,
                                             bool keepExtensions, bool keepEmptyFolders)
    : IControl(bounds, -1, nullptr), mKeepEmptyFolders(keepEmptyFolders),
      mKeepExtensions(keepExtensions), mFileEnding(fileEnding ? fileEnding : "")
{
}

IDirBrowseControlBase::~IDirBrowseControlBase()
{
  mSearchPaths.DeleteAllItems(true);
  mSearchPathTitles.DeleteAllItems(true);
  mFilePaths.DeleteAllItems(true);
  // The entries belong to mFileMenu, so the list is emptied without deleting them.
  mFileItems.DeleteAllItems(false);
}

void IDirBrowseControlBase::AddSearchPath(const char* path, const char* label)
{
  // Path and title are added together because BuildMenu pairs them by index.
  mSearchPaths.Add(new WDL_StringBuf(path ? path : ""));
  mSearchPathTitles.Add(new WDL_StringBuf(label ? label : ""));
}

void IDirBrowseControlBase::BuildMenu()
{
  mFilePaths.DeleteAllItems(true);
  // These pointers are dropped before the menu that owns the entries is cleared, so none is left
  // dangling.
  mFileItems.DeleteAllItems(false);
  mChosenItem = -1;
  mFileMenu.Clear();
  std::vector<std::string> realFolders;
  const int n = mSearchPaths.GetSize();
  // A single search path fills the top level directly and its label is not used. Several paths
  // each get a submenu, in the order they were added.
  if (n == 1)
  {
    ScanFolder(mSearchPaths.Get(0)->Get(), mFileMenu, realFolders);
  }
  else
  {
    for (int i = 0; i < n; ++i)
    {
      auto* submenu = new IPopupMenu();
      mFileMenu.InsertSubmenuEntry(mSearchPathTitles.Get(i)->Get(), i, submenu);
      ScanFolder(mSearchPaths.Get(i)->Get(), *submenu, realFolders);
    }
  }
  CollectItems(mFileMenu);
}

bool IDirBrowseControlBase::ItemText(const char* name, WDL_StringBuf& text) const
{
  const char* ending = mFileEnding.Get();
  const char* found = *ending ? std::strstr(name, ending) : nullptr;
  // The first occurrence must start after the first character and end the name.
  if (!found || found == name || found[std::strlen(ending)] != '\0')
    return false;
  const int at = static_cast<int>(found - name);
  // For "lead.fxp" with ending "fxp", the match is at 5 and the first 4 characters, "lead",
  // remain. A match at 1 keeps the whole name, since cutting would leave no text.
  if (mKeepExtensions || at == 1)
    text.Set(name);
  else
    text.Set(name, at - 1);  // without the ending and the character before it
  return true;
}

void IDirBrowseControlBase::ScanFolder(const char* path, IPopupMenu& menu,
                                       std::vector<std::string>& realFolders)
{
  FolderReader reader;
  if (reader.Open(path) != 0)
    return;
  char resolved[PATH_MAX];
  // A folder that cannot be resolved is recorded as given. The push comes after the failed-open
  // return, so it is matched by the pop at the end.
  realFolders.push_back(realpath(path, resolved) ? resolved : path);
  do
  {
    const char* name = reader.EntryName();
    WDL_StringBuf fullPath;
    // Hidden entries are skipped, and so are paths the reader cannot form whole: a cut path
    // would name another file or folder.
    if (name[0] == '.' || !reader.EntryFullPath(fullPath))
      continue;
    const FolderReader::EEntryKind kind = reader.EntryIsFolder();
    // A continue in this loop still evaluates the condition at its foot, so the reader moves on to
    // the next entry.
    if (kind == FolderReader::kLinkToAncestor)
      continue;
    if (kind != FolderReader::kNotFolder)
    {
      // A link to a folder that is already being scanned further up would never end either.
      if (realpath(fullPath.Get(), resolved) &&
          std::find(realFolders.begin(), realFolders.end(), resolved) != realFolders.end())
        continue;
      auto* submenu = new IPopupMenu();
      menu.InsertSubmenuEntry(name, IPopupMenu::kAlphabetical, submenu);
      ScanFolder(fullPath.Get(), *submenu, realFolders);
      continue;
    }
    WDL_StringBuf text;
    if (!ItemText(name, text))
      continue;
    // The tag is the index the path is about to get: with 3 paths stored, the item gets tag 3. The
    // path is added only if the item was, which keeps the two aligned.
    if (menu.AddItem(text.Get(), IPopupMenu::kAlphabetical, 0, mFilePaths.GetSize()))
      mFilePaths.Add(new WDL_StringBuf(fullPath.Get()));
  } while (reader.Advance());
  // Only folders on the current branch stay listed, so a folder reached by two separate links
  // appears under both.
  realFolders.pop_back();
  // Subfolders have been pruned by their own scans by now, so a folder that held only empty
  // folders is itself empty and goes too.
  if (!mKeepEmptyFolders)
    menu.PruneEmptySubmenus();
}

// Walks depth first, after sorting and pruning are done. Positions in mFileItems follow the menu
// and can differ from tags, which follow the scan: files read as b, a get tags 0, 1 but are listed
// a, b.
void IDirBrowseControlBase::CollectItems(const IPopupMenu& menu)
{
  for (int i = 0; i < menu.NEntries(); ++i)
  {
    IPopupMenuEntry* entry = menu.GetEntry(i);
    if (entry->GetSubmenu())
      CollectItems(*entry->GetSubmenu());
    else
      mFileItems.Add(entry);
  }
}

}  // namespace iplug::igraphics
