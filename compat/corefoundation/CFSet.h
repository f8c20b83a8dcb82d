#pragma once
// CoreFoundation sets, immutable only: the attribute sets that CoreText's matching takes. Values
// are handled through the set's callbacks; equal values are kept once. All calls [any-thread].
#include "CFBase.h"

typedef const struct CFSetImpl* CFSetRef;

typedef const void* (*CFSetRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFSetReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFSetCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFSetEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFSetHashCallBack)(const void* value);

struct CFSetCallBacks
{
  CFIndex version;  // 0
  CFSetRetainCallBack retain;
  CFSetReleaseCallBack release;
  CFSetCopyDescriptionCallBack copyDescription;
  CFSetEqualCallBack equal;  // NULL compares addresses
  CFSetHashCallBack hash;
};

CF_EXTERN_C_BEGIN

// Callbacks for sets of CoreFoundation objects.
extern const CFSetCallBacks kCFTypeSetCallBacks;

// NULL for a negative count, or NULL values with a positive count.
CFSetRef CFSetCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                     const CFSetCallBacks* callBacks);
Boolean CFSetContainsValue(CFSetRef set, const void* value);

CF_EXTERN_C_END
