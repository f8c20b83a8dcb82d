// The AudioUnit properties as the host sets them: SetProperty, stream formats and connections.

#include <cmath>
#include <cstring>

#include "IPlugAU.h"

namespace iplug
{

namespace
{
// Takes a property write from the host, checks it and applies it to the plug-in's state.
// DoSetProperty is the entry: each case copies its value out of the host's untyped buffer with
// ReadValue, then stores it or hands it on. MakeConnection passes the upstream unit's format
// through SetStreamFormat, so a connection obeys the same channel and sample rules as a format the
// host sets directly. Changes of rate, block size or bypass end in OnAudioReset, and changes of
// input format or source end in RefreshInputConnections.
bool ValidSampleRate(double rate)
{
  // NaN, infinity, zero and negative rates all fail here; a rate of exactly kMaxSampleRate passes.
  return std::isfinite(rate) && rate > 0.0 && rate <= IPlugAU::kMaxSampleRate;
}

// Copies a T from the start of the host's buffer. A larger buffer is accepted and its tail
// ignored; on failure out keeps its old value.
template <class T>
OSStatus ReadValue(const void* data, UInt32 size, T& out)
{
  if (!data)
    return kAUParamError;
  if (size < sizeof(T))
    return kAudioUnitErr_InvalidPropertyValue;
  // A byte copy needs no particular alignment of the host's pointer. For CF types it copies only
  // the reference, so no ownership is taken.
  std::memcpy(&out, data, sizeof(T));
  return noErr;
}
}  // namespace

// Asks whether the plug-in would support its channel totals if this one bus had the given count.
// It changes nothing, so SetStreamFormat can call it before committing.
bool IPlugAU::CheckChannelChange(AudioUnitScope scope, AudioUnitElement bus, int channels) const
{
  const bool input = scope == kAudioUnitScope_Input;
  const WDL_PointerList<IAUBusRecord>& same = input ? mInputBuses : mOutputBuses;
  const WDL_PointerList<IAUBusRecord>& other = input ? mOutputBuses : mInputBuses;
  int total = channels;
  // The bus being changed is skipped because its new count is already in total. With a connected
  // mono bus 1, setting bus 0 to 2 channels gives 2 + 1 = 3.
  for (int b = 0; b < same.GetSize(); b++)
    if (b != static_cast<int>(bus) && same.Get(b)->mConnected && same.Get(b)->mHostChannels > 0)
      total += same.Get(b)->mHostChannels;
  // Before initialisation the other direction may still change, so -1 is passed in place of its
  // total; once initialised, the real sum is used and may be 0.
  int otherTotal = -1;
  if (mIsInitialised)
  {
    otherTotal = 0;
    for (int b = 0; b < other.GetSize(); b++)
      if (other.Get(b)->mConnected && other.Get(b)->mHostChannels > 0)
        otherTotal += other.Get(b)->mHostChannels;
  }
  // IsChannelPairSupported takes the input total first, whichever side is being changed.
  return input ? IsChannelPairSupported(total, otherTotal)
               : IsChannelPairSupported(otherTotal, total);
}

// ---- writing ---------------------------------------------------------------------------------------------

OSStatus IPlugAU::SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                  const AudioStreamBasicDescription& format)
{
  IAUBusRecord* bus = BusFor(scope, element);
  if (!bus)
    return kAudioUnitErr_InvalidProperty;
  // Capped before the cast: a count such as 0xFFFFFFFF would otherwise turn into -1, and the sums
  // in CheckChannelChange could overflow.
  const int channels = static_cast<int>(std::min<UInt32>(format.mChannelsPerFrame, 1u << 16));
  // We produce 32-bit float samples, one channel per buffer: refuse anything else. A refused
  // format changes nothing.
  const bool accepted = channels > 0 && CheckChannelChange(scope, element, channels) &&
                        format.mFormatID == kAudioFormatLinearPCM &&
                        (format.mFormatFlags & kAudioFormatFlagIsFloat) &&
                        (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) &&
                        format.mBitsPerChannel == 32 &&
                        (format.mSampleRate == 0.0 || ValidSampleRate(format.mSampleRate));
  if (!accepted)
    return kAudioUnitErr_InvalidProperty;
  bus->mHostChannels = channels;
  // A rate of 0 is accepted as "not specified" and leaves the current rate alone. An unchanged
  // rate skips the reset.
  if (format.mSampleRate > 0.0 && format.mSampleRate != mSampleRateHz)
  {
    mSampleRateHz = format.mSampleRate;
    OnAudioReset();  // the engine must hear of the new rate
  }
  RefreshInputConnections();
  return noErr;
}

// Replaces whatever fed the input with another unit's output. The old source is dropped first, so
// a failed attempt leaves the input without a source rather than with its former one.
OSStatus IPlugAU::MakeConnection(const AudioUnitConnection& connection)
{
  if (connection.destInputNumber >= static_cast<UInt32>(mInputConnections.GetSize()))
    return kAudioUnitErr_InvalidProperty;
  IAUInputConnection* record = mInputConnections.Get(static_cast<int>(connection.destInputNumber));
  *record = IAUInputConnection();
  // A null source unit is the host's request to disconnect, and succeeds.
  if (!connection.sourceAudioUnit)
  {
    RefreshInputConnections();
    return noErr;
  }

  AudioStreamBasicDescription format = {};
  UInt32 size = sizeof(format);
  OSStatus status =
      AudioUnitGetProperty(connection.sourceAudioUnit, kAudioUnitProperty_StreamFormat,
                           kAudioUnitScope_Output, connection.sourceOutputNumber, &format, &size);
  // The input takes on the upstream output's format; if the plug-in cannot accept it, the
  // connection is refused.
  if (status == noErr)
    status = SetStreamFormat(kAudioUnitScope_Input, connection.destInputNumber, format);
  if (status != noErr)
  {
    RefreshInputConnections();
    return kAudioUnitErr_InvalidProperty;
  }
  // The input's format was set here as a side effect, so its listeners are told separately;
  // DoSetProperty reports only the connection property.
  NotifyPropertyListeners(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                          connection.destInputNumber);

  // Stored only after the format has been accepted, so a refused connection never leaves an
  // upstream unit in the record.
  record->mUpstreamUnit = connection.sourceAudioUnit;
  record->mUpstreamBus = connection.sourceOutputNumber;
  AudioComponentMethod render = nullptr;
  size = sizeof(render);
  // Fast dispatch is optional. If the upstream unit offers no render function, the fast fields
  // keep their reset values and the connection still succeeds.
  if (AudioUnitGetProperty(connection.sourceAudioUnit, kAudioUnitProperty_FastDispatch,
                           kAudioUnitScope_Global, kAudioUnitRenderSelect, &render,
                           &size) == noErr &&
      render)
  {
    record->mFastRender = render;
    record->mFastDispatchObject = GetComponentInstanceStorage(connection.sourceAudioUnit);
  }
  RefreshInputConnections();
  return noErr;
}

// Early returns skip the notification at the end; cases that reach it with a failed status are
// silent too.
OSStatus IPlugAU::DoSetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                AudioUnitElement element, const void* data, UInt32 size)
{
  const bool global = scope == kAudioUnitScope_Global;
  OSStatus status = noErr;

  switch (id)
  {
    case kAudioUnitProperty_ClassInfo:
    {
      CFPropertyListRef plist = nullptr;
      if ((status = ReadValue(data, size, plist)) != noErr)
        return status;
      status = RestoreClassInfo(plist);
      break;
    }
    case kAudioUnitProperty_MakeConnection:
    {
      if (!global && scope != kAudioUnitScope_Input)
        return kAudioUnitErr_InvalidProperty;
      AudioUnitConnection connection;
      if ((status = ReadValue(data, size, connection)) != noErr)
        return status;
      // The input is chosen by destInputNumber inside the structure, not by the element argument.
      status = MakeConnection(connection);
      break;
    }
    case kAudioUnitProperty_SampleRate:
    {
      Float64 rate = 0.0;
      if ((status = ReadValue(data, size, rate)) != noErr)
        return status;
      if (!ValidSampleRate(rate))
        return kAudioUnitErr_InvalidPropertyValue;
      mSampleRateHz = rate;
      OnAudioReset();
      break;
    }
    case kAudioUnitProperty_StreamFormat:
    {
      AudioStreamBasicDescription format;
      if ((status = ReadValue(data, size, format)) != noErr)
        return status;
      status = SetStreamFormat(scope, element, format);
      break;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
    {
      UInt32 frames = 0;
      if ((status = ReadValue(data, size, frames)) != noErr)
        return status;
      if (frames == 0 || frames > kMaxFramesLimit)
        return kAudioUnitErr_InvalidPropertyValue;
      // The scratch buffers grow before the new size is applied, so on failure mMaxBlockFrames
      // still holds the old size and can be used to restore them.
      if (!ResizeScratch(frames))
      {
        ResizeScratch(static_cast<uint32_t>(mMaxBlockFrames));
        return kAUMemFullError;
      }
      ApplyBlockSize(static_cast<int>(frames));
      OnAudioReset();
      break;
    }
    case kAudioUnitProperty_BypassEffect:
    {
      UInt32 bypass = 0;
      if ((status = ReadValue(data, size, bypass)) != noErr)
        return status;
      const bool bypassed = bypass != 0;
      // The active state is the inverse of bypass: any nonzero value sets the flag and reports
      // inactive.
      mIsBypassed.store(bypassed);
      OnActiveChanged(!bypassed);
      OnAudioReset();
      break;
    }
    case kAudioUnitProperty_SetRenderCallback:
    {
      // The scopes GetPropertyInfo offers it in.
      if ((!global && scope != kAudioUnitScope_Input) ||
          element >= static_cast<AudioUnitElement>(mInputConnections.GetSize()))
        return kAudioUnitErr_InvalidProperty;
      AURenderCallbackStruct callback;
      if ((status = ReadValue(data, size, callback)) != noErr)
        return status;
      // The record is cleared first, so a callback replaces an upstream connection as well as an
      // older callback. A null inputProc therefore just removes the source.
      IAUInputConnection* record = mInputConnections.Get(static_cast<int>(element));
      *record = IAUInputConnection();
      if (callback.inputProc)
        record->mCallback = callback;
      RefreshInputConnections();
      break;
    }
    case kAudioUnitProperty_ContextName:
    {
      CFStringRef name = nullptr;
      if ((status = ReadValue(data, size, name)) != noErr)
        return status;
      char text[256];
      // The conversion fails if the name does not fit in 256 bytes of UTF-8 with its terminator;
      // the stored name is then kept.
      if (!name || !CFStringGetCString(name, text, sizeof(text), kCFStringEncodingUTF8))
        return kAudioUnitErr_InvalidPropertyValue;
      mContextName.Set(text);
      break;
    }
    case kAudioUnitProperty_HostCallbacks:
    {
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      HostCallbackInfo callbacks;
      if ((status = ReadValue(data, size, callbacks)) != noErr)
        return status;
      mHostCallbacks.Publish(callbacks);
      break;
    }
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
    {
      AUPreset preset;
      if ((status = ReadValue(data, size, preset)) != noErr)
        return status;
      // The range is tested first, so SelectPreset sees only indices of existing slots. The
      // preset's name is not used.
      if (preset.presetNumber < 0 || preset.presetNumber >= mPresetSlots.GetSize() ||
          !SelectPreset(preset.presetNumber))
        return kAudioUnitErr_InvalidPropertyValue;
      break;
    }
    case kAudioUnitProperty_OfflineRender:
    {
      UInt32 offline = 0;
      if ((status = ReadValue(data, size, offline)) != noErr)
        return status;
      mIsOffline = offline != 0;
      break;
    }
    case kAudioUnitProperty_AUHostIdentifier:
    {
      AUHostIdentifier host;
      if ((status = ReadValue(data, size, host)) != noErr)
        return status;
      // The identifier is used only while mHostKind is still -1, so an already identified host is
      // not overridden.
      if (mHostKind == -1)
      {
        char name[256] = "";
        if (host.hostName)
          CFStringGetCString(host.hostName, name, sizeof(name), kCFStringEncodingUTF8);
        const NumVersion& v = host.hostVersion;
        // Packs major, minor and bug-fix numbers into separate bytes: major 10 with minorAndBugRev
        // 0x72 gives 0x0A0702.
        const int version =
            (v.majorRev << 16) | ((v.minorAndBugRev >> 4) << 8) | (v.minorAndBugRev & 0xF);
        IdentifyHost(name, version);
      }
      break;
    }
    case kAudioUnitProperty_MIDIOutputCallback:
    {
      AUMIDIOutputCallbackStruct callback;
      if ((status = ReadValue(data, size, callback)) != noErr)
        return status;
      // The callback is published before the flag is raised, so a thread that sees the flag turn
      // true can find the callback in place.
      mMidiOutCallback.Publish(callback);
      mHasMidiOutCallback.store(callback.midiOutputCallback != nullptr);
      break;
    }
    default:
      return kAudioUnitErr_InvalidProperty;
  }
  // Listeners read the new value back: tell them only of a change that happened.
  if (status == noErr)
    NotifyPropertyListeners(id, scope, element);
  return status;
}

}  // namespace iplug
