#pragma once
// CoreFoundation data: an immutable or mutable run of bytes. All calls [any-thread].
#include "CFBase.h"

CF_EXTERN_C_BEGIN

CFTypeID CFDataGetTypeID(void);
// NULL for a negative length, or NULL bytes with a positive length.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
// Copies the bytes of the range; a range outside the data copies nothing.
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);
void CFDataAppendBytes(CFMutableDataRef data, const UInt8* bytes, CFIndex length);

CF_EXTERN_C_END
