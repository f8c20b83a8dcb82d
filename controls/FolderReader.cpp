#include "FolderReader.h"

#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace iplug::igraphics
{

namespace
{
// Whether ancestor names path itself or a folder above it (case-insensitive, whole names).
bool IsPathOrAncestor(const char* ancestor, const char* path)
{
  const size_t n = std::strlen(ancestor);
  if (n == 1 && ancestor[0] == '/')
    return path[0] == '/';
  return strncasecmp(ancestor, path, n) == 0 && (path[n] == '\0' || path[n] == '/');
}
}  // namespace

void FolderReader::Close()
{
  if (mDir)
    closedir(mDir);
  mDir = nullptr;
  mEntry = nullptr;
}

int FolderReader::Open(const char* path)
{
  Close();
  if (!path || !*path)
    return -1;
  mDir = opendir(path);
  if (!mDir)
    return 1;
  mFolder.Set(path);
  char resolved[PATH_MAX];
  mRealFolder.Set(realpath(path, resolved) ? resolved : path);
  return Advance() ? 0 : 1;
}

bool FolderReader::Advance()
{
  mEntry = mDir ? readdir(mDir) : nullptr;
  return mEntry != nullptr;
}

const char* FolderReader::EntryName() const { return mEntry ? mEntry->d_name : ""; }

bool FolderReader::EntryFullPath(WDL_StringBuf& out) const
{
  char path[kMaxPath];
  const int n = std::snprintf(path, sizeof path, "%s/%s", mFolder.Get(), EntryName());
  if (n < 0 || n >= kMaxPath)
  {
    out.Set("");
    return false;
  }
  out.Set(path);
  return true;
}

FolderReader::EEntryKind FolderReader::EntryIsFolder() const
{
  WDL_StringBuf path;
  if (!mEntry || !EntryFullPath(path))
    return kNotFolder;
  // By the entry's type, not by whether it opens: a folder this user cannot read is still a
  // folder (an empty submenu), never a file item pointing at a folder.
  unsigned char type = mEntry->d_type;
  struct stat info;
  if (type == DT_UNKNOWN)
  {
    if (lstat(path.Get(), &info) != 0)
      return kNotFolder;
    type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
  }
  if (type == DT_DIR)
    return kFolder;
  if (type != DT_LNK)
    return kNotFolder;
  char resolved[PATH_MAX];
  if (!realpath(path.Get(), resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
    return kNotFolder;
  return IsPathOrAncestor(resolved, mRealFolder.Get()) ? kLinkToAncestor : kLinkedFolder;
}

}  // namespace iplug::igraphics
