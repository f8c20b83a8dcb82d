#pragma once
// Platform fonts on Core Text: a font opened from a resource file, from bytes or among the
// installed fonts, holding its Core Text descriptor and a provider of the font file's bytes.
// It lives only while a font is registered (see PlatformFont).

#include "CoreText.h"
#include "PlatformFont.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

class CoreTextFont final : public PlatformFont
{
public:
  // Takes over one reference to each of descriptor and provider.
  CoreTextFont(CTFontDescriptorRef descriptor, CGDataProviderRef provider, const char* styleName,
               bool isSystemFont);
  ~CoreTextFont() override;

  FontDescriptor NativeDescriptor() const override;            // [main-thread]
  std::unique_ptr<IFontBytes> CopyFontBytes() const override;  // [main-thread]

private:
  CTFontDescriptorRef mDescriptor;  // owned
  CGDataProviderRef mProvider;      // owned
  WDL_StringBuf mStyleName;         // face to find in a collection; empty: face 0
};

// [main-thread] The font file of that name with type "ttf", found in the bundle, the shared
// resource folder or as a plain path; null when it is not found or holds no font.
PlatformFontPtr OpenCoreTextFontFile(const char* fileName, const char* bundleIdentifier,
                                     const char* sharedResourceFolder);
// [main-thread] A font from a copy of the bytes; null when they hold no font.
PlatformFontPtr OpenCoreTextFontData(const void* data, int size);
// [main-thread] The first installed font of the family with the style 1 "Bold", 2 "Italic",
// otherwise "Regular", whose file can be read; null when none.
PlatformFontPtr OpenCoreTextSystemFont(const char* family, int style);

}  // namespace iplug::igraphics
