#pragma once
// The two entry points a plug-in module exports, one per host generation, both ending in the same
// handlers of IPlugAU:
// - <Name>_Factory, the AudioComponent factory: an instance record with Open, Close and Lookup;
// - <Name>_Entry, the Component Manager entry point: every call as a selector and a parameter block.
// A module defines them with IPLUG_AU_ENTRY_POINTS(Name, PluginClass, "ViewClass").

#include <cstdlib>
#include <cstring>
#include <new>

#include "IPlugAU.h"

namespace iplug
{

// Status for an Open that could not build the plug-in object.
constexpr OSStatus kAUOpenFailed = kAUMemFullError;

// The block the factory hands to the host. The first 32 bytes are the plug-in interface the host
// reads; the plug-in object follows at byte 64.
struct AUInstanceRecord
{
  AudioComponentPlugInInterface mInterface;  // Open, Close, Lookup, reserved
  IPlugAU* (*mConstruct)(void* memory, AudioComponentInstance instance);
  void (*mDestroy)(void* memory);
  IPlugAU* mObject;  // the plug-in object once Open built it
  void* mReserved;
};
static_assert(sizeof(AUInstanceRecord) == 64, "the plug-in object starts at byte 64");

// 1 for the selectors that both routes serve (the MIDI ones only for a unit that takes MIDI).
int AUCanDo(const IPlugAU* plug, SInt16 selector);

// The selector handlers shared by both routes. `self` is the IPlugAU object.
OSStatus AUDispatchSelector(IPlugAU* plug, SInt16 selector, const ComponentParameters* params);

// The plain functions Lookup hands out: their first argument is the instance record, whose plug-in
// object ObjectOf finds.
template <IPlugAU* (*ObjectOf)(void*)>
struct AUMethods
{
  static OSStatus Initialize(void* self) { return ObjectOf(self)->DoInitialize(); }
  static OSStatus Uninitialize(void* self) { return ObjectOf(self)->DoUninitialize(); }
  static OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outSize, Boolean* outWritable)
  {
    return ObjectOf(self)->DoGetPropertyInfo(id, scope, element, outSize, outWritable);
  }
  static OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioSize)
  {
    return ObjectOf(self)->DoGetProperty(id, scope, element, outData, ioSize);
  }
  static OSStatus SetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, UInt32 size)
  {
    return ObjectOf(self)->DoSetProperty(id, scope, element, data, size);
  }
  static OSStatus GetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue)
  {
    return ObjectOf(self)->DoGetParameter(id, scope, element, outValue);
  }
  static OSStatus SetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               UInt32 bufferOffset)
  {
    return ObjectOf(self)->DoSetParameter(id, scope, element, value, bufferOffset);
  }
  static OSStatus Reset(void* self, AudioUnitScope, AudioUnitElement)
  {
    return ObjectOf(self)->DoReset();
  }
  static OSStatus AddPropertyListener(void* self, AudioUnitPropertyID id,
                                      AudioUnitPropertyListenerProc proc, void* refCon)
  {
    return ObjectOf(self)->DoAddPropertyListener(id, proc, refCon);
  }
  static OSStatus RemovePropertyListener(void* self, AudioUnitPropertyID id,
                                         AudioUnitPropertyListenerProc proc)
  {
    return ObjectOf(self)->DoRemovePropertyListener(id, proc);
  }
  static OSStatus RemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc,
                                                     void* refCon)
  {
    return ObjectOf(self)->DoRemovePropertyListenerWithUserData(id, proc, refCon);
  }
  static OSStatus Render(void* self, AudioUnitRenderActionFlags* flags,
                         const AudioTimeStamp* timeStamp, UInt32 outputBus, UInt32 frames,
                         AudioBufferList* buffers)
  {
    return ObjectOf(self)->DoRender(flags, timeStamp, outputBus, frames, buffers);
  }
  static OSStatus AddRenderNotify(void* self, AURenderCallback proc, void* refCon)
  {
    return ObjectOf(self)->DoAddRenderNotify(proc, refCon);
  }
  static OSStatus RemoveRenderNotify(void* self, AURenderCallback proc, void* refCon)
  {
    return ObjectOf(self)->DoRemoveRenderNotify(proc, refCon);
  }
  static OSStatus ScheduleParameters(void* self, const AudioUnitParameterEvent* events,
                                     UInt32 count)
  {
    return ObjectOf(self)->DoScheduleParameters(events, count);
  }
  static OSStatus MIDIEvent(void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset)
  {
    return ObjectOf(self)->DoMIDIEvent(status, data1, data2, offset);
  }
  static OSStatus SysEx(void* self, const UInt8* data, UInt32 length)
  {
    return ObjectOf(self)->DoSysEx(data, length);
  }

  static AudioComponentMethod Lookup(SInt16 selector)
  {
    switch (selector)
    {
      case kAudioUnitInitializeSelect:
        return reinterpret_cast<AudioComponentMethod>(&Initialize);
      case kAudioUnitUninitializeSelect:
        return reinterpret_cast<AudioComponentMethod>(&Uninitialize);
      case kAudioUnitGetPropertyInfoSelect:
        return reinterpret_cast<AudioComponentMethod>(&GetPropertyInfo);
      case kAudioUnitGetPropertySelect:
        return reinterpret_cast<AudioComponentMethod>(&GetProperty);
      case kAudioUnitSetPropertySelect:
        return reinterpret_cast<AudioComponentMethod>(&SetProperty);
      case kAudioUnitGetParameterSelect:
        return reinterpret_cast<AudioComponentMethod>(&GetParameter);
      case kAudioUnitSetParameterSelect:
        return reinterpret_cast<AudioComponentMethod>(&SetParameter);
      case kAudioUnitResetSelect:
        return reinterpret_cast<AudioComponentMethod>(&Reset);
      case kAudioUnitAddPropertyListenerSelect:
        return reinterpret_cast<AudioComponentMethod>(&AddPropertyListener);
      case kAudioUnitRemovePropertyListenerSelect:
        return reinterpret_cast<AudioComponentMethod>(&RemovePropertyListener);
      case kAudioUnitRenderSelect:
        return reinterpret_cast<AudioComponentMethod>(&Render);
      case kAudioUnitAddRenderNotifySelect:
        return reinterpret_cast<AudioComponentMethod>(&AddRenderNotify);
      case kAudioUnitRemoveRenderNotifySelect:
        return reinterpret_cast<AudioComponentMethod>(&RemoveRenderNotify);
      case kAudioUnitScheduleParametersSelect:
        return reinterpret_cast<AudioComponentMethod>(&ScheduleParameters);
      case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        return reinterpret_cast<AudioComponentMethod>(&RemovePropertyListenerWithUserData);
      case kMusicDeviceMIDIEventSelect:
        return reinterpret_cast<AudioComponentMethod>(&MIDIEvent);
      case kMusicDeviceSysExSelect:
        return reinterpret_cast<AudioComponentMethod>(&SysEx);
      default:
        return nullptr;
    }
  }
};

template <class Plugin>
struct IPlugAUEntryPoints
{
  static const char*& ViewClassName()
  {
    static const char* name = nullptr;
    return name;
  }

  static IPlugAU* Construct(void* memory, AudioComponentInstance instance)
  {
    InstanceInfo info;
    info.mViewClassName = ViewClassName();
    auto* plug = new (memory) Plugin(info);
    plug->SetComponentInstance(instance);
    plug->StartIdleTimer();  // the object is whole now
    return plug;
  }

  static void Destroy(void* memory)
  {
    auto* plug = static_cast<Plugin*>(memory);
    plug->StopIdleTimer();  // before anything a tick touches goes away
    plug->~Plugin();
  }

  static IPlugAU* ObjectOf(void* record)
  {
    return static_cast<Plugin*>(
        reinterpret_cast<void*>(static_cast<char*>(record) + sizeof(AUInstanceRecord)));
  }

  static OSStatus Open(void* record, AudioComponentInstance instance)
  {
    auto* r = static_cast<AUInstanceRecord*>(record);
    try
    {
      r->mObject = r->mConstruct(static_cast<char*>(record) + sizeof(AUInstanceRecord), instance);
      return noErr;
    }
    catch (...)
    {
      // Nothing may leave an entry point by exception; the host sees an error.
      return kAUOpenFailed;
    }
  }

  static OSStatus Close(void* record)
  {
    auto* r = static_cast<AUInstanceRecord*>(record);
    if (!r->mObject)  // a failed Open built nothing
    {
      std::free(record);
      return noErr;
    }
    r->mObject->StopIdleTimer();
    // The block goes with the object, which a host closing it from inside a call into its editor
    // leaves in place until that call has returned.
    r->mObject->DisposeAfterEditorCalls(
        [r]
        {
          r->mDestroy(reinterpret_cast<char*>(r) + sizeof(AUInstanceRecord));
          std::free(r);
        });
    return noErr;
  }

  static AudioComponentMethod Lookup(SInt16 selector)
  {
    return AUMethods<&ObjectOf>::Lookup(selector);
  }

  static AudioComponentPlugInInterface* Factory(const AudioComponentDescription*)
  {
    // The object sits at byte 64, so a block aligned to 64 keeps it aligned as its class needs.
    static_assert(alignof(Plugin) <= sizeof(AUInstanceRecord));
    constexpr size_t kAlign = sizeof(AUInstanceRecord);
    constexpr size_t kSize =
        (sizeof(AUInstanceRecord) + sizeof(Plugin) + kAlign - 1) / kAlign * kAlign;
    void* memory = std::aligned_alloc(kAlign, kSize);
    if (!memory)
      return nullptr;
    std::memset(memory, 0, kSize);
    auto* r = static_cast<AUInstanceRecord*>(memory);
    r->mInterface.Open = &Open;
    r->mInterface.Close = &Close;
    r->mInterface.Lookup = &Lookup;
    r->mInterface.reserved = nullptr;
    r->mConstruct = &Construct;
    r->mDestroy = &Destroy;
    return &r->mInterface;
  }

  static OSStatus Entry(ComponentParameters* params, Handle storage)
  {
    if (!params)
      return kAUParamError;
    const SInt16 selector = params->what;
    try
    {
      switch (selector)
      {
        case kComponentOpenSelect:
        {
          auto instance = ComponentArgument<ComponentInstance>(params, 0);
          Plugin* plug = nullptr;
          try
          {
            plug = new (std::nothrow) Plugin(InstanceInfo{ViewClassName()});
          }
          catch (...)
          {
            return kAUOpenFailed;  // the memory went with the failed construction
          }
          if (!plug)
            return kAUOpenFailed;
          plug->RemoveUnusedPresets();
          plug->SetComponentInstance(reinterpret_cast<AudioComponentInstance>(instance));
          SetComponentInstanceStorage(instance,
                                      reinterpret_cast<Handle>(static_cast<IPlugAU*>(plug)));
          plug->StartIdleTimer();
          return noErr;
        }
        case kComponentCloseSelect:
        {
          auto* plug = reinterpret_cast<IPlugAU*>(storage);
          if (!plug)
            return noErr;
          plug->StopIdleTimer();
          plug->ResetBusRecords();
          plug->DisposeAfterEditorCalls([plug] { delete static_cast<Plugin*>(plug); });
          return noErr;
        }
        case kComponentCanDoSelect:
          return AUCanDo(reinterpret_cast<IPlugAU*>(storage), ComponentArgument<SInt16>(params, 0));
        case kComponentVersionSelect:
          return storage ? static_cast<OSStatus>(
                               reinterpret_cast<IPlugAU*>(storage)->GetVersionNumber(false))
                         : kAUParamError;
        default:
          if (!storage)
            return kAUParamError;
          return AUDispatchSelector(reinterpret_cast<IPlugAU*>(storage), selector, params);
      }
    }
    catch (...)
    {
      return kAudioUnitErr_FailedInitialization;
    }
  }
};

}  // namespace iplug

// Defines the module's two exported entry points for a plug-in class.
#define IPLUG_AU_ENTRY_POINTS(NAME, PLUGIN_CLASS, VIEW_CLASS)                                      \
  extern "C" __attribute__((visibility("default")))                                                \
  AudioComponentPlugInInterface* NAME##_Factory(const AudioComponentDescription* desc)             \
  {                                                                                                \
    iplug::IPlugAUEntryPoints<PLUGIN_CLASS>::ViewClassName() = VIEW_CLASS;                         \
    return iplug::IPlugAUEntryPoints<PLUGIN_CLASS>::Factory(desc);                                 \
  }                                                                                                \
  extern "C" __attribute__((visibility("default")))                                                \
  OSStatus NAME##_Entry(ComponentParameters* params, Handle storage)                               \
  {                                                                                                \
    iplug::IPlugAUEntryPoints<PLUGIN_CLASS>::ViewClassName() = VIEW_CLASS;                         \
    return iplug::IPlugAUEntryPoints<PLUGIN_CLASS>::Entry(params, storage);                        \
  }
