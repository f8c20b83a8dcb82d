/*
 * Bundles are looked up in a temporary folder that the fixture fills and names in an environment
 * variable, behind a path that does not exist, so the search has to go on past a missing folder.
 * The tests read identifiers, Info values and paths, and check that one folder yields one bundle
 * object, whether it is reached by identifier, by URL or as the main bundle. Since the environment
 * belongs to the whole process, each variable set is unset again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CoreFoundation.h"
#include "compat/TempFolder.h"

namespace
{

// Takes over the caller's reference and releases it, so pass only the result of a Copy function,
// and do not use the URL afterwards.
std::string PathOf(CFURLRef url)
{
  char path[4096] = "";
  EXPECT_TRUE(
      CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path));
  CFRelease(url);
  return path;
}

std::string Text(CFTypeRef string)
{
  const char* text = CFStringGetCStringPtr(static_cast<CFStringRef>(string), kCFStringEncodingUTF8);
  // Building a std::string from a null pointer is undefined, so a missing C string becomes a
  // visible marker that fails the comparison instead.
  return text ? text : "(none)";
}

class CFBundleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mPlugin = mFolder.WriteBundle("Synth.component", "com.example.synth", "12.7");
    // The identifier is written with an XML escape and looked up later with a plain ampersand, so
    // it is found only if the Info file is properly unescaped.
    mFolder.WriteBundle("Other.component", "com.example.other &amp; more");
    mFolder.Write("Synth.component/Contents/Resources/knob.png", "png");
    ::setenv("QUILLOTRON_BUNDLE_PATH", ("/nonexistent:" + mFolder.Path().string()).c_str(), 1);
  }
  void TearDown() override { ::unsetenv("QUILLOTRON_BUNDLE_PATH"); }

  TempFolder mFolder;
  std::filesystem::path mPlugin;
};

TEST_F(CFBundleTest, FindsABundleByIdentifierAndReadsItsInfo)
{
  // Taken before the first lookup, so that objects made while loading bundles would show in the
  // count at the end.
  const CFIndex baseline = CFCompatLiveObjectCount();
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.example.synth"));
  ASSERT_NE(bundle, nullptr);
  // A Get function hands out no reference, so the bundle is not released here, and a second lookup
  // must return the same object.
  EXPECT_EQ(bundle, CFBundleGetBundleWithIdentifier(CFSTR("com.example.synth")));
  EXPECT_EQ(Text(CFBundleGetIdentifier(bundle)), "com.example.synth");
  EXPECT_EQ(Text(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleVersion"))), "12.7");
  EXPECT_EQ(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("NotAString")), nullptr);
  EXPECT_EQ(PathOf(CFBundleCopyBundleURL(bundle)), mPlugin.string());
  EXPECT_EQ(PathOf(CFBundleCopyResourcesDirectoryURL(bundle)),
            (mPlugin / "Contents/Resources").string());
  EXPECT_EQ(PathOf(CFBundleCopyExecutableURL(bundle)),
            (mPlugin / "Contents/MacOS/Module").string());
  EXPECT_EQ(PathOf(CFBundleCopyResourceURL(bundle, CFSTR("knob"), CFSTR("png"), nullptr)),
            (mPlugin / "Contents/Resources/knob.png").string());
  // The name exists but not with this extension, so both parts have to match.
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("knob"), CFSTR("svg"), nullptr), nullptr);

  CFBundleRef other = CFBundleGetBundleWithIdentifier(CFSTR("com.example.other & more"));
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, bundle);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.example.missing")), nullptr);
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);  // bundles and their Info are not leaks
}

TEST_F(CFBundleTest, MainBundleIsTheOverrideOrTheProgramsFolder)
{
  CFBundleRef main = CFBundleGetMainBundle();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(CFBundleGetIdentifier(main), nullptr);  // a test program is not in a bundle
  ::setenv("QUILLOTRON_MAIN_BUNDLE", mPlugin.c_str(), 1);
  // Asked again after the variable was set: the override must be read on each call rather than
  // fixed by the first one.
  main = CFBundleGetMainBundle();
  ::unsetenv("QUILLOTRON_MAIN_BUNDLE");
  EXPECT_EQ(Text(CFBundleGetIdentifier(main)), "com.example.synth");
}

TEST_F(CFBundleTest, OneBundlePerFolderHoweverItsPathIsWritten)
{
  CFBundleRef byIdentifier = CFBundleGetBundleWithIdentifier(CFSTR("com.example.synth"));
  ASSERT_NE(byIdentifier, nullptr);
  // Three spellings of the same folder: a trailing slash, a final dot, and a step into Contents
  // and back out. Comparing paths as plain text would take them for different bundles.
  for (const std::string& written :
       {mPlugin.string() + "/", mPlugin.string() + "/.", (mPlugin / "Contents/..").string()})
  {
    SCOPED_TRACE(written);
    ::setenv("QUILLOTRON_MAIN_BUNDLE", written.c_str(), 1);
    EXPECT_EQ(CFBundleGetMainBundle(), byIdentifier);
    ::unsetenv("QUILLOTRON_MAIN_BUNDLE");
    // The length is passed explicitly, and true marks the path as a directory.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(written.data()),
        static_cast<CFIndex>(written.size()), true);
    EXPECT_EQ(CFBundleCreate(nullptr, url), byIdentifier);
    CFRelease(url);
  }
}

}  // namespace
