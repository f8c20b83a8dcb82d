#pragma once
// The Component Manager: the older route by which a host reaches a component through one entry
// function that receives every call as a selector and a parameter block.
//
// The parameter block as this stand-in fills it (the layout a component reads):
//   byte 0 flags, byte 1 the size of the arguments in bytes, bytes 2-3 the selector (SInt16),
//   bytes 8-15 the component instance, bytes 16, 24, 32, ... the call's arguments in the order of
//   its parameters, one 8-byte word each. Integers are widened to 64 bits (signed ones with their
//   sign), pointers stored as addresses, a Float32 in the low 4 bytes of its word.
// The can-do call's queried selector is therefore its first argument, at byte 16.
#include <cstring>
#include <type_traits>

#include "MacTypes.h"

typedef SInt32 ComponentResult;
typedef struct ComponentRecord* Component;
typedef struct ComponentInstanceRecord* ComponentInstance;

struct ComponentParameters
{
  UInt8 flags;
  UInt8 paramSize;  // bytes of arguments
  SInt16 what;      // the selector
  UInt32 padding;
  long params[8];  // params[0] the instance, then the arguments
};

typedef ComponentResult (*ComponentRoutineProcPtr)(ComponentParameters* params, Handle storage);
typedef ComponentRoutineProcPtr ComponentRoutineUPP;

struct ComponentDescription
{
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

enum : SInt16
{
  kComponentOpenSelect = -1,
  kComponentCloseSelect = -2,
  kComponentCanDoSelect = -3,
  kComponentVersionSelect = -4,
};

enum : OSStatus
{
  badComponentInstance = static_cast<OSStatus>(0x80008001),
  badComponentSelector = static_cast<OSStatus>(0x80008002),
};

// The word for one argument, as the stand-in packs it. [any-thread]
template <class T>
long ComponentArgumentWord(T value)
{
  if constexpr (std::is_floating_point_v<T>)
  {
    long word = 0;
    std::memcpy(&word, &value, sizeof value);
    return word;
  }
  else if constexpr (std::is_pointer_v<T>)
  {
    return reinterpret_cast<long>(value);
  }
  else
  {
    return static_cast<long>(value);
  }
}

// The argument word i (0 = the first argument, at byte 16) as type T. [any-thread]
template <class T>
T ComponentArgument(const ComponentParameters* params, int i)
{
  const long word = params->params[1 + i];
  if constexpr (std::is_floating_point_v<T>)
  {
    static_assert(sizeof(T) <= sizeof word);
    T value;
    std::memcpy(&value, &word, sizeof value);
    return value;
  }
  else if constexpr (std::is_pointer_v<T>)
  {
    return reinterpret_cast<T>(word);
  }
  else
  {
    return static_cast<T>(word);
  }
}

extern "C"
{

  // [main-thread] Makes an entry function known as a component; NULL when the entry is NULL. The
  // name, info and icon handles are not used.
  Component RegisterComponent(ComponentDescription* description, ComponentRoutineUPP entry,
                              SInt16 global, Handle name, Handle info, Handle icon);
  // [main-thread] Calls the entry with the open selector (instance at bytes 8 and 16, no storage
  // yet); on a non-zero result the instance is closed again and the result returned.
  OSErr OpenAComponent(Component component, ComponentInstance* instance);
  // [main-thread] Calls the entry with the close selector, then frees the instance.
  OSErr CloseComponent(ComponentInstance instance);
  // [main-thread] The can-do and version selectors.
  ComponentResult CallComponentCanDo(ComponentInstance instance, SInt16 selector);
  ComponentResult CallComponentVersion(ComponentInstance instance);
  // [any-thread] The storage handed to the entry with every call; the component sets it at open.
  // For an instance made by an AudioComponent factory it is the plug-in interface record.
  Handle GetComponentInstanceStorage(ComponentInstance instance);
  void SetComponentInstanceStorage(ComponentInstance instance, Handle storage);

}  // extern "C"
