/*
 * Checks the rules shared by object kinds: reference counts, the count of live objects, interned
 * constants and type identifiers. Tests that count take a baseline first and compare against it,
 * so objects alive beforehand do not matter. Each created object is owned by the test and released
 * once at the end.
 */
#include <gtest/gtest.h>

#include "CoreFoundation.h"

namespace
{

CFStringRef MakeString(const char* text)
{
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

TEST(CFObject, LiveCountFollowsCreateRetainAndLastRelease)
{
  const CFIndex baseline = CFCompatLiveObjectCount();
  CFStringRef string = MakeString("abc");
  const SInt32 seven = 7;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &seven);
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline + 2);

  EXPECT_EQ(CFRetain(string), string);
  EXPECT_EQ(CFGetRetainCount(string), 2);
  CFRelease(string);
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline + 2);  // one reference is still held
  CFRelease(string);
  CFRelease(number);
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

TEST(CFObject, ConstantStringsAreInternedAndNotCounted)
{
  const CFIndex baseline = CFCompatLiveObjectCount();
  CFStringRef first = CFSTR("name");
  // Compares pointers, not text: the same literal must yield the same object.
  EXPECT_EQ(first, CFSTR("name"));
  // This pair is balanced; the release after it has no matching retain.
  CFRelease(CFRetain(first));
  CFRelease(first);  // a release too many leaves a constant alone
  EXPECT_STREQ(CFStringGetCStringPtr(first, kCFStringEncodingUTF8), "name");
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

TEST(CFObject, TypeIDsTellTheKindsApart)
{
  const double half = 0.5;
  const UInt8 bytes[] = {1, 2};
  // The order must match ids below, since the loop pairs the two arrays by index.
  CFTypeRef objects[] = {
      MakeString("x"),
      CFNumberCreate(nullptr, kCFNumberFloat64Type, &half),
      CFDataCreate(nullptr, bytes, 2),
      CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks),
      CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                         &kCFTypeDictionaryValueCallBacks),
  };
  const CFTypeID ids[] = {CFStringGetTypeID(), CFNumberGetTypeID(), CFDataGetTypeID(),
                          CFArrayGetTypeID(), CFDictionaryGetTypeID()};
  for (size_t i = 0; i < std::size(objects); ++i)
  {
    ASSERT_NE(objects[i], nullptr);
    EXPECT_EQ(CFGetTypeID(objects[i]), ids[i]);
    // Starting at i + 1 compares each pair of identifiers once: ten pairs for five kinds.
    for (size_t j = i + 1; j < std::size(ids); ++j)
      EXPECT_NE(ids[i], ids[j]);
  }
  // Typed calls on another kind fail instead of reading the wrong object.
  char buffer[8];
  // objects[1] is the number and objects[0] the string, so both casts name the wrong kind on
  // purpose.
  EXPECT_FALSE(CFStringGetCString(reinterpret_cast<CFStringRef>(objects[1]), buffer, 8,
                                  kCFStringEncodingUTF8));
  EXPECT_EQ(CFDataGetLength(reinterpret_cast<CFDataRef>(objects[0])), 0);
  for (CFTypeRef object : objects)
    CFRelease(object);
}

TEST(CFObjectDeathTest, ReleasingNullAborts)
{
  // The statement runs in a child process, and the text is matched against what that process
  // writes to its error output.
  EXPECT_DEATH(CFRelease(nullptr), "CFRelease called with NULL");
}

}  // namespace
