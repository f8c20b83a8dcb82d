#pragma once
// CoreText fonts and font descriptors over fontconfig. A descriptor holds a fontconfig pattern: one
// made from a graphics font (FcFreeTypeQueryFace on its FreeType face), one made from attributes,
// or one of the installed fonts that matched. All calls [any-thread].
//
// Where this differs from the platform: only the family, style and file URL attributes exist;
// matching lists the installed fonts whose family and style equal the mandatory attributes (no
// fuzzy matching, fontconfig's own style names such as "Book"), ordered by file and face index.
// A descriptor of a font from a file also adds that file to fontconfig's application fonts, so a
// native text field can find its family by name.
#include "CFArray.h"
#include "CFData.h"
#include "CFDictionary.h"
#include "CFSet.h"
#include "CFString.h"
#include "CFURL.h"
#include "CoreTextGraphics.h"

typedef const struct CTFontImpl* CTFontRef;
typedef const struct CTFontDescriptorImpl* CTFontDescriptorRef;

CF_EXTERN_C_BEGIN

extern const CFStringRef kCTFontFamilyNameAttribute;  // CFString
extern const CFStringRef kCTFontStyleNameAttribute;   // CFString
extern const CFStringRef kCTFontURLAttribute;         // CFURL of the font file

// The matrix and attributes are ignored; NULL without a graphics font.
CTFontRef CTFontCreateWithGraphicsFont(CGFontRef graphicsFont, CGFloat size,
                                       const CGAffineTransform* matrix,
                                       CTFontDescriptorRef attributes);
// NULL when fontconfig cannot describe the face.
CTFontDescriptorRef CTFontCopyFontDescriptor(CTFontRef font);

// Family and style name are taken from the attributes; others are ignored.
CTFontDescriptorRef CTFontDescriptorCreateWithAttributes(CFDictionaryRef attributes);
// The installed fonts whose attributes named in mandatoryAttributes (NULL: family and style)
// equal the descriptor's, as an array of descriptors ordered by file and face index; NULL when
// none match.
CFArrayRef CTFontDescriptorCreateMatchingFontDescriptors(CTFontDescriptorRef descriptor,
                                                         CFSetRef mandatoryAttributes);
// A new reference to the attribute's value (the first of fontconfig's names), or NULL.
CFTypeRef CTFontDescriptorCopyAttribute(CTFontDescriptorRef descriptor, CFStringRef attribute);

CF_EXTERN_C_END
