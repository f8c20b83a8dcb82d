#pragma once
// CoreFoundation URLs, only as file-system paths (POSIX style). All calls [any-thread].
#include "CFBase.h"

typedef CFIndex CFURLPathStyle;
enum : CFURLPathStyle
{
  kCFURLPOSIXPathStyle = 0
};

CF_EXTERN_C_BEGIN

CFTypeID CFURLGetTypeID(void);
// NULL for an empty path or another path style.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path,
                                       CFURLPathStyle style, Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* path,
                                                 CFIndex length, Boolean isDirectory);
// The path without a trailing "/" (except for the root).
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
// The path with a terminating zero; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex bufferSize);
Boolean CFURLHasDirectoryPath(CFURLRef url);

CF_EXTERN_C_END
