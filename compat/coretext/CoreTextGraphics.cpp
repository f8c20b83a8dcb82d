/*
 * Loads font bytes and opens them as FreeType faces behind reference-counted objects. A provider
 * holds either a path, read again for each copy, or a borrowed block of memory; creating a
 * graphics font copies those bytes and opens a face over the copy. The font retains its provider
 * as well, so the path stays available to the descriptor code. All faces share one library, and
 * one mutex must be held while a face is made or freed.
 */
#include <cstdio>
#include <new>
#include <sys/stat.h>

#include "CFData.h"
#include "CoreTextObjects.h"

namespace compat
{

FT_Library FreeTypeLibrary()
{
  // Initialization is tried once; a failure is kept as null, and every later font creation then
  // returns NULL.
  static FT_Library library = []
  {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

std::mutex& FreeTypeMutex()
{
  static std::mutex* mutex = new std::mutex;  // never freed, as the library
  return *mutex;
}

CFTypeID DataProviderTypeID()
{
  static const CFTypeID id = NewTypeID();
  return id;
}

CFTypeID GraphicsFontTypeID()
{
  static const CFTypeID id = NewTypeID();
  return id;
}

}  // namespace compat

namespace
{
// The CoreGraphics retain and release calls take NULL, unlike CFRetain and CFRelease.
template <class Ref>
Ref RetainIfAny(Ref ref)
{
  if (ref)
    CFRetain(ref);
  return ref;
}

void ReleaseIfAny(CFTypeRef ref)
{
  if (ref)
    CFRelease(ref);
}

CGDataProviderImpl* ProviderOf(CGDataProviderRef provider)
{
  return compat::As<CGDataProviderImpl>(provider, compat::DataProviderTypeID());
}

// The whole file, or NULL when it cannot be read.
CFDataRef ReadFile(const std::string& path)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return nullptr;
  CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
  UInt8 block[65536];
  size_t got;
  // A read of 0 bytes means end of file or an error, which ferror tells apart before the file is
  // closed. A partly read file is discarded, while an empty one gives empty data rather than NULL.
  while (data && (got = std::fread(block, 1, sizeof block, file)) > 0)
    CFDataAppendBytes(data, block, CFIndex(got));
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed && data)
  {
    CFRelease(data);
    return nullptr;
  }
  return data;
}
}  // namespace

CGDataProviderImpl::~CGDataProviderImpl()
{
  // File providers have no callback, since their mRelease stays null.
  if (mRelease)
    mRelease(mInfo, mData, mSize);
}

CGFontImpl::~CGFontImpl()
{
  if (mFace)
  {
    // The face reads mBytes in place, so it must be closed before the bytes are released.
    std::lock_guard<std::mutex> lock(compat::FreeTypeMutex());
    FT_Done_Face(mFace);
  }
  if (mBytes)
    CFRelease(mBytes);
  CGDataProviderRelease(mProvider);
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url)
{
  char path[4096];
  if (!url ||
      !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
    return nullptr;
  struct stat info;
  FILE* file = std::fopen(path, "rb");
  // Opening alone is not enough, because a directory can be opened for reading on some systems;
  // only regular files pass.
  const bool readable = file && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
  if (file)
    std::fclose(file);
  if (!readable)
    return nullptr;
  auto* provider = new (std::nothrow) CGDataProviderImpl;
  if (provider)
    provider->mPath = path;
  return provider;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release)
{
  // A null block is accepted when its size is 0.
  if (!data && size > 0)
    return nullptr;
  auto* provider = new (std::nothrow) CGDataProviderImpl;
  if (!provider)
    return nullptr;
  provider->mInfo = info;
  provider->mData = data;
  provider->mSize = size;
  provider->mRelease = release;
  return provider;
}

CFDataRef CGDataProviderCopyData(CGDataProviderRef provider)
{
  const CGDataProviderImpl* p = ProviderOf(provider);
  if (!p)
    return nullptr;
  if (!p->mPath.empty())
    return ReadFile(p->mPath);
  return CFDataCreate(nullptr, static_cast<const UInt8*>(p->mData), CFIndex(p->mSize));
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) { return RetainIfAny(provider); }

void CGDataProviderRelease(CGDataProviderRef provider) { ReleaseIfAny(provider); }

CGFontRef CGFontCreateWithDataProvider(CGDataProviderRef provider)
{
  if (!ProviderOf(provider))
    return nullptr;
  CFDataRef bytes = CGDataProviderCopyData(provider);
  if (!bytes)
    return nullptr;
  FT_Face face = nullptr;
  {
    // This scope must end before the failure path below, which locks the same non-recursive mutex
    // again.
    std::lock_guard<std::mutex> lock(compat::FreeTypeMutex());
    FT_Library library = compat::FreeTypeLibrary();
    if (!library || FT_New_Memory_Face(library, CFDataGetBytePtr(bytes),
                                       FT_Long(CFDataGetLength(bytes)), 0, &face) != 0)
      face = nullptr;
  }
  auto* font = face ? new (std::nothrow) CGFontImpl : nullptr;
  if (!font)
  {
    // Reached when the face could not be opened or the object not allocated; nothing owns the face
    // or bytes yet, so both are freed here.
    if (face)
    {
      std::lock_guard<std::mutex> lock(compat::FreeTypeMutex());
      FT_Done_Face(face);
    }
    CFRelease(bytes);
    return nullptr;
  }
  // The provider gains a reference, while the bytes and face are handed over and freed by the
  // font's destructor.
  font->mProvider = CGDataProviderRetain(provider);
  font->mBytes = bytes;
  font->mFace = face;
  return font;
}

CGFontRef CGFontRetain(CGFontRef font) { return RetainIfAny(font); }

void CGFontRelease(CGFontRef font) { ReleaseIfAny(font); }
