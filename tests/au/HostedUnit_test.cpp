// The host's side of loading a plug-in: a user may name the module file or the bundle folder
// around it, as a workstation's plug-in list shows bundles.

#include <gtest/gtest.h>

#include <filesystem>

#include "HostedUnit.h"
#include "compat/TempFolder.h"

namespace
{
using host::EntryRoute;
using host::HostedUnit;
using host::ModulePathOf;

const std::string kBundle = std::string(QUILLOTRON_BUILD_DIR) + "/TestEffect.component";
const std::string kModule = kBundle + "/Contents/MacOS/TestEffect";

TEST(HostedUnit, ABundleFolderOpensTheModuleInside)
{
  for (EntryRoute route : {EntryRoute::kFactory, EntryRoute::kComponent})
    for (const std::string& path : {kBundle, kBundle + "/"})
    {
      std::string error;
      auto unit = HostedUnit::Open(path, route, error);
      ASSERT_TRUE(unit) << path << ": " << error;
      Float64 latency = 0;
      EXPECT_EQ(unit->Get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), noErr)
          << path;
      EXPECT_GT(latency, 0.0) << path;
    }
}

TEST(HostedUnit, ABundlesModuleIsItsExecutableOrNamedAfterTheBundle)
{
  TempFolder temp;
  const std::filesystem::path named =
      temp.WriteBundle("Named.component", "com.example.named");  // names "Module"
  temp.Write("Bare.component/Contents/Resources/readme.txt", "no Info.plist");
  const std::filesystem::path bare = temp.Path() / "Bare.component";

  EXPECT_EQ(ModulePathOf(named.string()), (named / "Contents/MacOS/Module").string());
  EXPECT_EQ(ModulePathOf(bare.string()), (bare / "Contents/MacOS/Bare").string());
  EXPECT_EQ(ModulePathOf(bare.string() + "/"), (bare / "Contents/MacOS/Bare").string());
  EXPECT_EQ(ModulePathOf(kModule), kModule);  // a module file stands for itself
  EXPECT_EQ(ModulePathOf("/no/such/file"), "/no/such/file");

  // A folder without its module is refused with a message that says what was looked for.
  std::string error;
  EXPECT_FALSE(HostedUnit::Open(bare.string(), EntryRoute::kFactory, error));
  EXPECT_NE(error.find("holds no module"), std::string::npos) << error;
  EXPECT_NE(error.find("Contents/MacOS/Bare"), std::string::npos) << error;
}

}  // namespace
