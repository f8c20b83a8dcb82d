#pragma once
// CoreFoundation strings. Text is kept as UTF-8; lengths and ranges are counted in UTF-16 code
// units as on the platform. Comparison orders by code point (the platform orders by UTF-16 unit;
// the two differ only between supplementary characters and U+E000..U+FFFF). All calls
// [any-thread].
#include <cstdarg>

#include "CFBase.h"

typedef UInt32 CFStringEncoding;
enum : CFStringEncoding
{
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
};

typedef CFOptionFlags CFStringCompareFlags;
enum : CFStringCompareFlags
{
  kCFCompareCaseInsensitive = 1,  // ASCII letters only, here
};

CF_EXTERN_C_BEGIN

CFTypeID CFStringGetTypeID(void);

// NULL when the bytes are not valid in the encoding (UTF-8, ASCII or ISO Latin 1 here).
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateCopy(CFAllocatorRef allocator, CFStringRef string);

// printf-style formatting plus %@, which inserts the description of a CoreFoundation object
// ("(null)" for NULL). The format options are ignored.
CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...);
CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef allocator,
                                                 CFDictionaryRef formatOptions, CFStringRef format,
                                                 va_list arguments);

CFIndex CFStringGetLength(CFStringRef string);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the text with a terminating zero; false (and an empty buffer) when it does not fit or
// cannot be represented in the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// The text itself for UTF-8 (and for ASCII when the text is ASCII); NULL otherwise.
const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options);

// Interned, never freed: the string constant behind CFSTR.
CFStringRef CFStringMakeConstant(const char* text);

CF_EXTERN_C_END

#define CFSTR(text) CFStringMakeConstant("" text "")
