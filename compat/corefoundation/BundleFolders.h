#pragma once
// Where the stand-in finds bundles on this system. Not a platform interface; CFBundle and the
// Foundation stand-in share it.
//
// A bundle is a folder laid out as Name.ext/Contents/{Info.plist, MacOS/, Resources/}. Its
// Info.plist is read for string entries only (<key>K</key><string>V</string> pairs).
// Bundles are found, in this order, among:
// - the loaded shared objects that sit in a bundle's Contents/MacOS folder (a plug-in module
//   loaded by its host);
// - the main bundle: the folder named by QUILLOTRON_MAIN_BUNDLE, else the bundle that holds the
//   executable (…/Contents/MacOS/program), else the executable's folder (a bundle without Info);
// - the folders listed in QUILLOTRON_BUNDLE_PATH (separated by ':'), each either a bundle or a
//   folder whose entries are bundles.
#include <string>
#include <utility>
#include <vector>

namespace compat
{

using InfoEntries = std::vector<std::pair<std::string, std::string>>;

// [any-thread] A folder's path in the one form the stand-in keys bundles by: lexically normal,
// without a trailing "/", so that "a/b", "a/./b" and "a/b/" name one bundle.
std::string BundleFolderKey(const std::string& folder);
// [any-thread] The main bundle's folder (never empty), in key form.
std::string MainBundleFolder();
// [any-thread] Every bundle folder the stand-in can see now, in search order, in key form, without
// duplicates.
std::vector<std::string> VisibleBundleFolders();
// [any-thread] The string entries of the bundle's Contents/Info.plist, in file order; empty when
// there is none.
InfoEntries ReadBundleInfo(const std::string& folder);

}  // namespace compat
