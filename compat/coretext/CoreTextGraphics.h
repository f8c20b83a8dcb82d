#pragma once
// The CoreGraphics side of fonts: data providers (a font file or a block of bytes) and graphics
// fonts made over them. Objects are CoreFoundation objects (CFRetain, CFRelease and the live count
// work on them). All calls [any-thread].
//
// Where this differs from the platform: a provider made from a URL checks at once that the file
// can be opened and reads it whole at each CGDataProviderCopyData; a graphics font is a FreeType
// face over a copy of the provider's bytes (face 0), made only when FreeType can open it.
#include <cstddef>

#include "CFBase.h"

typedef double CGFloat;
struct CGAffineTransform;
typedef struct CGDataProviderImpl* CGDataProviderRef;
typedef struct CGFontImpl* CGFontRef;

// Called when the provider goes, with what CGDataProviderCreateWithData was given.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

CF_EXTERN_C_BEGIN

// NULL when the URL is no file path or the file cannot be opened for reading.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
// The bytes are borrowed until the provider goes, when release (may be NULL) is called.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
// A copy of the provider's bytes; NULL when a file can no longer be read.
CFDataRef CGDataProviderCopyData(CGDataProviderRef provider);
// NULL is allowed and returned / ignored.
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

// NULL when the provider's bytes hold no font FreeType can open.
CGFontRef CGFontCreateWithDataProvider(CGDataProviderRef provider);
CGFontRef CGFontRetain(CGFontRef font);
void CGFontRelease(CGFontRef font);

CF_EXTERN_C_END
