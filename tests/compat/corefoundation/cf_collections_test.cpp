/*
 * Arrays and dictionaries are checked mainly through their callbacks: what they retain, release,
 * compare and describe, and when. One array test stores hand-counted records, and one dictionary
 * test counts calls on plain pointers, so each add, replace and remove can be checked by number.
 * The others use the ready-made callbacks for CF types. Where CF objects are created, the live
 * object count is taken first and must be the same at the end, so each reference a test creates
 * has to be released in it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "CoreFoundation.h"

namespace
{

// A record counted by its own callbacks, as the AudioUnit preset arrays hold: created with one
// reference, freed through its allocator when the last one goes.
struct CountedRecord
{
  SInt32 number;
  // Owned by the record and released together with it.
  CFStringRef name;
  // Kept so that the record can be freed through the allocator that made it, whoever drops the
  // last reference.
  CFAllocatorRef allocator;
  SInt64 retainCount;
};

int gRecordsFreed = 0;

const void* RetainRecord(CFAllocatorRef, const void* value)
{
  auto* record = static_cast<CountedRecord*>(const_cast<void*>(value));
  ++record->retainCount;
  // The array stores what this returns, so it must be the record itself.
  return value;
}

void ReleaseRecord(CFAllocatorRef, const void* value)
{
  auto* record = static_cast<CountedRecord*>(const_cast<void*>(value));
  if (--record->retainCount == 0)
  {
    // The name has to go first: it is reached through the record, whose memory is freed on the
    // next line.
    CFRelease(record->name);
    CFAllocatorDeallocate(record->allocator, record);
    ++gRecordsFreed;
  }
}

CFStringRef DescribeRecord(const void* value)
{
  const auto* record = static_cast<const CountedRecord*>(value);
  // The caller owns the new string. %@ takes a CF object, here the name, so record 2 reads "#2
  // empty".
  return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("#%d %@"), record->number, record->name);
}

// Only the number counts, so a search can use a probe without a name or allocator.
Boolean EqualRecords(const void* a, const void* b)
{
  return static_cast<const CountedRecord*>(a)->number ==
         static_cast<const CountedRecord*>(b)->number;
}

const CFArrayCallBacks kRecordCallBacks = {0, RetainRecord, ReleaseRecord, DescribeRecord,
                                           EqualRecords};

CountedRecord* NewRecord(SInt32 number, const char* name)
{
  // The record starts with one reference that belongs to the caller, who must drop it with
  // ReleaseRecord after handing the record to an array.
  auto* record = static_cast<CountedRecord*>(
      CFAllocatorAllocate(kCFAllocatorDefault, sizeof(CountedRecord), 0));
  *record = {number, CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8),
             kCFAllocatorDefault, 1};
  return record;
}

TEST(CFArray, RecordsLiveExactlyAsLongAsTheirLastReference)
{
  gRecordsFreed = 0;
  const CFIndex baseline = CFCompatLiveObjectCount();
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 2, &kRecordCallBacks);
  for (SInt32 i = 0; i < 3; ++i)
  {  // more than the capacity: it is only a hint
    CountedRecord* record = NewRecord(i, i == 1 ? "INIT" : "empty");
    CFArrayAppendValue(array, record);
    // Appending raised the count to 2 and this brings it back to 1, so the array is now the sole
    // owner.
    ReleaseRecord(nullptr, record);  // the creator's reference
  }
  ASSERT_EQ(CFArrayGetCount(array), 3);
  EXPECT_EQ(gRecordsFreed, 0);

  auto* kept = static_cast<CountedRecord*>(const_cast<void*>(CFArrayGetValueAtIndex(array, 1)));
  // The count is now 2, so the removal below lowers it to 1 and frees nothing.
  RetainRecord(nullptr, kept);  // a host holding on to one record
  CFArrayRemoveValueAtIndex(array, 1);
  EXPECT_EQ(gRecordsFreed, 0);
  EXPECT_EQ(CFArrayGetCount(array), 2);
  // Two entries are left, so index 2 is just past the end and must give null.
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);

  // Lives on the stack and is only compared, not retained, so its null fields are not touched.
  // After the removal the array holds records 0 and 2, so number 2 is found at index 1.
  CountedRecord probe = {2, nullptr, nullptr, 1};
  EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 2), &probe), 1);

  CFStringRef description = CFCopyDescription(array);
  EXPECT_NE(std::strstr(CFStringGetCStringPtr(description, kCFStringEncodingUTF8), "#2 empty"),
            nullptr);
  CFRelease(description);

  CFRelease(array);
  // Records 0 and 2 go with the array. Record 1 lives on through the reference taken above and is
  // the third to be freed.
  EXPECT_EQ(gRecordsFreed, 2);
  ReleaseRecord(nullptr, kept);
  EXPECT_EQ(gRecordsFreed, 3);
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

TEST(CFArray, TypeCallBacksRetainAndImmutableArraysRefuseChanges)
{
  const CFIndex baseline = CFCompatLiveObjectCount();
  CFStringRef s = CFStringCreateWithCString(nullptr, "midiOut", kCFStringEncodingUTF8);
  const void* values[] = {s};
  CFArrayRef fixed = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
  CFRelease(s);  // the array keeps it alive
  EXPECT_STREQ(CFStringGetCStringPtr(static_cast<CFStringRef>(CFArrayGetValueAtIndex(fixed, 0)),
                                     kCFStringEncodingUTF8),
               "midiOut");
  // The cast gets past the compiler only; the array itself must ignore the change, which the
  // unchanged count confirms.
  CFArrayAppendValue(const_cast<CFMutableArrayRef>(fixed), CFSTR("more"));
  EXPECT_EQ(CFArrayGetCount(fixed), 1);
  CFRelease(fixed);
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

// Plain-pointer callbacks that count what the dictionary does to keys and values.
int gRetains = 0;
int gReleases = 0;
const void* CountRetain(CFAllocatorRef, const void* value)
{
  ++gRetains;
  return value;
}
void CountRelease(CFAllocatorRef, const void*) { ++gReleases; }
// Compares text rather than addresses. No hash callback is supplied beside it, so two pointers to
// equal text must still be found as one key.
Boolean SameText(const void* a, const void* b)
{
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

TEST(CFDictionary, CallBacksSeeEveryAddReplaceAndRemove)
{
  gRetains = gReleases = 0;
  const CFDictionaryKeyCallBacks keys = {0, CountRetain, CountRelease, nullptr, SameText, nullptr};
  const CFDictionaryValueCallBacks values = {0, CountRetain, CountRelease, nullptr, nullptr};
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &keys, &values);
  char key[] = "name";
  char sameKey[] = "name";  // another pointer with equal text
  static const int one = 1, two = 2;

  CFDictionarySetValue(d, key, &one);
  // One retain for the key and one for the value.
  EXPECT_EQ(gRetains, 2);
  CFDictionarySetValue(d, sameKey, &two);  // replaces the value, keeps the first key
  EXPECT_EQ(CFDictionaryGetCount(d), 1);
  // Replacing retains only the new value, 2 + 1 = 3, and releases only the old one. The second key
  // pointer is neither retained nor stored.
  EXPECT_EQ(gRetains, 3);
  EXPECT_EQ(gReleases, 1);
  const void* keyOut = nullptr;
  CFDictionaryGetKeysAndValues(d, &keyOut, nullptr);
  EXPECT_EQ(keyOut, key);
  EXPECT_EQ(CFDictionaryGetValue(d, "name"), &two);

  CFDictionaryAddValue(d, key, &one);  // present: nothing changes
  EXPECT_EQ(CFDictionaryGetValue(d, key), &two);
  // Set to a known address first, so that a failed lookup writing to it would be noticed.
  const void* value = &one;
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(d, "other", &value));
  EXPECT_EQ(value, &one);  // untouched when absent

  CFDictionaryRemoveValue(d, "name");
  // Removal releases the key and the value: 1 + 2 = 3, level with the retains so far.
  EXPECT_EQ(gReleases, 3);
  CFDictionarySetValue(d, key, &one);
  CFRelease(d);
  // The last entry added two retains, and releasing the dictionary must give both back, so each
  // count ends at 5.
  EXPECT_EQ(gReleases, 5);
  EXPECT_EQ(gRetains, gReleases);
}

TEST(CFDictionary, TypeCallBacksKeepObjectsAliveAndMatchKeysByValue)
{
  const CFIndex baseline = CFCompatLiveObjectCount();
  CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks);
  const SInt32 version = 65536;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &version);
  CFDictionarySetValue(d, CFSTR("version"), number);
  CFRelease(number);
  // The dictionary holds the only reference by now, so it must retain the new value before
  // releasing the old one, or the number would be freed while being stored.
  CFDictionarySetValue(d, CFSTR("version"), CFDictionaryGetValue(d, CFSTR("version")));  // itself

  // A separate string object with equal text, so finding the entry depends on comparing by value,
  // not by pointer.
  CFStringRef key = CFStringCreateWithCString(nullptr, "version", kCFStringEncodingUTF8);
  auto found = static_cast<CFNumberRef>(CFDictionaryGetValue(d, key));
  ASSERT_NE(found, nullptr);
  SInt32 back = 0;
  EXPECT_TRUE(CFNumberGetValue(found, kCFNumberSInt32Type, &back));
  EXPECT_EQ(back, version);
  EXPECT_TRUE(CFDictionaryContainsKey(d, key));
  CFRelease(key);

  // With a count of 0 the key and value arrays are not needed and may be null.
  CFDictionaryRef copy =
      CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                         &kCFTypeDictionaryValueCallBacks);
  EXPECT_FALSE(CFEqual(d, copy));
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(copy), CFSTR("a"), CFSTR("b"));
  EXPECT_EQ(CFDictionaryGetCount(copy), 0);  // immutable
  CFRelease(copy);
  CFRelease(d);
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
}

}  // namespace
