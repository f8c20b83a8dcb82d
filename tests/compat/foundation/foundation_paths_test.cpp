/*
 * Checks that the Foundation calls for search paths, process name, file existence and bundles
 * answer from environment variables and files on disk. The fixture gives a test a home inside a
 * temporary folder and clears the variables that would change the defaults. Tests then change
 * variables through Set, which remembers the value from before the test, and TearDown puts the
 * remembered values back. Changing the environment around Set would leak into later tests, since
 * the environment belongs to the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation.h"
#include "compat/TempFolder.h"

namespace
{

// Every variable the mapping reads, set to known values for one test.
class FoundationPaths : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mHome = mFolder.Path().string() + "/home";
    Set("HOME", mHome.c_str());
    // Unset rather than emptied, so the default cases don't depend on the desktop settings of
    // whoever runs the tests.
    for (const char* name : {"XDG_DESKTOP_DIR", "XDG_MUSIC_DIR", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                             "XDG_CONFIG_HOME", "QUILLOTRON_PROCESS_NAME"})
    {
      Set(name, nullptr);
    }
  }
  void TearDown() override
  {
    // A variable that was absent is removed again, because setting it to an empty string would
    // leave it present for later tests.
    for (const auto& [name, value] : mSaved)
    {
      if (value)
      {
        ::setenv(name.c_str(), value->c_str(), 1);
      }
      else
      {
        ::unsetenv(name.c_str());
      }
    }
  }
  void Set(const char* name, const char* value)
  {
    // The first call for a name saves its value and later calls keep it. XDG_DATA_DIRS is cleared
    // in SetUp and then set twice in one test, yet the value from before SetUp is what returns.
    if (!mSaved.count(name))
    {
      const char* old = std::getenv(name);
      // Copied into a string at once, since the pointer from getenv may go stale when setenv or
      // unsetenv runs below. An empty optional records that the variable was not set.
      mSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
    {
      ::setenv(name, value, 1);
    }
    else
    {
      ::unsetenv(name);
    }
  }

  TempFolder mFolder;
  std::string mHome;
  std::map<std::string, std::optional<std::string>> mSaved;
};

struct PathCase
{
  NSSearchPathDirectory directory;
  unsigned long domains;
  std::vector<std::string> expected;  // "~" stands for the test's home folder
};

TEST_F(FoundationPaths, DefaultsFollowTheXdgLayout)
{
  // Several domains in one mask give their folders in the order user, local, system. A pair with
  // no folder, such as the desktop outside the user domain, gives an empty list and not a guess.
  const PathCase cases[] = {
      {NSDesktopDirectory, NSUserDomainMask, {"~/Desktop"}},
      {NSMusicDirectory, NSUserDomainMask, {"~/Music"}},
      {NSApplicationSupportDirectory, NSUserDomainMask, {"~/.local/share"}},
      {NSLibraryDirectory, NSUserDomainMask, {"~/.local/share"}},
      {NSLibraryDirectory, NSLocalDomainMask, {"/usr/local/share"}},
      {NSApplicationSupportDirectory, NSSystemDomainMask, {"/usr/share"}},
      {NSApplicationSupportDirectory,
       NSAllDomainsMask,
       {"~/.local/share", "/usr/local/share", "/usr/share"}},
      {NSDesktopDirectory, NSLocalDomainMask | NSSystemDomainMask, {}},
      {NSMusicDirectory, NSNetworkDomainMask, {}},
  };
  for (const PathCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.directory << " in " << c.domains);
    std::vector<std::string> expanded;
    for (const std::string& path : c.expected)
    {
      // With a home of /tmp/t/home, "~/Music" becomes /tmp/t/home/Music, while "/usr/share" stays
      // as it is.
      expanded.push_back(path[0] == '~' ? mHome + path.substr(1) : path);
    }
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(c.directory, c.domains, true), expanded);
    // Without tilde expansion the result keeps the literal "~", so the table's own strings are
    // compared.
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(c.directory, c.domains, false), c.expected);
  }
  EXPECT_EQ(NSHomeDirectory(), mHome);
}

TEST_F(FoundationPaths, VariablesAndUserDirsOverrideTheDefaults)
{
  const std::string root = mFolder.Path().string();
  mFolder.Write("config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                         "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
  Set("XDG_CONFIG_HOME", (root + "/config").c_str());
  Set("XDG_MUSIC_DIR", (root + "/music").c_str());  // the variable wins over the file
  Set("XDG_DATA_HOME", (root + "/data").c_str());
  // Of the three entries the first serves the local domain and the last the system domain. The
  // middle one, "/other", must not appear in the result for all domains below.
  Set("XDG_DATA_DIRS", (root + "/local:" + root + "/other:" + root + "/system").c_str());

  using Paths = std::vector<std::string>;
  // SetUp left XDG_DESKTOP_DIR unset, so this value comes from the file, with $HOME replaced by
  // the test's home.
  EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDesktopDirectory, NSUserDomainMask, true),
            Paths{mHome + "/Schreibtisch"});
  EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSMusicDirectory, NSUserDomainMask, true),
            Paths{root + "/music"});
  EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSAllDomainsMask, true),
            (Paths{root + "/data", root + "/local", root + "/system"}));

  Set("XDG_DATA_DIRS", "::");  // names no folder: the defaults hold
  EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory,
                                                NSLocalDomainMask | NSSystemDomainMask, true),
            (Paths{"/usr/local/share", "/usr/share"}));
}

TEST_F(FoundationPaths, ProcessNameAndFileExistence)
{
  EXPECT_EQ(NSProcessInfo::processInfo()->processName(), "compat_tests");
  Set("QUILLOTRON_PROCESS_NAME", "AUHostingServiceXPC_arrow");
  EXPECT_EQ(NSProcessInfo::processInfo()->processName(), "AUHostingServiceXPC_arrow");

  NSFileManager* files = NSFileManager::defaultManager();
  const std::string file = mFolder.Write("a/file.txt", "x").string();
  EXPECT_TRUE(files->fileExistsAtPath(file));
  EXPECT_TRUE(files->fileExistsAtPath(mFolder.Path().string() + "/a"));
  EXPECT_FALSE(files->fileExistsAtPath(file + ".missing"));
  EXPECT_FALSE(files->fileExistsAtPath(""));
  EXPECT_EQ(files->containerURLForSecurityApplicationGroupIdentifier("group.x"), "");
}

TEST_F(FoundationPaths, BundlesByIdentifierAndTheMainBundle)
{
  const auto plugin = mFolder.WriteBundle("Quillo.component", "com.example.quillo");
  // The variable names the folder that holds the bundle, not the bundle itself.
  Set("QUILLOTRON_BUNDLE_PATH", mFolder.Path().c_str());
  NSBundle* bundle = NSBundle::bundleWithIdentifier("com.example.quillo");
  ASSERT_NE(bundle, nullptr);
  // Compares pointers: a repeated lookup must give the same object, and the main bundle check
  // below relies on that identity too.
  EXPECT_EQ(bundle, NSBundle::bundleWithIdentifier("com.example.quillo"));
  EXPECT_EQ(bundle->bundleIdentifier(), "com.example.quillo");
  EXPECT_EQ(bundle->bundlePath(), plugin.string());
  EXPECT_EQ(bundle->resourcePath(), (plugin / "Contents/Resources").string());
  EXPECT_EQ(bundle->executablePath(), (plugin / "Contents/MacOS/Module").string());
  EXPECT_EQ(NSBundle::bundleWithIdentifier("com.example.none"), nullptr);

  Set("QUILLOTRON_MAIN_BUNDLE", plugin.c_str());
  EXPECT_EQ(NSBundle::mainBundle(), bundle);
  Set("QUILLOTRON_MAIN_BUNDLE", nullptr);
  // Clearing the variable takes effect on the next call, so the main bundle is looked up afresh
  // and isn't fixed by the first answer.
  EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "");
}

}  // namespace
