/*
 * Checks the CoreText and CoreGraphics calls that turn a file or a block of memory into a data
 * provider, a graphics font, a text font and finally a descriptor, and the search for installed
 * fonts by family and style. Small helpers convert between paths, URLs and strings, while the
 * fixture builds descriptors and runs searches for the tests. Ownership is tested throughout: what
 * a Create or Copy call returns must be released in the test, or the live object count at its end
 * will differ from the one at its start.
 */
#include "CoreText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontFiles.h"

using namespace fonttest;

namespace
{

// Borrows the string and copies its characters, so the result stays valid after the caller
// releases the object. A null object, or one with no direct UTF-8 pointer, gives an empty string.
std::string Text(CFTypeRef string)
{
  const char* text =
      string ? CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8)
             : nullptr;
  return text ? text : "";
}

// The caller owns the returned URL and must release it. The last argument marks the path as not a
// directory, even when a test passes a folder.
CFURLRef UrlOf(const std::string& path)
{
  return CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false);
}

std::string PathOf(CFTypeRef url)
{
  // The buffer can stay uninitialised because it is read only after the conversion has succeeded.
  UInt8 path[4096];
  if (!url ||
      !CFURLGetFileSystemRepresentation(static_cast<CFURLRef>(url), true, path, sizeof path))
    return "";
  return reinterpret_cast<const char*>(path);
}

// Every CoreFoundation object a test makes must be gone at its end.
class CoreText : public testing::Test
{
protected:
  void TearDown() override { EXPECT_EQ(CFCompatLiveObjectCount(), mLiveBefore); }

  // The descriptor of a font file, through the same calls the platform fonts make.
  CTFontDescriptorRef DescriptorOfFile(const std::string& path)
  {
    // Each object is released as soon as the next one has been made from it, so each later object
    // has to keep what it still needs. An unreadable file gives a null provider, and the null then
    // passes down the chain to the result.
    CFURLRef url = UrlOf(path);
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    CFRelease(url);
    CGFontRef graphicsFont = CGFontCreateWithDataProvider(provider);
    CGDataProviderRelease(provider);
    CTFontRef font = CTFontCreateWithGraphicsFont(graphicsFont, 0.0, nullptr, nullptr);
    CGFontRelease(graphicsFont);
    // CFRelease does not accept null, unlike the CoreGraphics release calls above, so a missing
    // font has to be tested for here and before its release.
    CTFontDescriptorRef descriptor = font ? CTFontCopyFontDescriptor(font) : nullptr;
    if (font)
      CFRelease(font);
    return descriptor;
  }

  // The files of the installed fonts matching family and style (both mandatory).
  std::vector<std::string> MatchingFiles(const char* family, const char* style)
  {
    // These two strings are owned here. The dictionary retains them through its callbacks, so they
    // still need their own release at the end.
    CFStringRef values[] = {CFStringCreateWithCString(nullptr, family, kCFStringEncodingUTF8),
                            CFStringCreateWithCString(nullptr, style, kCFStringEncodingUTF8)};
    const void* keys[] = {kCTFontFamilyNameAttribute, kCTFontStyleNameAttribute};
    CFDictionaryRef attributes =
        CFDictionaryCreate(nullptr, keys, reinterpret_cast<const void**>(values), 2,
                           &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CTFontDescriptorRef wanted = CTFontDescriptorCreateWithAttributes(attributes);
    CFArrayRef matches = CTFontDescriptorCreateMatchingFontDescriptors(wanted, nullptr);
    std::vector<std::string> files;
    for (CFIndex i = 0; i < CFArrayGetCount(matches); ++i)
    {
      // A Get call only lends the element, which belongs to the array and is not released. The two
      // attributes copied from it are owned and go at the end of each pass.
      auto match = static_cast<CTFontDescriptorRef>(CFArrayGetValueAtIndex(matches, i));
      CFTypeRef matchFamily = CTFontDescriptorCopyAttribute(match, kCTFontFamilyNameAttribute);
      CFTypeRef url = CTFontDescriptorCopyAttribute(match, kCTFontURLAttribute);
      EXPECT_FALSE(Text(matchFamily).empty());
      files.push_back(PathOf(url));
      CFRelease(matchFamily);
      CFRelease(url);
    }
    if (matches)
      CFRelease(matches);
    for (CFTypeRef object :
         {CFTypeRef(wanted), CFTypeRef(attributes), CFTypeRef(values[0]), CFTypeRef(values[1])})
      CFRelease(object);
    return files;
  }

  const CFIndex mLiveBefore = CFCompatLiveObjectCount();
};

TEST_F(CoreText, FileProviderChecksTheFileAndReadsItWhole)
{
  const std::string roboto = ResourceFont("Roboto-Regular.ttf").string();
  // A path that does not exist and a path that is a directory must both be refused when the
  // provider is created, before anything is read.
  for (const std::string& unreadable : {std::string("/no/such/font.ttf"), std::string("/tmp")})
  {
    CFURLRef url = UrlOf(unreadable);
    EXPECT_EQ(CGDataProviderCreateWithURL(url), nullptr) << unreadable;
    CFRelease(url);
  }

  CFURLRef url = UrlOf(roboto);
  CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
  CFRelease(url);
  ASSERT_NE(provider, nullptr);
  CFDataRef data = CGDataProviderCopyData(provider);
  const Bytes expected = ReadBytes(roboto);
  // The length must be asserted first, because the comparison below reads as many bytes from the
  // data as the expected file holds.
  ASSERT_EQ(CFDataGetLength(data), CFIndex(expected.size()));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), CFDataGetBytePtr(data)));
  CFRelease(data);
  CGDataProviderRelease(provider);
  CGDataProviderRelease(nullptr);  // allowed, as on the platform
}

TEST_F(CoreText, ByteProviderReleasesItsBytesOnceWithTheLastReference)
{
  // The release callback is a plain C function pointer, so the lambda cannot capture locals and
  // reports through statics. They are reset below because statics keep their values if the test is
  // repeated in one process.
  static int releases = 0;
  static const void* released = nullptr;
  releases = 0;
  const uint8_t bytes[3] = {1, 2, 3};
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, sizeof bytes,
                                                            [](void*, const void* data, size_t)
                                                            {
                                                              ++releases;
                                                              released = data;
                                                            });
  // Creation gives one reference and this adds a second. The first release leaves one, with the
  // callback count still 0; the second leaves none and the count becomes 1.
  CGDataProviderRetain(provider);
  CFDataRef copy = CGDataProviderCopyData(provider);
  CGDataProviderRelease(provider);
  EXPECT_EQ(releases, 0);
  CGDataProviderRelease(provider);
  EXPECT_EQ(releases, 1);
  // Compares addresses, not contents: the callback must receive the very pointer given at
  // creation, as a real owner would need to free it.
  EXPECT_EQ(released, bytes);
  ASSERT_EQ(CFDataGetLength(copy), 3);  // the copy outlives the provider
  EXPECT_EQ(CFDataGetBytePtr(copy)[2], 3);
  CFRelease(copy);
}

TEST_F(CoreText, GraphicsFontNeedsBytesFreeTypeCanOpen)
{
  const uint8_t junk[64] = {0, 1, 0, 0, 0, 9};
  // No release callback is needed, since the bytes live on the stack until the test ends.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, junk, sizeof junk, nullptr);
  EXPECT_EQ(CGFontCreateWithDataProvider(provider), nullptr);
  CGDataProviderRelease(provider);
  // Null in gives null out at both steps, which lets the fixture's descriptor helper chain these
  // calls without checking each one.
  EXPECT_EQ(CGFontCreateWithDataProvider(nullptr), nullptr);
  EXPECT_EQ(CTFontCreateWithGraphicsFont(nullptr, 12.0, nullptr, nullptr), nullptr);
}

TEST_F(CoreText, DescriptorOfAFileFontNamesFamilyStyleAndFile)
{
  const std::string path = ResourceFont("Orbitron-Bold.ttf").string();
  CTFontDescriptorRef descriptor = DescriptorOfFile(path);
  ASSERT_NE(descriptor, nullptr);
  CFTypeRef family = CTFontDescriptorCopyAttribute(descriptor, kCTFontFamilyNameAttribute);
  CFTypeRef style = CTFontDescriptorCopyAttribute(descriptor, kCTFontStyleNameAttribute);
  CFTypeRef url = CTFontDescriptorCopyAttribute(descriptor, kCTFontURLAttribute);
  EXPECT_EQ(Text(family), "Orbitron");
  EXPECT_EQ(Text(style), "Bold");
  EXPECT_EQ(PathOf(url), path);
  // An attribute the descriptor does not carry comes back as null, so there is nothing to release
  // for it below.
  EXPECT_EQ(CTFontDescriptorCopyAttribute(descriptor, CFSTR("NSFontSizeAttribute")), nullptr);
  for (CFTypeRef object : {family, style, url, CFTypeRef(descriptor)})
    CFRelease(object);
}

TEST_F(CoreText, MatchingListsInstalledFacesOfFamilyAndStyleInFileOrder)
{
  const std::vector<std::string> bold = MatchingFiles("DejaVu Sans", "Bold");
  ASSERT_FALSE(bold.empty());
  // Sorted order makes the first match predictable when several files carry the same family and
  // style.
  EXPECT_TRUE(std::is_sorted(bold.begin(), bold.end()));
  // Looks for the file anywhere in the list, since other installed files may match the same names.
  EXPECT_NE(std::find(bold.begin(), bold.end(), DejaVuFont("DejaVuSans-Bold.ttf").string()),
            bold.end());
  // fontconfig calls the regular DejaVu face "Book": no fuzzy matching finds "Regular".
  EXPECT_TRUE(MatchingFiles("DejaVu Sans", "Regular").empty());
  EXPECT_TRUE(MatchingFiles("No Such Family", "Bold").empty());
}

}  // namespace
