/*
 * Turns a font file, a block of bytes or an installed family into a CoreTextFont. The file and
 * byte openers each build a data provider and hand it to FontOfProvider, which derives the
 * descriptor from it. The system opener works the other way round: it matches descriptors first,
 * then builds the provider from the match's file URL. The finished object owns one reference to
 * both, and CopyFontBytes later reads the provider back to load a face.
 */
#include "CoreTextFont.h"

#include <cstring>
#include <new>

#include "IPlugPaths.h"

namespace iplug::igraphics
{
namespace
{

// Releases a CoreFoundation reference at the end of a scope; NULL is allowed.
struct Owned
{
  // One owned reference, released once; a copy of this struct would release it a second time.
  CFTypeRef ref;
  ~Owned()
  {
    if (ref)
      CFRelease(ref);
  }
};

// A provider's font as a descriptor: graphics font, Core Text font of size 0, its descriptor.
CTFontDescriptorRef DescriptorOfProvider(CGDataProviderRef provider)
{
  CGFontRef graphicsFont = CGFontCreateWithDataProvider(provider);
  if (!graphicsFont)
    return nullptr;
  Owned keepGraphicsFont{graphicsFont};
  CTFontRef font = CTFontCreateWithGraphicsFont(graphicsFont, 0.0, nullptr, nullptr);
  if (!font)
    return nullptr;
  Owned keepFont{font};
  return CTFontCopyFontDescriptor(font);
}

// Consumes the caller's reference to provider: the new font takes it over, or it is released here
// when no descriptor can be made.
PlatformFontPtr FontOfProvider(CGDataProviderRef provider)
{
  if (!provider)
    return nullptr;
  CTFontDescriptorRef descriptor = DescriptorOfProvider(provider);
  if (!descriptor)
  {
    CGDataProviderRelease(provider);
    return nullptr;
  }
  // The empty style name makes CopyFontBytes read face 0.
  return std::make_unique<CoreTextFont>(descriptor, provider, "", false);
}

// Release callback of the provider made in OpenCoreTextFontData; the cast restores the type the
// array was allocated with.
void DeleteBytes(void*, const void* data, size_t) { delete[] static_cast<const uint8_t*>(data); }

const char* StyleName(int style)
{
  switch (style)
  {
    case 1:
      return "Bold";
    case 2:
      return "Italic";
    default:
      return "Regular";
  }
}

}  // namespace

CoreTextFont::CoreTextFont(CTFontDescriptorRef descriptor, CGDataProviderRef provider,
                           const char* styleName, bool isSystemFont)
    : PlatformFont(isSystemFont), mDescriptor(descriptor), mProvider(provider),
      mStyleName(styleName)
{
}

CoreTextFont::~CoreTextFont()
{
  CGDataProviderRelease(mProvider);
  if (mDescriptor)
    CFRelease(mDescriptor);
}

// Lends the reference without retaining it, so a caller that outlives this font must retain it, as
// FontDescriptorRecord does.
FontDescriptor CoreTextFont::NativeDescriptor() const { return mDescriptor; }

std::unique_ptr<IFontBytes> CoreTextFont::CopyFontBytes() const
{
  CFDataRef data = CGDataProviderCopyData(mProvider);
  if (!data)
    return nullptr;
  Owned keepData{data};
  const CFIndex size = CFDataGetLength(data);
  // The size is passed on as an int, so larger data is refused rather than cut short by the casts
  // below.
  if (size > INT32_MAX)
    return nullptr;
  const UInt8* bytes = CFDataGetBytePtr(data);
  // A system font's file may be a collection of several faces, so its style name picks the one
  // that was matched.
  const int faceIndex =
      mStyleName.GetLength() ? FaceIndexForStyle(bytes, int(size), mStyleName.Get()) : 0;
  auto font = std::make_unique<IFontBytes>();
  font->Read(bytes, int(size), faceIndex);
  return font;
}

PlatformFontPtr OpenCoreTextFontFile(const char* fileName, const char* bundleIdentifier,
                                     const char* sharedResourceFolder)
{
  WDL_StringBuf path;
  if (!FindResourcePath(fileName, "ttf", path, bundleIdentifier, nullptr, sharedResourceFolder))
    return nullptr;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.Get()), path.GetLength(), false);
  if (!url)
    return nullptr;
  Owned keepURL{url};
  return FontOfProvider(CGDataProviderCreateWithURL(url));
}

PlatformFontPtr OpenCoreTextFontData(const void* data, int size)
{
  if (!data || size <= 0)
    return nullptr;
  auto* copy = new (std::nothrow) uint8_t[size_t(size)];
  if (!copy)
    return nullptr;
  std::memcpy(copy, data, size_t(size));
  CGDataProviderRef provider =
      CGDataProviderCreateWithData(nullptr, copy, size_t(size), DeleteBytes);
  // Without a provider DeleteBytes will not run, so the copy is freed here; FontOfProvider then
  // turns the null into a null result.
  if (!provider)
    delete[] copy;
  return FontOfProvider(provider);
}

PlatformFontPtr OpenCoreTextSystemFont(const char* family, int style)
{
  if (!family)
    return nullptr;
  const char* styleName = StyleName(style);
  CFStringRef familyName = CFStringCreateWithCString(nullptr, family, kCFStringEncodingUTF8);
  CFStringRef faceName = CFStringCreateWithCString(nullptr, styleName, kCFStringEncodingUTF8);
  // Both are guarded before the null test, so if one string fails the other is still released.
  Owned keepFamily{familyName}, keepFace{faceName};
  if (!familyName || !faceName)
    return nullptr;
  const void* keys[] = {kCTFontFamilyNameAttribute, kCTFontStyleNameAttribute};
  const void* values[] = {familyName, faceName};
  CFDictionaryRef attributes = CFDictionaryCreate(
      nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  Owned keepAttributes{attributes};
  CTFontDescriptorRef wanted = CTFontDescriptorCreateWithAttributes(attributes);
  Owned keepWanted{wanted};
  // Makes family and style both mandatory; otherwise the matching could settle for a font that
  // differs in one of them.
  CFSetRef mandatory = CFSetCreate(nullptr, keys, 2, &kCFTypeSetCallBacks);
  Owned keepMandatory{mandatory};
  CFArrayRef matches = CTFontDescriptorCreateMatchingFontDescriptors(wanted, mandatory);
  Owned keepMatches{matches};

  for (CFIndex i = 0; i < CFArrayGetCount(matches); ++i)
  {
    auto match = static_cast<CTFontDescriptorRef>(CFArrayGetValueAtIndex(matches, i));
    auto url = static_cast<CFURLRef>(CTFontDescriptorCopyAttribute(match, kCTFontURLAttribute));
    // A descriptor without a file URL offers no bytes to read, so the next match is tried.
    if (!url)
      continue;
    Owned keepURL{url};
    if (CGDataProviderRef provider = CGDataProviderCreateWithURL(url))
    {
      // The array merely lends match, while CoreTextFont releases its descriptor when destroyed;
      // this retain supplies that reference before keepMatches lets the array go.
      CFRetain(match);
      return std::make_unique<CoreTextFont>(match, provider, styleName, true);
    }
  }
  return nullptr;
}

}  // namespace iplug::igraphics
