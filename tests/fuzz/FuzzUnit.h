#pragma once
// The instrument as a host reaches it: through the two entry points the module exports, here
// linked into the fuzzer, by either route. Shared by the targets that fuzz the binding.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "HostedUnit.h"

extern "C" AudioComponentPlugInInterface* Quillotron_Factory(const AudioComponentDescription*);
extern "C" OSStatus Quillotron_Entry(ComponentParameters* params, Handle storage);

namespace fuzz
{

inline std::unique_ptr<host::HostedUnit> OpenInstrument(bool componentRoute)
{
  std::string error;
  auto unit = host::HostedUnit::OpenLinked(
      "Quillotron", Quillotron_Factory, Quillotron_Entry,
      componentRoute ? host::EntryRoute::kComponent : host::EntryRoute::kFactory, error);
  if (!unit)
    std::fprintf(stderr, "%s\n", error.c_str());
  FUZZ_CHECK(unit);
  return unit;
}

// One unit stays open for the whole run, as in a workstation with the instrument on a track:
// the instances share their tables, so each input's unit opens warm instead of building them.
// Call it before counting live objects.
inline void KeepInstrumentWarm()
{
  static const std::unique_ptr<host::HostedUnit> keeper = OpenInstrument(false);
}

// Runs one input on a unit of its own, opened by the route the input's first byte names, then
// checks that the unit and everything made for the input let go of every CoreFoundation object.
template <class Body>
void RunOnInstrument(const uint8_t* data, size_t size, Body body)
{
  KeepInstrumentWarm();
  FuzzInput input(data, size);
  const CFIndex liveBefore = CFCompatLiveObjectCount();
  {
    auto unit = OpenInstrument(input.Byte() & 1);
    body(input, *unit);
  }
  FUZZ_CHECK(CFCompatLiveObjectCount() == liveBefore);
}

inline std::vector<AudioUnitParameterID> ParameterIds(host::HostedUnit& unit)
{
  UInt32 size = 0;
  FUZZ_CHECK(unit.GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                  &size, nullptr) == noErr);
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  FUZZ_CHECK(unit.GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                              ids.data(), &size) == noErr);
  return ids;
}

// Every parameter's value, bit for bit comparable.
inline std::vector<AudioUnitParameterValue> ParameterValues(host::HostedUnit& unit)
{
  std::vector<AudioUnitParameterValue> values;
  for (AudioUnitParameterID id : ParameterIds(unit))
  {
    AudioUnitParameterValue value = 0;
    FUZZ_CHECK(unit.GetParameter(id, &value) == noErr);
    values.push_back(value);
  }
  return values;
}

// A parameter's value is finite and inside the range the unit announces for it.
inline void CheckParameterInRange(host::HostedUnit& unit, AudioUnitParameterID id)
{
  AudioUnitParameterInfo info = {};
  AudioUnitParameterValue value = 0;
  FUZZ_CHECK(unit.Get(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, info) == noErr);
  if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
    CFRelease(info.cfNameString);
  if (info.unitName)
    CFRelease(info.unitName);
  FUZZ_CHECK(unit.GetParameter(id, &value) == noErr);
  FUZZ_CHECK(std::isfinite(value) && value >= info.minValue && value <= info.maxValue);
}

}  // namespace fuzz
