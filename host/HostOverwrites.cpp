#include "HostOverwrites.h"

#include <filesystem>

#include "HostCommands.h"
#include "HostedUnit.h"

namespace host
{

namespace
{
// The bundle folder around a module at <bundle>/Contents/MacOS/<name>; "" for a bare module.
std::string BundleFolderOf(const std::string& modulePath)
{
  const std::filesystem::path macos = std::filesystem::path(modulePath).parent_path();
  const std::filesystem::path contents = macos.parent_path();
  if (macos.filename() != "MacOS" || contents.filename() != "Contents")
    return "";
  return contents.parent_path().empty() ? "." : contents.parent_path().string();
}
}  // namespace

int RefuseOverwrites(const HostOptions& options, const std::vector<files::OptionPath>& outputs,
                     std::vector<files::OptionPath> inputs)
{
  // The plug-in reads its module and everything in its bundle, by any of their names.
  const std::string module = ModulePathOf(options.mPluginPath);
  const std::string bundle = BundleFolderOf(module);
  if (bundle.empty())
    inputs.push_back({"--plugin", module});  // also while it does not exist
  const std::string message =
      files::OutputOverInput(outputs, inputs, files::FindPluginFiles("--plugin", module, bundle));
  if (message.empty())
    return 0;
  Say(message);
  return 2;
}

}  // namespace host
