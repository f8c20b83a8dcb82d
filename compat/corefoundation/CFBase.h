#pragma once
// The CoreFoundation object model: reference types, retain and release, type IDs, allocators.
//
// Every object starts with one reference owned by whoever called a Create or Copy function;
// objects handed out by Get functions are borrowed. All calls here are [any-thread]: reference
// counts are atomic, objects themselves are not locked (the caller serialises mutation).
//
// Where this differs from the platform: retaining or releasing NULL aborts with a message (the
// platform crashes); other calls given NULL or an object of the wrong type return a failure value
// (0, NULL or false) instead of crashing. Allocators other than the default are only honoured by
// CFAllocatorAllocate and CFAllocatorDeallocate.
#include "MacTypes.h"

#ifndef CF_EXTERN_C_BEGIN
#define CF_EXTERN_C_BEGIN                                                                          \
  extern "C"                                                                                       \
  {
#define CF_EXTERN_C_END }
#endif

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;
typedef const void* CFTypeRef;

struct CFRange
{
  CFIndex location;
  CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

enum CFComparisonResult : CFIndex
{
  kCFCompareLessThan = -1,
  kCFCompareEqualTo = 0,
  kCFCompareGreaterThan = 1,
};

enum : CFIndex
{
  kCFNotFound = -1
};

// Opaque reference types; the objects behind them are defined by the stand-in's sources.
typedef const struct CFAllocatorImpl* CFAllocatorRef;
typedef const struct CFStringImpl* CFStringRef;
typedef struct CFStringImpl* CFMutableStringRef;
typedef const struct CFNumberImpl* CFNumberRef;
typedef const struct CFDataImpl* CFDataRef;
typedef struct CFDataImpl* CFMutableDataRef;
typedef const struct CFArrayImpl* CFArrayRef;
typedef struct CFArrayImpl* CFMutableArrayRef;
typedef const struct CFDictionaryImpl* CFDictionaryRef;
typedef struct CFDictionaryImpl* CFMutableDictionaryRef;
typedef const struct CFURLImpl* CFURLRef;
typedef struct CFBundleImpl* CFBundleRef;
typedef const struct CFDictionaryImpl* CFPropertyListRef;
typedef struct CFRunLoopImpl* CFRunLoopRef;            // defined by the run-loop stand-in
typedef struct CFRunLoopTimerImpl* CFRunLoopTimerRef;  // defined by the run-loop stand-in

CF_EXTERN_C_BEGIN

// NULL stands for the default allocator, as on the platform.
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;

// [any-thread]
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef object);
CFStringRef CFCopyDescription(CFTypeRef object);

void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
void CFAllocatorDeallocate(CFAllocatorRef allocator, void* memory);

// Not a platform call: the number of stand-in objects alive in this process (created and not yet
// freed), for tests and hosts that check for leaks. Constant strings, allocators and bundles live
// for the whole process and are not counted. [any-thread]
CFIndex CFCompatLiveObjectCount(void);

CF_EXTERN_C_END
