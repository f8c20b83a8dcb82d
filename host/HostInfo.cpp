// quillotron-host info: what a host learns of a unit through its properties.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "HostText.h"
#include "HostedUnit.h"
#include "PrintablePath.h"

namespace host
{

namespace
{
// The same struct carries the question and the answer: the clump's number goes in and outName
// comes back. A failure gives an empty name, which is printed as an empty group.
std::string ClumpName(HostedUnit& unit, UInt32 clump)
{
  AudioUnitParameterNameInfo info = {clump, kAudioUnitParameterName_Full, nullptr};
  if (unit.Get(kAudioUnitProperty_ParameterClumpName, kAudioUnitScope_Global, 0, info) != noErr)
    return "";
  return TakeString(info.outName);
}

// Prints one JSON object per line. A parameter without info still gets a line with its id and an
// error, so the lines match the count RunInfo prints before them.
void PrintParameter(HostedUnit& unit, AudioUnitParameterID id)
{
  AudioUnitParameterInfo info = {};
  if (unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != noErr)
  {
    std::printf("{\"id\":%u, \"error\":\"no parameter info\"}\n", id);
    return;
  }
  // The CFString name is preferred; the struct's fixed character field serves units that set none.
  const std::string name =
      info.cfNameString ? TakeString(info.cfNameString) : std::string(info.name);
  const std::string unitName = info.unitName ? TakeString(info.unitName) : "";
  // The clump number is used only when the flag is set; otherwise the group is empty.
  const std::string group = (info.flags & kAudioUnitParameterFlag_HasClump)
                                ? ClumpName(unit, info.clumpID)
                                : std::string();

  // "unit" is the numeric unit code and is always present; "unitName" is added only when the unit
  // supplies a text of its own.
  std::string line = "{\"id\":" + std::to_string(id) + ", \"name\":" + JsonString(name) +
                     ", \"group\":" + JsonString(group) + ", \"unit\":" + std::to_string(info.unit);
  if (!unitName.empty())
    line += ", \"unitName\":" + JsonString(unitName);
  line += ", \"min\":" + JsonNumber(info.minValue) + ", \"max\":" + JsonNumber(info.maxValue) +
          ", \"default\":" + JsonNumber(info.defaultValue) +
          ", \"flags\":" + std::to_string(info.flags);

  // Value names are optional. The flag is tested before asking, and a call that succeeds with a
  // null array leaves "values" out as well.
  CFArrayRef values = nullptr;
  if ((info.flags & kAudioUnitParameterFlag_ValuesHaveStrings) &&
      unit.Get(kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, values) ==
          noErr &&
      values)
  {
    line += ", \"values\":[";
    for (CFIndex i = 0; i < CFArrayGetCount(values); i++)
    {
      auto text = static_cast<CFStringRef>(CFArrayGetValueAtIndex(values, i));
      line += (i ? ", " : "") + JsonString(StringOf(text));
    }
    line += "]";
    // The array is the caller's to release, and its texts have been copied into the line by now.
    CFRelease(values);
  }
  std::printf("%s}\n", line.c_str());
}

// The unit's identity from its saved state: its codes and its version, packed 0xMMMMmmbb; false
// after saying why when the unit gives no state.
bool ReadIdentity(HostedUnit& unit, std::string& codes, std::string& version)
{
  CFPropertyListRef state = nullptr;
  if (unit.Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr || !state)
  {
    std::fprintf(stderr, "quillotron-host: the plug-in gave no state to identify it by\n");
    return false;
  }
  // The three codes are stored as numbers; each is made unsigned before it is spelled as four
  // characters.
  auto code = [&](const char* key)
  { return FourCCText(static_cast<UInt32>(DictionaryNumber(state, key))); };
  codes = code("type") + " " + code("subtype") + " " + code("manufacturer");
  // For example 0x00010203 gives "1.2.3". The first mask also removes the sign bits that the right
  // shift of a negative number brings in.
  const SInt32 packed = DictionaryNumber(state, "version");
  version = std::to_string((packed >> 16) & 0xFFFF) + "." + std::to_string((packed >> 8) & 0xFF) +
            "." + std::to_string(packed & 0xFF);
  CFRelease(state);
  return true;
}
}  // namespace

// The host's own version is printed before the plug-in is opened, so it appears even when opening
// or identifying the plug-in fails and the status is 1.
int RunVersion(const HostOptions& options)
{
  std::printf("quillotron-host %s\n", QUILLOTRON_HOST_VERSION);
  auto unit = OpenUnitOrSay(options);
  std::string codes, version;
  // The null test comes first, so the unit is dereferenced only when there is one.
  if (!unit || !ReadIdentity(*unit, codes, version))
    return 1;
  std::printf("%s %s (%s)\n", files::PrintablePath(PluginNameOf(options)).c_str(), version.c_str(),
              codes.c_str());
  return 0;
}

// Fails only without a unit, its identity or its parameter list. The other properties are
// optional: their statuses are not reported, and the values start at zero or empty.
int RunInfo(const HostOptions& options)
{
  auto unit = OpenUnitOrSay(options);
  std::string codes, version;
  if (!unit || !ReadIdentity(*unit, codes, version))
    return 1;
  std::printf("plugin: %s (%s), version %s\n", files::PrintablePath(PluginNameOf(options)).c_str(),
              codes.c_str(), version.c_str());
  std::printf("module: %s\n", files::PrintablePath(ModulePathOf(options.mPluginPath)).c_str());

  UInt32 inputs = 0, outputs = 0, size = 0;
  Boolean writable = false;
  unit->Get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, inputs);
  unit->Get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, outputs);
  std::string io;
  // The size is asked for first because the number of channel pairs varies by unit; it sets the
  // length of the array that the second call fills.
  if (unit->GetPropertyInfo(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                            &size, &writable) == noErr)
  {
    std::vector<AUChannelInfo> channels(size / sizeof(AUChannelInfo));
    if (unit->GetProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                          channels.data(), &size) == noErr)
      for (const AUChannelInfo& c : channels)
      {
        if (!io.empty())
          io += ' ';
        // A pair with 0 inputs and 2 outputs reads "0-2"; several are separated by blanks.
        io += std::to_string(c.inChannels) + "-" + std::to_string(c.outChannels);
      }
  }
  Float64 latency = 0, tail = 0;
  unit->Get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency);
  unit->Get(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail);
  std::printf("io: %s, input buses %u, output buses %u, latency %.6f s, tail %.6f s\n", io.c_str(),
              inputs, outputs, latency, tail);

  std::vector<AudioUnitParameterID> ids;
  // By this point the lines about the plug-in and its buses are already out, so a failure here
  // gives partial output with status 1.
  if (!ParameterIds(*unit, ids))
  {
    std::fprintf(stderr, "quillotron-host: the plug-in's parameter list could not be read\n");
    return 1;
  }
  std::printf("parameters: %zu\n", ids.size());
  for (AudioUnitParameterID id : ids)
    PrintParameter(*unit, id);
  return 0;
}

}  // namespace host
