/*
 * Checks string creation from encoded bytes, copying out to C buffers, formatting, and comparison.
 * Text goes in under one encoding and is read back as UTF-8 or another one, so a failure can come
 * from invalid input, a short buffer or a character the target encoding lacks. Non-ASCII bytes are
 * written as escapes so that the expected bytes are explicit.
 */
#include <gtest/gtest.h>

#include <string>

#include "CoreFoundation.h"

namespace
{

struct CreateCase
{
  const char* bytes;
  CFStringEncoding encoding;
  const char* utf8;  // nullptr: creation must fail
  // Counted in UTF-16 units, not bytes: the four-byte sequence below gives 2, and the five bytes
  // of the accented word give 4. Not read when utf8 is null.
  CFIndex utf16Length;
};

TEST(CFString, CreatesFromBytesOnlyWhenValidInTheEncoding)
{
  const CreateCase cases[] = {
      {"Quillotron", kCFStringEncodingUTF8, "Quillotron", 10},
      {"", kCFStringEncodingUTF8, "", 0},
      {"caf\xC3\xA9", kCFStringEncodingUTF8, "caf\xC3\xA9", 4},
      {"\xF0\x9F\x8E\xB9", kCFStringEncodingUTF8, "\xF0\x9F\x8E\xB9", 2},  // one surrogate pair
      {"caf\xE9", kCFStringEncodingISOLatin1, "caf\xC3\xA9", 4},
      {"bad\xC3", kCFStringEncodingUTF8, nullptr, 0},       // cut sequence
      {"\xC0\xAF", kCFStringEncodingUTF8, nullptr, 0},      // overlong
      {"\xED\xA0\x80", kCFStringEncodingUTF8, nullptr, 0},  // surrogate
      {"caf\xC3\xA9", kCFStringEncodingASCII, nullptr, 0},
  };
  for (const CreateCase& c : cases)
  {
    SCOPED_TRACE(c.bytes);
    CFStringRef string = CFStringCreateWithCString(nullptr, c.bytes, c.encoding);
    if (!c.utf8)
    {
      EXPECT_EQ(string, nullptr);
      continue;
    }
    ASSERT_NE(string, nullptr);
    EXPECT_STREQ(CFStringGetCStringPtr(string, kCFStringEncodingUTF8), c.utf8);
    EXPECT_EQ(CFStringGetLength(string), c.utf16Length);
    CFRelease(string);
  }
}

TEST(CFString, GetCStringNeedsRoomForTheTerminatorAndARepresentableText)
{
  CFStringRef string = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
  // Filled with x so that the empty string expected after the failed call must come from a
  // terminator that call wrote.
  char buffer[8] = "xxxxxxx";
  // The text takes 5 bytes in UTF-8 and its terminator a sixth, so 5 is one short and 6 just fits.
  EXPECT_FALSE(CFStringGetCString(string, buffer, 5, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(CFStringGetCString(string, buffer, 6, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "caf\xC3\xA9");
  // Room is ample here; the accented letter has no ASCII form. In Latin-1 it is the single byte
  // E9.
  EXPECT_FALSE(CFStringGetCString(string, buffer, 8, kCFStringEncodingASCII));
  EXPECT_TRUE(CFStringGetCString(string, buffer, 8, kCFStringEncodingISOLatin1));
  EXPECT_STREQ(buffer, "caf\xE9");
  EXPECT_EQ(CFStringGetCStringPtr(string, kCFStringEncodingASCII), nullptr);
  CFRelease(string);
}

TEST(CFString, FormatInsertsObjectDescriptionsAndPrintfConversions)
{
  CFStringRef name = CFStringCreateWithCString(nullptr, "INIT", kCFStringEncodingUTF8);
  CFStringRef text = CFStringCreateWithFormat(
      nullptr, nullptr, CFSTR("AUPreset:\npreset number = %d\npreset name = %@"), 3, name);
  EXPECT_STREQ(CFStringGetCStringPtr(text, kCFStringEncodingUTF8),
               "AUPreset:\npreset number = 3\npreset name = INIT");
  CFRelease(text);

  // Typed as long long because %lld reads exactly that from the variable arguments; the value is
  // 1099511627776.
  const long long big = 1LL << 40;
  // %5.2f pads 1.50 to five characters, hence the space after the first bar. A null object for %@
  // prints as (null).
  text = CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s|%5.2f|%lld|%x|%%|%@"), "a", 1.5, big,
                                  255, nullptr);
  EXPECT_STREQ(CFStringGetCStringPtr(text, kCFStringEncodingUTF8),
               "a| 1.50|1099511627776|ff|%|(null)");
  CFRelease(text);
  CFRelease(name);
}

TEST(CFString, CompareAndEqualGoByText)
{
  CFStringRef a = CFStringCreateWithCString(nullptr, "Alpha", kCFStringEncodingUTF8);
  CFStringRef b = CFStringCreateWithCString(nullptr, "alpha", kCFStringEncodingUTF8);
  CFStringRef c = CFStringCreateWithCString(nullptr, "Alpha", kCFStringEncodingUTF8);
  EXPECT_EQ(CFStringCompare(a, c, 0), kCFCompareEqualTo);
  EXPECT_TRUE(CFEqual(a, c));
  // Equal objects must hash alike, or lookups in hashed containers would miss them.
  EXPECT_EQ(CFHash(a), CFHash(c));
  // Uppercase A is 0x41 and lowercase a is 0x61, so Alpha sorts first unless case is ignored.
  EXPECT_EQ(CFStringCompare(a, b, 0), kCFCompareLessThan);
  EXPECT_EQ(CFStringCompare(b, a, 0), kCFCompareGreaterThan);
  EXPECT_EQ(CFStringCompare(a, b, kCFCompareCaseInsensitive), kCFCompareEqualTo);
  EXPECT_FALSE(CFEqual(a, b));
  for (CFStringRef s : {a, b, c})
    CFRelease(s);
}

}  // namespace
