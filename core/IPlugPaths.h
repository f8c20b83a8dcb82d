#pragma once
// Where things are: the user's folders, a plug-in's preset folder, the folders of a loaded bundle,
// and where a named resource file (a font, an image, an SVG document) of the plug-in lives.
// Every result is written into the text given. All calls [main-thread].

#include "WDLStringBuf.h"

namespace iplug
{

// ---- Folders --------------------------------------------------------------------------------------
void DesktopPath(WDL_StringBuf& path);
void HomePath(WDL_StringBuf& path);
void MusicPath(WDL_StringBuf& path);
// The application-support folder of the system domain when isSystem, else of the user.
void AppSupportPath(WDL_StringBuf& path, bool isSystem = false);
// The user's application-support folder followed by "/" and the folder name.
void AppSupportSubfolderPath(WDL_StringBuf& path, const char* folderName);
// "<library>/Audio/Presets/<maker>/<plug-in>/", the library of the local domain when isLocal.
void UserPresetsPath(WDL_StringBuf& path, const char* makerName, const char* pluginName,
                     bool isLocal = false);
void AppGroupContainerPath(WDL_StringBuf& path, const char* appGroupIdentifier);
// Unchanged when no bundle has the identifier (or it has no executable).
void BundleExecutablePath(WDL_StringBuf& path, const char* bundleIdentifier);
// The folder holding the bundle, followed by "/"; unchanged when no bundle has the identifier.
void BundleParentFolderPath(WDL_StringBuf& path, const char* bundleIdentifier);
// Empty when no bundle has the identifier or it has no resource folder.
void BundleResourcesPath(WDL_StringBuf& path, const char* bundleIdentifier);

// ---- Environment ------------------------------------------------------------------------------------
bool IsAuv3AppExtension();          // the main bundle's identifier contains "AUv3"
bool IsSandboxed();                 // the home folder lies inside "Library/Containers/"
bool IsOutOfProcessAppExtension();  // the process name contains "XPC"

// ---- Resources ------------------------------------------------------------------------------------
// A resource's extension (the text after the last ".", the whole name when there is none) must
// equal the type, ignoring case; it is looked up with the type as the caller wrote it. A lookup
// that fails leaves the path empty.

// The bundle's resource folder (the containing application's, inside an AUv3 extension) + the
// name without its extension (folders in the name stay) + "." + type.
bool FindBundleResourcePath(const char* fileName, const char* type, WDL_StringBuf& path,
                            const char* bundleIdentifier);
// <music>/<sharedResourcesSubfolder>/Resources/<last component of the name without extension>.<type>
bool FindSharedResourcePath(const char* fileName, const char* type, WDL_StringBuf& path,
                            const char* sharedResourcesSubfolder);
// The bundle, then the shared folder, then the name itself as a path. The module handle plays no
// part on this platform.
bool FindResourcePath(const char* fileName, const char* type, WDL_StringBuf& path,
                      const char* bundleIdentifier, void* moduleHandle,
                      const char* sharedResourcesSubfolder);

}  // namespace iplug
