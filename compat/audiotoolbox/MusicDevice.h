#pragma once
// Music devices (instruments): MIDI and note calls a host makes on an instrument unit.
#include "AUComponent.h"

typedef UInt32 MusicDeviceInstrumentID;
typedef UInt32 MusicDeviceGroupID;
typedef UInt32 NoteInstanceID;

struct NoteParamsControlValue
{
  AudioUnitParameterID mID;
  AudioUnitParameterValue mValue;
};

struct MusicDeviceNoteParams
{
  UInt32 argCount;
  Float32 mPitch;
  Float32 mVelocity;
  NoteParamsControlValue mControls[1];
};

enum : SInt16
{
  kMusicDeviceRange = 0x0100,
  kMusicDeviceMIDIEventSelect = 0x0101,
  kMusicDeviceSysExSelect = 0x0102,
  kMusicDevicePrepareInstrumentSelect = 0x0103,
  kMusicDeviceReleaseInstrumentSelect = 0x0104,
  kMusicDeviceStartNoteSelect = 0x0105,
  kMusicDeviceStopNoteSelect = 0x0106,
};

extern "C"
{

  // [any-thread] One short MIDI message, sampleOffset frames into the next render.
  OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2,
                                UInt32 sampleOffset);
  // [any-thread] A system-exclusive message; the bytes are only read during the call.
  OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length);
}  // extern "C"
