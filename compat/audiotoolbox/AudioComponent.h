#pragma once
// AudioComponent: the factory route by which a host opens a plug-in. The host registers a
// module's factory with AudioComponentRegister, then AudioComponentInstanceNew calls the factory
// for a plug-in interface record and its Open; every later call goes through the record's Lookup.
#include "CFBase.h"
#include "Components.h"

typedef struct AudioComponentRecord* AudioComponent;
typedef ComponentInstance AudioComponentInstance;

struct AudioComponentDescription
{
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

// A method returned by Lookup; the real function takes the interface record first and then the
// arguments of its AudioUnit call, and is called through its own type.
typedef OSStatus (*AudioComponentMethod)(void* self, ...);

struct AudioComponentPlugInInterface
{
  OSStatus (*Open)(void* self, AudioComponentInstance instance);  // [main-thread]
  OSStatus (*Close)(void* self);                                  // [main-thread]
  AudioComponentMethod (*Lookup)(SInt16 selector);                // [any-thread]
  void* reserved;
};

typedef AudioComponentPlugInInterface* (*AudioComponentFactoryFunction)(
    const AudioComponentDescription* description);

extern "C"
{

  // [main-thread] Makes a factory known under a description, a name and a version; NULL when the
  // factory is NULL. The component lives as long as the process.
  AudioComponent AudioComponentRegister(const AudioComponentDescription* description,
                                        CFStringRef name, UInt32 version,
                                        AudioComponentFactoryFunction factory);
  // [any-thread] The next registered component after `component` (NULL: from the first) whose
  // description matches; zero fields of the wanted description match anything.
  AudioComponent AudioComponentFindNext(AudioComponent component,
                                        const AudioComponentDescription* wanted);
  // [any-thread]
  OSStatus AudioComponentGetVersion(AudioComponent component, UInt32* version);
  // [main-thread] Calls the factory, then Open. A factory that returns NULL gives -50 (paramErr).
  // When Open fails, Close is still called (so the plug-in can free its record) and Open's status
  // is returned with a NULL instance.
  OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentInstance* instance);
  // [main-thread] Calls Close, then frees the instance.
  OSStatus AudioComponentInstanceDispose(AudioComponentInstance instance);
}  // extern "C"
