// The Component Manager route: each call arrives as a selector and a block of argument words.

#include "IPlugAUEntry.h"

namespace iplug
{

// Answers whether a selector is supported, without calling the plug-in for the general ones: they
// give 1 even when plug is null. Entry passes the component storage straight in as plug, so it can
// be null here.
int AUCanDo(const IPlugAU* plug, SInt16 selector)
{
  switch (selector)
  {
    case kAudioUnitInitializeSelect:
    case kAudioUnitUninitializeSelect:
    case kAudioUnitGetPropertyInfoSelect:
    case kAudioUnitGetPropertySelect:
    case kAudioUnitSetPropertySelect:
    case kAudioUnitGetParameterSelect:
    case kAudioUnitSetParameterSelect:
    case kAudioUnitResetSelect:
    case kAudioUnitAddPropertyListenerSelect:
    case kAudioUnitRemovePropertyListenerSelect:
    case kAudioUnitRenderSelect:
    case kAudioUnitAddRenderNotifySelect:
    case kAudioUnitRemoveRenderNotifySelect:
    case kAudioUnitScheduleParametersSelect:
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
      return 1;
    case kMusicDeviceMIDIEventSelect:
    case kMusicDeviceSysExSelect:
      // MIDI support depends on the object, so a null plug counts as no MIDI. An effect that takes
      // no MIDI answers 0 for both MIDI selectors.
      return plug && plug->AcceptsMidi() ? 1 : 0;
    default:
      return 0;
  }
}

// Unpacks the argument words by position and forwards them to the matching Do handler, whose
// status goes back unchanged. plug is used unchecked: Entry turns away a null storage before it
// calls this, and its catch block takes whatever a handler throws.
OSStatus AUDispatchSelector(IPlugAU* plug, SInt16 selector, const ComponentParameters* params)
{
  // Words are fetched as 64-bit integers so that one accessor can carry pointers as well as
  // numbers; u32 then keeps only the low 32 bits.
  auto arg = [params](int i) { return ComponentArgument<uint64_t>(params, i); };
  auto u32 = [&](int i) { return static_cast<UInt32>(arg(i)); };
  auto ptr = [&](int i) { return reinterpret_cast<void*>(arg(i)); };

  switch (selector)
  {
    case kAudioUnitInitializeSelect:
      return plug->DoInitialize();
    case kAudioUnitUninitializeSelect:
      return plug->DoUninitialize();
    case kAudioUnitGetPropertyInfoSelect:
      return plug->DoGetPropertyInfo(u32(0), u32(1), u32(2), static_cast<UInt32*>(ptr(3)),
                                     static_cast<Boolean*>(ptr(4)));
    case kAudioUnitGetPropertySelect:
      return plug->DoGetProperty(u32(0), u32(1), u32(2), ptr(3), static_cast<UInt32*>(ptr(4)));
    case kAudioUnitSetPropertySelect:
      return plug->DoSetProperty(u32(0), u32(1), u32(2), ptr(3), u32(4));
    case kAudioUnitGetParameterSelect:
      return plug->DoGetParameter(u32(0), u32(1), u32(2),
                                  static_cast<AudioUnitParameterValue*>(ptr(3)));
    case kAudioUnitSetParameterSelect:
      // The value is fetched as a float, not through arg: converting the integer word would change
      // its meaning. The bits of 1.0f are 0x3F800000, which as a number would become 1065353216.
      return plug->DoSetParameter(u32(0), u32(1), u32(2),
                                  ComponentArgument<AudioUnitParameterValue>(params, 3), u32(4));
    case kAudioUnitResetSelect:
      return plug->DoReset();
    case kAudioUnitAddPropertyListenerSelect:
      // The callback is cast from the integer word, because static_cast cannot turn the void* from
      // ptr into a function pointer.
      return plug->DoAddPropertyListener(
          u32(0), reinterpret_cast<AudioUnitPropertyListenerProc>(arg(1)), ptr(2));
    case kAudioUnitRemovePropertyListenerSelect:
      return plug->DoRemovePropertyListener(
          u32(0), reinterpret_cast<AudioUnitPropertyListenerProc>(arg(1)));
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
      return plug->DoRemovePropertyListenerWithUserData(
          u32(0), reinterpret_cast<AudioUnitPropertyListenerProc>(arg(1)), ptr(2));
    case kAudioUnitRenderSelect:
      return plug->DoRender(static_cast<AudioUnitRenderActionFlags*>(ptr(0)),
                            static_cast<const AudioTimeStamp*>(ptr(1)), u32(2), u32(3),
                            static_cast<AudioBufferList*>(ptr(4)));
    case kAudioUnitAddRenderNotifySelect:
      return plug->DoAddRenderNotify(reinterpret_cast<AURenderCallback>(arg(0)), ptr(1));
    case kAudioUnitRemoveRenderNotifySelect:
      return plug->DoRemoveRenderNotify(reinterpret_cast<AURenderCallback>(arg(0)), ptr(1));
    case kAudioUnitScheduleParametersSelect:
      return plug->DoScheduleParameters(static_cast<const AudioUnitParameterEvent*>(ptr(0)),
                                        u32(1));
    case kMusicDeviceMIDIEventSelect:
      return plug->DoMIDIEvent(u32(0), u32(1), u32(2), u32(3));
    case kMusicDeviceSysExSelect:
      return plug->DoSysEx(static_cast<const UInt8*>(ptr(0)), u32(1));
    // These three succeed without reaching the plug-in object.
    case kMusicDevicePrepareInstrumentSelect:
    case kMusicDeviceReleaseInstrumentSelect:
    case kMusicDeviceStopNoteSelect:
      return noErr;
    case kMusicDeviceStartNoteSelect:
    {
      // (instrument, group, out note ID, offset, note parameters): report the pitch as the note ID.
      auto* noteID = static_cast<NoteInstanceID*>(ptr(2));
      const auto* note = static_cast<const MusicDeviceNoteParams*>(ptr(4));
      // Both pointers are needed before anything is written. The cast below drops any fraction, so
      // a pitch of 60.5 is reported as note ID 60.
      if (!noteID || !note)
        return kAUParamError;
      *noteID = static_cast<NoteInstanceID>(note->mPitch);
      return noErr;
    }
    default:
      return kAUBadSelector;
  }
}

}  // namespace iplug
