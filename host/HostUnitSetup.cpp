// What every command that plays or saves does first: open the unit, set it up, apply --set.

#include "HostCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HostWords.h"

namespace host
{

namespace
{
// The instrument's render paths by the names QUILLOTRON_RENDER_PATH takes, and whether this
// processor runs each: the engine's own test, which a host cannot call through the entry points.
struct RenderPath
{
  // The spelling must match the environment variable exactly, as SayRenderPathChoice compares with
  // strcmp.
  const char* name;
  bool (*runs)();
};
// Order matters: FastestRenderPath searches from the end, so a faster path belongs after a slower
// one. The lambdas capture nothing, which lets them convert to plain function pointers.
constexpr RenderPath kRenderPaths[] = {
    {"plain", [] { return true; }},
    {"avx2", [] { return __builtin_cpu_supports("avx2") != 0; }},
    {"avx512",
     []
     {
       // All four features are required; a processor with avx512f but without avx512dq falls back
       // to avx2.
       return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
              __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
     }},
};

// The engine's choice when nothing usable is asked: the fastest path the processor runs.
const char* FastestRenderPath()
{
  for (auto p = std::rbegin(kRenderPaths); p != std::rend(kRenderPaths); ++p)
    if (p->runs())
      return p->name;
  return "plain";
}
}  // namespace

// The message is passed as an argument and not as the format, so a percent sign in a path prints
// literally.
void Say(const std::string& message)
{
  std::fprintf(stderr, "quillotron-host: %s\n", message.c_str());
}

// Null means that the reason has already been printed, so callers return without a message of
// their own.
std::unique_ptr<HostedUnit> OpenUnitOrSay(const HostOptions& options)
{
  std::string error;
  std::unique_ptr<HostedUnit> unit = HostedUnit::Open(options.mPluginPath, options.mRoute, error);
  if (!unit)
    Say(error);
  return unit;
}

// Returns a unit ready to render, or null after a message. The steps build on each other: the
// format first, then the saved state, then single settings over it, and Initialize last. An early
// return destroys the unit.
std::unique_ptr<HostedUnit> SetUpUnit(const HostOptions& options)
{
  // Seeded before the plug-in is opened, so numbers drawn from std::rand while it opens already
  // follow the seed.
  if (options.mHasSeed)
    std::srand(options.mSeed);
  std::unique_ptr<HostedUnit> unit = OpenUnitOrSay(options);
  if (!unit)
    return nullptr;
  const auto block = static_cast<UInt32>(options.mBlockFrames);
  if (OSStatus status = unit->Configure(options.mSampleRate, block, kRenderedChannels))
  {
    Say("the plug-in refused the format (" + std::to_string(std::lround(options.mSampleRate)) +
        " Hz, " + std::to_string(block) + " frames, status " + std::to_string(status) + ")");
    return nullptr;
  }
  // Restored before the settings: the other way round, the file's values would replace what --set
  // asked for.
  if (!options.mStatePath.empty() && RestoreStateFile(*unit, options.mStatePath) != 0)
    return nullptr;
  if (ApplySettings(*unit, options) != 0)
    return nullptr;
  if (OSStatus status = unit->Initialize())
  {
    Say("the plug-in failed to initialize (status " + std::to_string(status) + ")");
    return nullptr;
  }
  return unit;
}

std::string PluginNameOf(const HostOptions& options)
{
  return ModuleNameOf(ModulePathOf(options.mPluginPath));
}

// Asks for the size in bytes, then fetches the list: 12 bytes make room for 3 ids. An empty list
// is a success and needs no second call.
bool ParameterIds(HostedUnit& unit, std::vector<AudioUnitParameterID>& ids)
{
  UInt32 size = 0;
  Boolean writable = false;
  ids.clear();
  if (unit.GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                           &writable) != noErr)
    return false;
  ids.resize(size / sizeof(AudioUnitParameterID));
  return ids.empty() || unit.GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global,
                                         0, ids.data(), &size) == noErr;
}

int ApplySettings(HostedUnit& unit, const HostOptions& options)
{
  std::vector<AudioUnitParameterID> ids;
  // The list serves only to check ids, so a run without --set does not ask for it.
  if (!options.mSettings.empty())
    ParameterIds(unit, ids);
  for (const auto& [index, value] : options.mSettings)
  {
    const auto id = static_cast<AudioUnitParameterID>(index);
    // Looked up in the list and not compared with a range, because ids may have gaps. The lowest
    // and highest are shown just as a hint.
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
    {
      if (ids.empty())
        std::fprintf(stderr, "quillotron-host: no parameter %d (the plug-in lists none)\n", index);
      else
        std::fprintf(stderr, "quillotron-host: no parameter %d (%u to %u; info lists them)\n",
                     index, *std::min_element(ids.begin(), ids.end()),
                     *std::max_element(ids.begin(), ids.end()));
      // Stops at the first failure; settings applied before it stay in the unit.
      return 1;
    }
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
    // The value is already set, and what follows only serves the clamping message, so a refusal
    // here is not an error.
    if (unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != noErr ||
        unit.GetParameter(id, &kept) != noErr)
      continue;
    // The name is the host's to release only when the flag says so.
    if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
      CFRelease(info.cfNameString);
    if (info.unitName)
      CFRelease(info.unitName);
    // Tests the value asked for, and reports the one read back: in a range of 0 to 1, asking 1.5
    // prints the kept value, 1 if the unit clamps.
    if (value < info.minValue || value > info.maxValue)
      std::fprintf(stderr,
                   "quillotron-host: --set %d=%g is outside the parameter's range %g to %g; "
                   "clamped to %g\n",
                   index, value, static_cast<double>(info.minValue),
                   static_cast<double>(info.maxValue), static_cast<double>(kept));
  }
  return 0;
}

// Prints only when the variable asks for something that cannot be had; unset, empty or usable
// values pass in silence.
void SayRenderPathChoice()
{
  const char* asked = std::getenv("QUILLOTRON_RENDER_PATH");
  if (!asked || !*asked)
    return;
  const auto known = std::find_if(std::begin(kRenderPaths), std::end(kRenderPaths),
                                  [&](const RenderPath& p) { return !std::strcmp(p.name, asked); });
  // An unknown word can hold anything, so it goes through Excerpt. In the other branch the text
  // equals a name in the table and is printed as it is.
  if (known == std::end(kRenderPaths))
    std::fprintf(stderr,
                 "quillotron-host: QUILLOTRON_RENDER_PATH takes plain, avx2 or avx512, not '%s'; "
                 "the instrument renders on %s, the fastest path this processor runs\n",
                 Excerpt(asked).c_str(), FastestRenderPath());
  else if (!known->runs())
    std::fprintf(stderr,
                 "quillotron-host: QUILLOTRON_RENDER_PATH=%s is a path this processor does not "
                 "run; the instrument renders on %s, the fastest it runs\n",
                 asked, FastestRenderPath());
}

}  // namespace host
