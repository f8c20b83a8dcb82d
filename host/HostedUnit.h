#pragma once
// One plug-in unit as a host sees it: a module loaded with dlopen and reached only through its
// exported entry points, by either route a workstation may take:
// - the factory route (<Name>_Factory): an instance record whose Lookup hands out one function
//   per selector;
// - the component route (<Name>_Entry): one function that takes every call as a selector and a
//   block of argument words.
// Every call is [main-thread] except Render, MIDIEvent, SysEx and ScheduleParameters, which a host
// makes from its render thread.

#include <memory>
#include <string>

#include "AudioToolbox.h"
#include "CoreFoundation.h"

namespace host
{

enum class EntryRoute
{
  kFactory,
  kComponent,
};

class HostedUnit
{
public:
  // Loads the module (once per process) and opens a unit from it; a bundle folder stands for the
  // module inside it. Null, with a message in error, when the module, its entry point or the open
  // fails.
  static std::unique_ptr<HostedUnit> Open(const std::string& modulePath, EntryRoute route,
                                          std::string& error);
  // The same for entry points linked into the program itself (the fuzzers take this road): they
  // are registered once per name.
  static std::unique_ptr<HostedUnit> OpenLinked(const std::string& name,
                                                AudioComponentFactoryFunction factory,
                                                ComponentRoutineUPP entry, EntryRoute route,
                                                std::string& error);
  ~HostedUnit();  // closes the unit

  HostedUnit(const HostedUnit&) = delete;
  HostedUnit& operator=(const HostedUnit&) = delete;

  AudioUnit Unit() const { return mInstance; }

  OSStatus Initialize();
  OSStatus Uninitialize();
  OSStatus Reset();
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32* size, Boolean* writable);
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       void* data, UInt32* size);
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                       const void* data, UInt32 size);
  OSStatus GetParameter(AudioUnitParameterID id, AudioUnitParameterValue* value);
  OSStatus SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);
  OSStatus ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count);
  OSStatus Render(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus,
                  UInt32 frames, AudioBufferList* buffers);
  OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);
  OSStatus SysEx(const UInt8* data, UInt32 length);
  OSStatus AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                               void* refCon);
  OSStatus RemovePropertyListenerWithUserData(AudioUnitPropertyID id,
                                              AudioUnitPropertyListenerProc proc, void* refCon);
  OSStatus AddRenderNotify(AURenderCallback proc, void* refCon);
  OSStatus RemoveRenderNotify(AURenderCallback proc, void* refCon);

  // Convenience for fixed-size properties.
  template <class T>
  OSStatus Get(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, T& value)
  {
    UInt32 size = sizeof(T);
    return GetProperty(id, scope, element, &value, &size);
  }
  template <class T>
  OSStatus Set(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
               const T& value)
  {
    return SetProperty(id, scope, element, &value, sizeof(T));
  }

  // Sets the sample rate, a float stereo (or channels-wide) output format on bus 0 and the maximum
  // frames per render. The first refusal is returned.
  OSStatus Configure(double sampleRate, UInt32 maxFrames, UInt32 outputChannels);

private:
  HostedUnit() = default;
  static std::unique_ptr<HostedUnit> OpenFrom(AudioComponent component, Component entryComponent,
                                              EntryRoute route, std::string& error);

  EntryRoute mRoute = EntryRoute::kFactory;
  AudioComponentInstance mInstance = nullptr;
};

// The module file a path names: the path itself, or for a bundle folder its
// Contents/MacOS/<CFBundleExecutable>, or Contents/MacOS/<the bundle's name> when the Info.plist
// names no executable.
std::string ModulePathOf(const std::string& path);

// The entry points of a module are named after its file: .../MacOS/Quillotron exports
// Quillotron_Factory and Quillotron_Entry.
std::string ModuleNameOf(const std::string& modulePath);

// The only sample format the binding produces: 32-bit float, packed, one buffer per channel.
AudioStreamBasicDescription FloatStreamFormat(double sampleRate, UInt32 channels);

}  // namespace host
