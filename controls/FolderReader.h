#pragma once
// Reads the entries of one folder and says which of them are folders, telling links back into
// the scanned folder (or one of its ancestors) from other folders. [main-thread]

#include <dirent.h>

#include "WDLStringBuf.h"

namespace iplug::igraphics
{

// [main-thread] One folder open at a time; closed with the reader.
class FolderReader
{
public:
  // What EntryIsFolder finds.
  enum EEntryKind : int
  {
    kNotFolder = 0,
    kFolder = 1,
    kLinkedFolder = 2,    // a link to a folder elsewhere
    kLinkToAncestor = 4,  // a link to the scanned folder itself or to one of its ancestors
  };

  // Longest "folder/name" path the reader forms; longer ones are refused.
  static constexpr int kMaxPath = 2048;

  FolderReader() = default;
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;
  ~FolderReader() { Close(); }

  // 0 when the folder opened and has an entry (now current), 1 when it cannot be opened or is
  // empty, -1 for a null or empty path.
  int Open(const char* path);
  bool Advance();  // false once there is no further entry
  const char* EntryName() const;
  EEntryKind EntryIsFolder() const;
  // "folder/name"; false (out emptied) when that is longer than kMaxPath.
  bool EntryFullPath(WDL_StringBuf& out) const;

private:
  void Close();

  DIR* mDir = nullptr;
  dirent* mEntry = nullptr;
  WDL_StringBuf mFolder;      // as opened
  WDL_StringBuf mRealFolder;  // resolved, for the ancestor test
};

}  // namespace iplug::igraphics
