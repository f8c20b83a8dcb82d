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
    const auto id = static_cast<AudioUnitParameterID>(index);
    const OSStatus status = unit.SetParameter(id, static_cast<AudioUnitParameterValue>(value));
    if (status != noErr)
    {
      std::fprintf(stderr, "quillotron-host: the plug-in refused --set %d=%g (status %d)\n", index,
                   value, static_cast<int>(status));
      return 1;
    }
    // The unit clamps a value outside the parameter's range; the user hears what it kept.
    AudioUnitParameterInfo info = {};
    AudioUnitParameterValue kept = 0;
    if (unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != noErr ||
        unit.GetParameter(id, &kept) != noErr)
      continue;
    if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
      CFRelease(info.cfNameString);
    if (info.unitName)
      CFRelease(info.unitName);
    if (value < info.minValue || value > info.maxValue)
      std::fprintf(stderr,
                   "quillotron-host: --set %d=%g is outside the parameter's range %g to %g; "
                   "clamped to %g\n",
                   index, value, static_cast<double>(info.minValue),
                   static_cast<double>(info.maxValue), static_cast<double>(kept));
  }
  return 0;
}

}  // namespace host
