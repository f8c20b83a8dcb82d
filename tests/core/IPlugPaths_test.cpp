/*
 * Checks how resources, bundle folders and user folders are resolved to path strings, using real
 * files in a temporary tree. The fixture builds the tree and points environment variables at it;
 * the lookups follow these, so a test moves a folder or poses as another process by changing a
 * variable. Results arrive in a caller's string buffer, which the tests often fill with old text
 * first to see whether a failed lookup clears it or leaves it alone.
 */
#include "IPlugPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace iplug
{
namespace
{
namespace fs = std::filesystem;

// Written into the bundle's Info.plist and passed to the lookups, which find the bundle by it.
constexpr const char* kBundleId = "com.fernwicket.test.PathsBundle";

// A temporary bundle, music folder and data folder, made visible to the platform stand-in through
// its environment variables (restored afterwards).
class PathsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char pattern[] = "/tmp/quillotron-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    bundle = root / "bundles" / "Paths.component";
    resources = bundle / "Contents" / "Resources";
    fs::create_directories(resources / "sub");
    fs::create_directories(bundle / "Contents" / "MacOS");
    // The identifier makes the bundle findable, and the executable name is what
    // BundleExecutablePath looks for under Contents/MacOS.
    Write(bundle / "Contents" / "Info.plist",
          std::string("<plist><dict><key>CFBundleIdentifier</key><string>") + kBundleId +
              "</string><key>CFBundleExecutable</key><string>Paths</string></dict></plist>");
    Write(bundle / "Contents" / "MacOS" / "Paths", "");
    Write(resources / "Roboto-Regular.ttf", "font");
    Write(resources / "knob.png", "png");
    Write(resources / "sub" / "logo.svg", "svg");
    Write(resources / "both.ttf", "bundle copy");
    shared = root / "Music" / "Shared" / "Resources";
    fs::create_directories(shared);
    Write(shared / "shared.ttf", "shared");
    // The same name exists in the bundle with other text, so the path returned shows which place
    // is searched first.
    Write(shared / "both.ttf", "shared copy");
    Write(root / "loose.png", "loose");

    SetEnv("QUILLOTRON_BUNDLE_PATH", (root / "bundles").string());
    SetEnv("XDG_MUSIC_DIR", (root / "Music").string());
    SetEnv("XDG_DATA_HOME", (root / "data").string());
    SetEnv("HOME", root.string());
    SetEnv("QUILLOTRON_PROCESS_NAME", "core_tests");
  }

  void TearDown() override
  {
    for (const auto& [name, value] : savedEnv)
    {
      // A variable that did not exist before is removed again, as setting it to empty text would
      // not restore that state.
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(root);
  }

  void SetEnv(const std::string& name, const std::string& value)
  {
    // Only the first change of a variable saves its value. HOME, for example, is set in SetUp and
    // again in a test; saving twice would make TearDown restore the temporary folder.
    if (!savedEnv.count(name))
    {
      // Copied into a string at once, because the setenv below may invalidate the pointer from
      // getenv.
      const char* old = std::getenv(name.c_str());
      savedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }

  // The temporary stream closes at the end of the statement, so the file is complete when the call
  // returns.
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  fs::path root, bundle, resources, shared;
  std::map<std::string, std::optional<std::string>> savedEnv;
};

TEST_F(PathsTest, ResourcesResolveInTheBundleThenTheSharedFolderThenAsPaths)
{
  struct Case
  {
    std::string name;
    const char* type;
    std::string expected;  // "" when not found
  };
  const std::string loose = (root / "loose.png").string();
  // Case is ignored when the name's extension is compared with the type, but the file is then
  // looked up with the type's own spelling: knob.PNG as png finds knob.png, while logo.svg as SVG
  // looks for logo.SVG. That row needs a case-sensitive file system.
  const Case cases[] = {
      {"Roboto-Regular.ttf", "ttf", (resources / "Roboto-Regular.ttf").string()},
      {"knob.PNG", "png", (resources / "knob.png").string()},  // looked up with the type as written
      {"sub/logo.svg", "SVG", ""},  // found only as logo.SVG, which does not exist
      {"sub/logo.svg", "svg", (resources / "sub" / "logo.svg").string()},
      {"shared.ttf", "ttf", (shared / "shared.ttf").string()},
      {"fonts/shared.ttf", "ttf",
       (shared / "shared.ttf").string()},  // the shared folder uses the last component
      {"both.ttf", "ttf", (resources / "both.ttf").string()},  // the bundle comes first
      {"logo.svg", "png", ""},                                 // extension differs from the type
      {loose, "png", loose},                                   // a plain path
      {loose, "ttf", loose},  // plain paths skip the extension test
      {"ttf", "ttf", ""},     // all extension, no name
      {"missing.ttf", "ttf", ""},
      {"", "ttf", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name + " as " + c.type);
    // The old text must be gone after a failed lookup as well, so a caller cannot mistake it for a
    // result.
    WDL_StringBuf path("stale");
    EXPECT_EQ(FindResourcePath(c.name.c_str(), c.type, path, kBundleId, nullptr, "Shared"),
              !c.expected.empty());
    EXPECT_EQ(path.Get(), c.expected);
  }
}

TEST_F(PathsTest, EachLookupStepFailsCleanly)
{
  WDL_StringBuf path("stale");
  EXPECT_FALSE(FindBundleResourcePath("knob.png", "png", path, "com.nobody.Missing"));
  EXPECT_STREQ(path.Get(), "");
  EXPECT_FALSE(FindSharedResourcePath("shared.ttf", "ttf", path, ""));
  EXPECT_FALSE(FindSharedResourcePath("shared.ttf", "ttf", path, nullptr));
  EXPECT_FALSE(FindResourcePath(nullptr, "ttf", path, kBundleId, nullptr, "Shared"));
  // The same file is found once the folder is named, so the two failures above came from the
  // missing folder name.
  EXPECT_TRUE(FindSharedResourcePath("shared.ttf", "ttf", path, "Shared"));
}

TEST_F(PathsTest, InsideAnAuv3ExtensionResourcesComeFromTheContainingApplication)
{
  // App.app/Contents/PlugIns/Ext.appex: two levels above the extension is the application's Contents.
  const fs::path contents = root / "App.app" / "Contents";
  const fs::path extension = contents / "PlugIns" / "Ext.appex";
  fs::create_directories(extension / "Contents" / "Resources");
  fs::create_directories(contents / "Resources");
  Write(extension / "Contents" / "Info.plist",
        "<plist><dict><key>CFBundleIdentifier</key><string>com.fernwicket.QuillotronAUv3</string></"
        "dict></plist>");
  // Both places hold a knob.png, so the lookup succeeds either way and only the returned path
  // tells which one was used.
  Write(extension / "Contents" / "Resources" / "knob.png", "the extension's own copy");
  Write(contents / "Resources" / "knob.png", "the application's copy");

  EXPECT_FALSE(IsAuv3AppExtension()) << "the test program is no extension";
  // The main bundle decides whether the process counts as an extension, so the answer changes
  // within one run.
  SetEnv("QUILLOTRON_MAIN_BUNDLE", extension.string());
  EXPECT_TRUE(IsAuv3AppExtension());

  WDL_StringBuf path;
  EXPECT_TRUE(FindBundleResourcePath("knob.png", "png", path, "com.fernwicket.QuillotronAUv3"));
  EXPECT_EQ(fs::path(path.Get()), contents / "Resources" / "knob.png");
}

TEST_F(PathsTest, BundleFolders)
{
  WDL_StringBuf path;
  BundleResourcesPath(path, kBundleId);
  EXPECT_EQ(fs::path(path.Get()), resources);
  BundleParentFolderPath(path, kBundleId);
  // Compared as text because the trailing slash is part of the result.
  EXPECT_EQ(std::string(path.Get()), (root / "bundles").string() + "/");
  BundleExecutablePath(path, kBundleId);
  EXPECT_EQ(fs::path(path.Get()), bundle / "Contents" / "MacOS" / "Paths");

  // The three lookups differ on failure: the executable and parent folder calls leave the buffer
  // alone, while the resources call empties it. A caller of the first two must clear the buffer
  // beforehand to notice a miss.
  path.Set("unchanged");
  BundleExecutablePath(path, "com.nobody.Missing");
  BundleParentFolderPath(path, "com.nobody.Missing");
  EXPECT_STREQ(path.Get(), "unchanged");
  BundleResourcesPath(path, "com.nobody.Missing");
  EXPECT_STREQ(path.Get(), "");
}

TEST_F(PathsTest, UserFolders)
{
  WDL_StringBuf path;
  UserPresetsPath(path, "M", "P");
  EXPECT_EQ(std::string(path.Get()), (root / "data").string() + "/Audio/Presets/M/P/");
  // The list is split at the colon and its entries serve different calls: the first is the base
  // for shared presets, the second is the system-wide support folder.
  SetEnv("XDG_DATA_DIRS", (root / "local").string() + ":" + (root / "system").string());
  UserPresetsPath(path, "M", "P", true);
  EXPECT_EQ(std::string(path.Get()), (root / "local").string() + "/Audio/Presets/M/P/");
  AppSupportPath(path, true);
  EXPECT_EQ(fs::path(path.Get()), root / "system");
  MusicPath(path);
  EXPECT_EQ(fs::path(path.Get()), root / "Music");
  HomePath(path);
  EXPECT_EQ(fs::path(path.Get()), root);
  AppSupportSubfolderPath(path, "Quillotron");
  // Unlike the presets paths, this one ends without a slash, so a caller must add one before a
  // file name.
  EXPECT_EQ(std::string(path.Get()), (root / "data").string() + "/Quillotron");
}

TEST_F(PathsTest, EnvironmentTests)
{
  // SetUp's process name and home folder give the negative answers; the changes below turn both
  // around.
  EXPECT_FALSE(IsOutOfProcessAppExtension());
  EXPECT_FALSE(IsSandboxed());
  SetEnv("QUILLOTRON_PROCESS_NAME", "AUHostingServiceXPC_arrow");
  // Library/Containers is where macOS keeps the home folders of sandboxed applications.
  SetEnv("HOME", (root / "Library/Containers/com.host/Data").string());
  EXPECT_TRUE(IsOutOfProcessAppExtension());
  EXPECT_TRUE(IsSandboxed());
}

}  // namespace
}  // namespace iplug
