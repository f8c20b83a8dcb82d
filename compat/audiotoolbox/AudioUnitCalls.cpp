// The host calls on a unit, each routed to the unit's handler for its selector.
#include "AUComponent.h"
#include "ComponentInstanceRecord.h"
#include "MusicDevice.h"

using compat::CallInstance;

// A NULL unit gives badComponentInstance, and a factory-made unit whose Lookup has no method for
// the selector gives badComponentSelector. The other calls here inherit both answers from
// CallInstance.
OSStatus AudioUnitInitialize(AudioUnit unit)
{
  return CallInstance(unit, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit unit)
{
  return CallInstance(unit, kAudioUnitUninitializeSelect);
}

// Scope and element travel in this order, which the unit's handler must share.
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element)
{
  return CallInstance(unit, kAudioUnitResetSelect, scope, element);
}

// CallInstance builds the method's function type from these argument types, so their types and
// order must equal the handler's signature; the compiler cannot check it. On the Component Manager
// route the five arguments fill params[1] to params[5] after the instance, giving a paramSize of
// 40 with 8-byte longs.
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* size, Boolean* writable)
{
  return CallInstance(unit, kAudioUnitGetPropertyInfoSelect, id, scope, element, size, writable);
}

// Here size is a pointer: on the platform it holds the buffer's capacity going in and the bytes
// written coming out.
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* data, UInt32* size)
{
  return CallInstance(unit, kAudioUnitGetPropertySelect, id, scope, element, data, size);
}

// Unlike in the get call, size goes by value, so the unit cannot report a different one.
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, UInt32 size)
{
  return CallInstance(unit, kAudioUnitSetPropertySelect, id, scope, element, data, size);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id,
                                      AudioUnitPropertyListenerProc listener, void* refCon)
{
  return CallInstance(unit, kAudioUnitAddPropertyListenerSelect, id, listener, refCon);
}

// The proc and refCon together name the listener to remove, so pass the same pair as when adding
// it.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc listener,
                                                     void* refCon)
{
  return CallInstance(unit, kAudioUnitRemovePropertyListenerWithUserDataSelect, id, listener,
                      refCon);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon)
{
  return CallInstance(unit, kAudioUnitAddRenderNotifySelect, proc, refCon);
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon)
{
  return CallInstance(unit, kAudioUnitRemoveRenderNotifySelect, proc, refCon);
}

// The event listeners also use this to fetch the value they deliver with a value change.
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* value)
{
  return CallInstance(unit, kAudioUnitGetParameterSelect, id, scope, element, value);
}

// The value keeps its own floating-point type on the factory route, because the method is cast to
// a fixed signature before the call and not called as variadic.
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               UInt32 bufferOffset)
{
  return CallInstance(unit, kAudioUnitSetParameterSelect, id, scope, element, value, bufferOffset);
}

// Only the pointer and count are passed on, so the array must stay valid for the duration of the
// call.
OSStatus AudioUnitScheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events,
                                     UInt32 count)
{
  return CallInstance(unit, kAudioUnitScheduleParametersSelect, events, count);
}

// On the platform, frameCount may not exceed the unit's MaximumFramesPerSlice property.
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* actionFlags,
                         const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frameCount,
                         AudioBufferList* data)
{
  return CallInstance(unit, kAudioUnitRenderSelect, actionFlags, timeStamp, bus, frameCount, data);
}

// The bytes of a short message travel as separate words: a note-on for middle C on the first
// channel is 0x90, 60 and a velocity.
OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2,
                              UInt32 sampleOffset)
{
  return CallInstance(unit, kMusicDeviceMIDIEventSelect, status, data1, data2, sampleOffset);
}

// There is no sample offset here, unlike for short messages.
OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length)
{
  return CallInstance(unit, kMusicDeviceSysExSelect, data, length);
}
