#pragma once
// CoreFoundation arrays: ordered values handled through the array's callbacks. An array made with
// NULL callbacks holds plain pointers and compares them by address. Capacities are hints only.
// All calls [any-thread]; one array is not safe to mutate from two threads at once.
#include "CFBase.h"

typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);

struct CFArrayCallBacks
{
  CFIndex version;                 // 0
  CFArrayRetainCallBack retain;    // called when a value is added; may be NULL
  CFArrayReleaseCallBack release;  // called when a value leaves the array
  CFArrayCopyDescriptionCallBack copyDescription;
  CFArrayEqualCallBack equal;  // NULL compares addresses
};

CF_EXTERN_C_BEGIN

// Callbacks for arrays of CoreFoundation objects: CFRetain, CFRelease, CFCopyDescription, CFEqual.
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFTypeID CFArrayGetTypeID(void);
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// NULL for an index outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef array, CFRange range, const void* value);
// The mutating calls do nothing on an immutable array or an index outside the array.
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
void CFArrayRemoveValueAtIndex(CFMutableArrayRef array, CFIndex index);

CF_EXTERN_C_END
