#pragma once
// The objects behind the CoreGraphics font and CoreText references, shared by their two sources.
// Not a platform interface.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>

#include "CFObject.h"
#include "CoreText.h"

namespace compat
{
// One FreeType library for every graphics font, never freed (faces may outlive static
// destruction); its mutex guards making and freeing faces.
FT_Library FreeTypeLibrary();
std::mutex& FreeTypeMutex();

CFTypeID DataProviderTypeID();
CFTypeID GraphicsFontTypeID();
}  // namespace compat

struct CGDataProviderImpl : compat::CFObject
{
  CGDataProviderImpl() : CFObject(compat::DataProviderTypeID()) {}
  ~CGDataProviderImpl() override;

  std::string mPath;  // a file provider's path; empty for bytes
  const void* mData = nullptr;
  size_t mSize = 0;
  void* mInfo = nullptr;
  CGDataProviderReleaseDataCallback mRelease = nullptr;
};

struct CGFontImpl : compat::CFObject
{
  CGFontImpl() : CFObject(compat::GraphicsFontTypeID()) {}
  ~CGFontImpl() override;

  CGDataProviderRef mProvider = nullptr;  // retained
  CFDataRef mBytes = nullptr;             // owned; the face reads them in place
  FT_Face mFace = nullptr;                // owned, face 0
};
