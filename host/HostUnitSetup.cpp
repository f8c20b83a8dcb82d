// What every command that plays or saves does first: open the unit, then apply --set.

#include "HostCommands.h"

#include <cstdio>

namespace host
{

std::unique_ptr<HostedUnit> OpenUnitOrSay(const HostOptions& options)
{
  std::string error;
  std::unique_ptr<HostedUnit> unit = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
  if (!unit)
    std::fprintf(stderr, "quillotron-host: %s\n", error.c_str());
  return unit;
}

int ApplySettings(HostedUnit& unit, const HostOptions& options)
{
  for (const auto& [index, value] : options.mSettings)
  {
    const OSStatus status = unit.SetParameter(static_cast<AudioUnitParameterID>(index),
                                              static_cast<AudioUnitParameterValue>(value));
    if (status != noErr)
    {
      std::fprintf(stderr, "quillotron-host: the plug-in refused --set %d=%g (status %d)\n", index,
                   value, static_cast<int>(status));
      return 1;
    }
  }
  return 0;
}

}  // namespace host
