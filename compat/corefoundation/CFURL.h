#pragma once
// CoreFoundation URLs, only as file-system paths (POSIX style). All calls [any-thread].
#include "CFBase.h"

CF_EXTERN_C_BEGIN

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* path,
                                                 CFIndex length, Boolean isDirectory);
// The path with a terminating zero; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex bufferSize);

CF_EXTERN_C_END
