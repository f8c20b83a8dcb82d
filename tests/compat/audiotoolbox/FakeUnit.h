/*
 * Both routes end in the same free functions, which take the unit as an untyped self pointer. On
 * the factory route, Factory hands out Open, Close and Lookup, and Lookup maps a selector to one
 * of those functions. On the other route, Entry switches on the selector itself, unpacks the
 * arguments and calls them directly. A unit lives from its creation until either close path
 * deletes it, so its record must be read before that, while the two static members outlive it.
 * Tests get from an instance back to its unit with UnitBehind.
 */
#pragma once
// A small unit reachable by both routes, recording what reaches it: the factory route (its record
// starts with the plug-in interface) and the Component Manager route (its entry function).
#include <string>
#include <vector>

#include "AudioToolbox.h"
#include "CFString.h"

struct FakeUnit
{
  // Self casts the untyped pointer straight to FakeUnit, which works only while the address of
  // this member is also the address of the unit.
  AudioComponentPlugInInterface interface;  // first: the factory route hands this out
  AudioComponentInstance instance = nullptr;
  Float32 parameters[4] = {0, 0, 0, 0};
  std::vector<std::string> calls;
  // Used by the factory route only: Factory fills it and Open returns it. Entry returns the static
  // status directly.
  OSStatus openStatus = noErr;
  AudioUnit upstream = nullptr;  // pulled from by Render when set

  // Static because closing deletes the unit, so a count kept inside it could not be read
  // afterwards.
  static inline int sClosed = 0;
  // Set before an open, when there is no unit yet to hold it. It stays in force for later opens
  // until it is set again.
  static inline OSStatus sNextOpenStatus = noErr;
};

namespace fake
{

inline FakeUnit& Self(void* self) { return *static_cast<FakeUnit*>(self); }

inline OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                            AudioUnitElement element, void* data, UInt32* size)
{
  // Recorded before the checks, so a refused request shows up in calls too.
  Self(self).calls.push_back("GetProperty " + std::to_string(id));
  if (id != kAudioUnitProperty_SampleRate)
    return kAudioUnitErr_InvalidProperty;
  // size is read as the capacity of data and written back as the bytes used, so a caller can reuse
  // it for the next call.
  if (!size || *size < sizeof(Float64))
    return kAudioUnitErr_InvalidPropertyValue;
  *static_cast<Float64*>(data) = 44100.0 + scope * 10 + element;
  *size = sizeof(Float64);
  return noErr;
}

inline OSStatus GetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                             AudioUnitElement, AudioUnitParameterValue* value)
{
  // Ids are unsigned, so this one bound keeps the index within the four parameters. Reads are not
  // recorded in calls.
  if (scope != kAudioUnitScope_Global || id >= 4)
    return kAudioUnitErr_InvalidParameter;
  *value = Self(self).parameters[id];
  return noErr;
}

inline OSStatus SetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                             AudioUnitElement, AudioUnitParameterValue value, UInt32 offset)
{
  // Checked before anything is stored or recorded, so a refused set leaves no trace, unlike a
  // refused GetProperty.
  if (scope != kAudioUnitScope_Global || id >= 4)
    return kAudioUnitErr_InvalidParameter;
  // The value takes effect at once; the offset is only written to the record.
  Self(self).parameters[id] = value;
  Self(self).calls.push_back("SetParameter " + std::to_string(id) + " at " +
                             std::to_string(offset));
  return noErr;
}

// Fills every buffer with bus + frame count, or pulls the upstream unit first when there is one.
inline OSStatus Render(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                       UInt32 bus, UInt32 frames, AudioBufferList* list)
{
  if (Self(self).upstream)
  {
    // The bus is raised by one so the output tells who rendered: a request for bus 0 with 8 frames
    // reaches the upstream unit as bus 1 and yields 1008, not 8.
    return AudioUnitRender(Self(self).upstream, flags, time, bus + 1, frames, list);
  }
  // The frame count alone sets how much is written, so each buffer must have room for that many
  // Float32 samples.
  for (UInt32 b = 0; b < list->mNumberBuffers; ++b)
  {
    auto* samples = static_cast<Float32*>(list->mBuffers[b].mData);
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = static_cast<Float32>(bus * 1000 + frames);
  }
  return noErr;
}

inline OSStatus MIDIEvent(void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset)
{
  // Numbers are recorded in decimal, so a status of 0x90 reads as 144.
  Self(self).calls.push_back("MIDI " + std::to_string(status) + " " + std::to_string(data1) + " " +
                             std::to_string(data2) + " at " + std::to_string(offset));
  return noErr;
}

// The casts erase the signatures, so a caller must cast back to the function's real type before
// calling. Entry also answers its can-do question from here, so a selector added here needs a case
// in Entry as well.
inline AudioComponentMethod Lookup(SInt16 selector)
{
  switch (selector)
  {
    case kAudioUnitGetPropertySelect:
      return reinterpret_cast<AudioComponentMethod>(GetProperty);
    case kAudioUnitGetParameterSelect:
      return reinterpret_cast<AudioComponentMethod>(GetParameter);
    case kAudioUnitSetParameterSelect:
      return reinterpret_cast<AudioComponentMethod>(SetParameter);
    case kAudioUnitRenderSelect:
      return reinterpret_cast<AudioComponentMethod>(Render);
    case kMusicDeviceMIDIEventSelect:
      return reinterpret_cast<AudioComponentMethod>(MIDIEvent);
    default:
      return nullptr;
  }
}

inline OSStatus Open(void* self, AudioComponentInstance instance)
{
  Self(self).instance = instance;
  return Self(self).openStatus;
}

// Also the cleanup after an Open that reported an error, since the unit exists by then. The self
// pointer is dead on return.
inline OSStatus Close(void* self)
{
  ++FakeUnit::sClosed;
  delete &Self(self);
  return noErr;
}

inline AudioComponentPlugInInterface* Factory(const AudioComponentDescription*)
{
  // The caller owns the unit through the returned interface and gives it back by calling Close.
  auto* unit = new FakeUnit{};
  unit->interface = {Open, Close, Lookup, nullptr};
  unit->openStatus = FakeUnit::sNextOpenStatus;
  return &unit->interface;
}

// The Component Manager route: unpacks the parameter block as the stand-in documents it.
inline ComponentResult Entry(ComponentParameters* p, Handle storage)
{
  // The storage is the unit pointer saved by the open case below; the open case itself must not
  // use it.
  void* self = storage;
  switch (p->what)
  {
    case kComponentOpenSelect:
    {
      auto* unit = new FakeUnit{};
      unit->instance = ComponentArgument<ComponentInstance>(p, 0);
      // Stored before the status is returned, so that after a failed open the close selector still
      // finds the unit to delete.
      SetComponentInstanceStorage(unit->instance, reinterpret_cast<Handle>(unit));
      return FakeUnit::sNextOpenStatus;
    }
    case kComponentCloseSelect:
      ++FakeUnit::sClosed;
      delete static_cast<FakeUnit*>(self);
      return noErr;
    case kComponentCanDoSelect:
      // The comparison becomes 1 for a selector that Lookup serves and 0 for others.
      return Lookup(ComponentArgument<SInt16>(p, 0)) != nullptr;
    case kComponentVersionSelect:
      return 0x00010203;
    case kAudioUnitGetPropertySelect:
      return GetProperty(self, ComponentArgument<UInt32>(p, 0), ComponentArgument<UInt32>(p, 1),
                         ComponentArgument<UInt32>(p, 2), ComponentArgument<void*>(p, 3),
                         ComponentArgument<UInt32*>(p, 4));
    case kAudioUnitGetParameterSelect:
      return GetParameter(self, ComponentArgument<UInt32>(p, 0), ComponentArgument<UInt32>(p, 1),
                          ComponentArgument<UInt32>(p, 2), ComponentArgument<Float32*>(p, 3));
    case kAudioUnitSetParameterSelect:
      // Each argument is read with the type it was passed as. The value at index 3 must be read as
      // Float32, or its bits would be taken for an integer.
      return SetParameter(self, ComponentArgument<UInt32>(p, 0), ComponentArgument<UInt32>(p, 1),
                          ComponentArgument<UInt32>(p, 2), ComponentArgument<Float32>(p, 3),
                          ComponentArgument<UInt32>(p, 4));
    case kAudioUnitRenderSelect:
      return Render(self, ComponentArgument<AudioUnitRenderActionFlags*>(p, 0),
                    ComponentArgument<const AudioTimeStamp*>(p, 1), ComponentArgument<UInt32>(p, 2),
                    ComponentArgument<UInt32>(p, 3), ComponentArgument<AudioBufferList*>(p, 4));
    case kMusicDeviceMIDIEventSelect:
      return MIDIEvent(self, ComponentArgument<UInt32>(p, 0), ComponentArgument<UInt32>(p, 1),
                       ComponentArgument<UInt32>(p, 2), ComponentArgument<UInt32>(p, 3));
    default:
      return badComponentSelector;
  }
}

// On the Component Manager route the storage is what Entry put there. On the factory route this
// relies on the storage being the pointer that Factory returned.
inline FakeUnit& UnitBehind(AudioUnit unit)
{
  return *reinterpret_cast<FakeUnit*>(GetComponentInstanceStorage(unit));
}

}  // namespace fake
