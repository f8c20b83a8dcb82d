/*
 * Stores a file-system path as a CoreFoundation URL object. Creation copies the caller's bytes and
 * the getter copies them back out, so no buffer is shared with callers.
 */
#include "CFURL.h"

#include <cstring>
#include <new>
#include <string>

#include "CFObject.h"

using compat::CFObject;

struct CFURLImpl : CFObject
{
  CFURLImpl(std::string path, bool isDirectory)
      : CFObject(compat::kTypeIDURL), mPath(std::move(path)), mIsDirectory(isDirectory)
  {
    // Drops trailing slashes so that "/a/b//" and "/a/b" store the same path; the size test keeps
    // the root "/".
    while (mPath.size() > 1 && mPath.back() == '/')
      mPath.pop_back();
  }
  bool Equals(const CFObject& other) const override
  {
    const auto& that = static_cast<const CFURLImpl&>(other);
    return mPath == that.mPath && mIsDirectory == that.mIsDirectory;
  }
  // Leaves out mIsDirectory; equal URLs still hash alike, since equality includes the path.
  CFHashCode Hash() const override { return std::hash<std::string>{}(mPath); }
  std::string Describe() const override
  {
    return "file://" + mPath + (mIsDirectory && mPath != "/" ? "/" : "");
  }

  std::string mPath;
  bool mIsDirectory;
};

namespace
{
const CFURLImpl* URLOf(CFURLRef url)
{
  return compat::As<const CFURLImpl>(url, compat::kTypeIDURL);
}
}  // namespace

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* path, CFIndex length,
                                                 Boolean isDirectory)
{
  if (!path || length <= 0)
    return nullptr;
  return new (std::nothrow) CFURLImpl(
      std::string(reinterpret_cast<const char*>(path), static_cast<size_t>(length)), isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex bufferSize)
{
  const CFURLImpl* u = URLOf(url);
  // Needs a byte for the zero: "/tmp" fails with a bufferSize of 4 and fits in 5.
  if (!u || !buffer || static_cast<CFIndex>(u->mPath.size()) >= bufferSize)
    return false;
  std::memcpy(buffer, u->mPath.c_str(), u->mPath.size() + 1);
  return true;
}
