// quillotron-host info: what a host learns of a unit through its properties.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "HostText.h"
#include "HostedUnit.h"

namespace host
{

namespace
{
std::string ClumpName(HostedUnit& unit, UInt32 clump)
{
  AudioUnitParameterNameInfo info = {clump, kAudioUnitParameterName_Full, nullptr};
  if (unit.Get(kAudioUnitProperty_ParameterClumpName, kAudioUnitScope_Global, 0, info) != noErr)
    return "";
  return TakeString(info.outName);
}

void PrintParameter(HostedUnit& unit, AudioUnitParameterID id)
{
  AudioUnitParameterInfo info = {};
  if (unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) != noErr)
  {
    std::printf("{\"id\":%u, \"error\":\"no parameter info\"}\n", id);
    return;
  }
  const std::string name =
      info.cfNameString ? TakeString(info.cfNameString) : std::string(info.name);
  const std::string unitName = info.unitName ? TakeString(info.unitName) : "";
  const std::string group = (info.flags & kAudioUnitParameterFlag_HasClump)
                                ? ClumpName(unit, info.clumpID)
                                : std::string();

  std::string line = "{\"id\":" + std::to_string(id) + ", \"name\":" + JsonString(name) +
                     ", \"group\":" + JsonString(group) + ", \"unit\":" + std::to_string(info.unit);
  if (!unitName.empty())
    line += ", \"unitName\":" + JsonString(unitName);
  line += ", \"min\":" + JsonNumber(info.minValue) + ", \"max\":" + JsonNumber(info.maxValue) +
          ", \"default\":" + JsonNumber(info.defaultValue) +
          ", \"flags\":" + std::to_string(info.flags);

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
    CFRelease(values);
  }
  std::printf("%s}\n", line.c_str());
}
}  // namespace

int RunInfo(const HostOptions& options)
{
  auto unit = OpenUnitOrSay(options);
  if (!unit)
    return 1;

  CFPropertyListRef state = nullptr;
  if (unit->Get(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, state) != noErr || !state)
  {
    std::fprintf(stderr, "quillotron-host: the plug-in gave no state to identify it by\n");
    return 1;
  }
  const SInt32 version = DictionaryNumber(state, "version");
  auto code = [&](const char* key)
  { return FourCCText(static_cast<UInt32>(DictionaryNumber(state, key))); };
  std::printf("plugin: %s (%s %s %s), version %d.%d.%d\n",
              ModuleNameOf(options.mPluginPath).c_str(), code("type").c_str(),
              code("subtype").c_str(), code("manufacturer").c_str(), (version >> 16) & 0xFFFF,
              (version >> 8) & 0xFF, version & 0xFF);
  CFRelease(state);

  UInt32 inputs = 0, outputs = 0, size = 0;
  Boolean writable = false;
  unit->Get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, inputs);
  unit->Get(kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, outputs);
  std::string io;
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
        io += std::to_string(c.inChannels) + "-" + std::to_string(c.outChannels);
      }
  }
  Float64 latency = 0, tail = 0;
  unit->Get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency);
  unit->Get(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, tail);
  std::printf("io: %s, input buses %u, output buses %u, latency %.6f s, tail %.6f s\n", io.c_str(),
              inputs, outputs, latency, tail);

  if (unit->GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size,
                            &writable) != noErr)
  {
    std::fprintf(stderr, "quillotron-host: the plug-in lists no parameters\n");
    return 1;
  }
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  if (!ids.empty() && unit->GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                        ids.data(), &size) != noErr)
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
