#pragma once
// What the stand-in keeps for a registered component and an open instance, and how a call
// reaches an instance by either route. Not a platform interface.
#include <string>

#include "AudioComponent.h"
#include "Components.h"

struct ComponentRecord
{
  ComponentDescription description;
  ComponentRoutineUPP entry;
};

struct AudioComponentRecord
{
  AudioComponentDescription description;
  std::string name;
  UInt32 version;
  AudioComponentFactoryFunction factory;
};

struct ComponentInstanceRecord
{
  // Factory route: the record the factory returned; calls go through its Lookup.
  AudioComponentPlugInInterface* plugIn = nullptr;
  // Component Manager route: the entry function and the storage the component set at open.
  Component component = nullptr;
  Handle storage = nullptr;
};

namespace compat
{

// Calls a selector on an instance with the arguments of its AudioUnit call. [any-thread];
// allocates nothing and takes no lock, so it serves render calls too.
template <class... Args>
OSStatus CallInstance(ComponentInstance instance, SInt16 selector, Args... args)
{
  if (!instance)
    return badComponentInstance;
  if (instance->plugIn)
  {
    AudioComponentMethod method = instance->plugIn->Lookup(selector);
    if (!method)
      return badComponentSelector;
    using Method = OSStatus (*)(void*, Args...);
    return reinterpret_cast<Method>(method)(instance->plugIn, args...);
  }
  if (!instance->component)
    return badComponentInstance;
  static_assert(sizeof...(Args) < 8, "the parameter block holds seven arguments");
  ComponentParameters params{};
  params.what = selector;
  params.paramSize = static_cast<UInt8>(sizeof(long) * sizeof...(Args));
  params.params[0] = reinterpret_cast<long>(instance);
  int i = 1;
  ((params.params[i++] = ComponentArgumentWord(args)), ...);
  return instance->component->entry(&params, instance->storage);
}

}  // namespace compat
