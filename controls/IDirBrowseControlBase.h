#pragma once
// The base of controls that offer a menu of the files with one ending found under one or more
// folders: a submenu per folder (and per search path when there are several), items in
// case-insensitive order, each item's tag indexing its full path. It draws nothing; subclasses
// draw and open the menu. Everything runs on the main thread.

#include <string>
#include <vector>

#include "IControl.h"
#include "IPopupMenu.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

// [main-thread] Abstract: subclasses draw and open mFileMenu.
class IDirBrowseControlBase : public IControl
{
public:
  // fileEnding without its dot, e.g. "fxp".
  IDirBrowseControlBase(const IRECT& bounds, const char* fileEnding, bool keepExtensions = false,
                        bool keepEmptyFolders = false);
  ~IDirBrowseControlBase() override;

  void AddSearchPath(const char* path, const char* label);
  // Scans the search paths again into mFileMenu, mFilePaths and mFileItems. Links back into a
  // folder being scanned are not followed, nor are paths too long for the reader.
  void BuildMenu();
  int ItemCount() const { return mFileItems.GetSize(); }

  bool mKeepEmptyFolders;
  bool mKeepExtensions;
  int32_t mChosenItem = -1;
  IPopupMenu mFileMenu;
  WDL_PointerList<WDL_StringBuf> mSearchPaths;       // owned
  WDL_PointerList<WDL_StringBuf> mSearchPathTitles;  // owned
  WDL_PointerList<WDL_StringBuf> mFilePaths;         // owned; item tag = index
  WDL_PointerList<IPopupMenuEntry> mFileItems;       // borrowed from mFileMenu, in menu order
  WDL_StringBuf mFileEnding;

private:
  // realFolders: the resolved folders being scanned, outermost first.
  void ScanFolder(const char* path, IPopupMenu& menu, std::vector<std::string>& realFolders);
  // The item text for a file name, or false when the name does not end in mFileEnding.
  bool ItemText(const char* name, WDL_StringBuf& text) const;
  void CollectItems(const IPopupMenu& menu);
};

}  // namespace iplug::igraphics
