#pragma once
// CoreFoundation bundles: folders laid out as Name.ext/Contents/{Info.plist, MacOS, Resources}.
// Where the stand-in looks for them, and how the main bundle is chosen, is described in
// BundleFolders.h. A bundle object lives as long as the process (as on the platform), so the
// references from Get functions stay valid. All calls [any-thread].
#include "CFBase.h"

CF_EXTERN_C_BEGIN

CFBundleRef CFBundleGetMainBundle(void);
// NULL when no visible bundle has the identifier.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
// The bundle of a folder; NULL when the folder does not exist.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// CFBundleIdentifier from the Info data, NULL when it has none.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// Contents/MacOS/<CFBundleExecutable>; NULL when the Info data names no executable.
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// Resources[/subfolder]/name.type when that file exists, else NULL.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type,
                                 CFStringRef subfolder);

CF_EXTERN_C_END
