/*
 * Keeps a process-wide list of plug-in factories, searches it, and opens and closes instances made
 * by them. Records are appended and not removed, so a component pointer stays valid after the
 * mutex is released. The mutex covers only the list: the factory, Open and Close run without it.
 */
#include "AudioComponent.h"

#include <mutex>
#include <new>
#include <vector>

#include "CFString.h"
#include "ComponentInstanceRecord.h"

namespace
{

std::mutex gRegistryMutex;
std::vector<AudioComponentRecord*>& Registry()
{
  static auto* components = new std::vector<AudioComponentRecord*>;
  return *components;
}

// Only type, subtype and manufacturer are compared; the flags and their mask play no part.
bool Matches(const AudioComponentDescription& have, const AudioComponentDescription& want)
{
  return (!want.componentType || want.componentType == have.componentType) &&
         (!want.componentSubType || want.componentSubType == have.componentSubType) &&
         (!want.componentManufacturer || want.componentManufacturer == have.componentManufacturer);
}

}  // namespace

AudioComponent AudioComponentRegister(const AudioComponentDescription* description,
                                      CFStringRef name, UInt32 version,
                                      AudioComponentFactoryFunction factory)
{
  if (!factory)
    return nullptr;
  // A string with no direct UTF-8 pointer gives an empty name. The record copies the text.
  const char* text = CFStringGetCStringPtr(name, kCFStringEncodingUTF8);
  auto* component = new AudioComponentRecord{
      description ? *description : AudioComponentDescription{}, text ? text : "", version, factory};
  std::lock_guard lock(gRegistryMutex);
  Registry().push_back(component);
  return component;
}

AudioComponent AudioComponentFindNext(AudioComponent component,
                                      const AudioComponentDescription* wanted)
{
  const AudioComponentDescription any{};
  std::lock_guard lock(gRegistryMutex);
  // The match test comes before this flag is raised, so the start component itself is not
  // returned: with A, B, C registered and B given, only C is tested. An unknown start component
  // yields NULL.
  bool passed = component == nullptr;
  for (AudioComponentRecord* candidate : Registry())
  {
    if (passed && Matches(candidate->description, wanted ? *wanted : any))
      return candidate;
    if (candidate == component)
      passed = true;
  }
  return nullptr;
}

OSStatus AudioComponentGetVersion(AudioComponent component, UInt32* version)
{
  if (!component || !version)
    return paramErr;
  *version = component->version;
  return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentInstance* instance)
{
  if (!instance)
    return paramErr;
  *instance = nullptr;
  if (!component)
    return paramErr;
  AudioComponentPlugInInterface* plugIn = component->factory(&component->description);
  if (!plugIn)
    return paramErr;
  auto* record = new (std::nothrow) ComponentInstanceRecord;
  if (!record)
  {
    // Here Close follows the factory without any Open, so a plug-in's Close must cope with that.
    plugIn->Close(plugIn);
    return paramErr;
  }
  // Set before Open, so that calls the plug-in makes on its instance during Open already reach
  // Lookup.
  record->plugIn = plugIn;
  const OSStatus status = plugIn->Open(plugIn, record);
  if (status != noErr)
  {
    plugIn->Close(plugIn);
    delete record;
    return status;
  }
  *instance = record;
  return noErr;
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance instance)
{
  if (!instance || !instance->plugIn)
    return paramErr;
  // The record is freed whatever Close returns, so the handle is dead even when an error comes
  // back.
  const OSStatus status = instance->plugIn->Close(instance->plugIn);
  delete instance;
  return status;
}
