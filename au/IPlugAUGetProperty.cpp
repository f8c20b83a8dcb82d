// The AudioUnit properties as the host reads them: GetPropertyInfo and GetProperty.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "IPlugAU.h"

namespace iplug
{

namespace
{
// The ID type is unsigned, so -101 wraps to 4294967195. Code that asks for this property must use
// the same wrapped value.
constexpr AudioUnitPropertyID kPlugInObjectPropertyID = static_cast<AudioUnitPropertyID>(-101);
constexpr UInt32 kLinearPCMFloatFlags =
    kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;

// A parameter code and what the AudioUnit interface says for it; the tables below hold one row
// per code, in code order, so a code looks up its row directly.
template <class Code>
struct CodeMapping
{
  Code mCode;
  // A unit constant in kUnitMap, but flag bits to be OR-ed into the parameter flags in
  // kDisplayFlagMap.
  UInt32 mAUValue;
};

// Checks that each row's code equals its index. It runs at compile time in the static_asserts
// below, so swapping two rows stops the build instead of giving parameters the wrong unit.
template <class Code, size_t N>
constexpr bool InCodeOrder(const CodeMapping<Code> (&rows)[N])
{
  for (size_t i = 0; i < N; ++i)
  {
    if (static_cast<size_t>(rows[i].mCode) != i)
      return false;
  }
  return true;
}

// Takes the code as a plain int, so a negative code or one past the last row is possible; both
// give the fallback instead of reading outside the table.
template <class Code, size_t N>
UInt32 Lookup(const CodeMapping<Code> (&rows)[N], int code, UInt32 otherwise)
{
  return code >= 0 && code < static_cast<int>(N) ? rows[code].mAUValue : otherwise;
}

// kUnitCustom has no row: it maps by its label.
constexpr CodeMapping<IParam::EUnitCode> kUnitMap[] = {
    {IParam::kUnitPercent, kAudioUnitParameterUnit_Percent},
    {IParam::kUnitSeconds, kAudioUnitParameterUnit_Seconds},
    {IParam::kUnitMilliseconds, kAudioUnitParameterUnit_Milliseconds},
    {IParam::kUnitSamples, kAudioUnitParameterUnit_SampleFrames},
    {IParam::kUnitDecibels, kAudioUnitParameterUnit_Decibels},
    {IParam::kUnitLinearGain, kAudioUnitParameterUnit_LinearGain},
    {IParam::kUnitPan, kAudioUnitParameterUnit_Pan},
    {IParam::kUnitPhase, kAudioUnitParameterUnit_Phase},
    {IParam::kUnitDegrees, kAudioUnitParameterUnit_Degrees},
    {IParam::kUnitMeters, kAudioUnitParameterUnit_Meters},
    {IParam::kUnitRate, kAudioUnitParameterUnit_Rate},
    {IParam::kUnitRatio, kAudioUnitParameterUnit_Ratio},
    {IParam::kUnitFrequency, kAudioUnitParameterUnit_Hertz},
    {IParam::kUnitOctaves, kAudioUnitParameterUnit_Octaves},
    {IParam::kUnitCents, kAudioUnitParameterUnit_Cents},
    {IParam::kUnitAbsoluteCents, kAudioUnitParameterUnit_AbsoluteCents},
    {IParam::kUnitSemitones, kAudioUnitParameterUnit_RelativeSemiTones},
    {IParam::kUnitMidiNote, kAudioUnitParameterUnit_MIDINoteNumber},
    {IParam::kUnitMidiController, kAudioUnitParameterUnit_MIDIController},
    {IParam::kUnitBeatsPerMinute, kAudioUnitParameterUnit_BPM},
    {IParam::kUnitBeats, kAudioUnitParameterUnit_Beats},
};
// The size check ties the table to the enum: a unit code added before kUnitCustom without a row
// here fails to compile. kUnitCustom itself is then the first index past the end.
static_assert(InCodeOrder(kUnitMap) && std::size(kUnitMap) == IParam::kUnitCustom);

constexpr CodeMapping<IParam::EDisplayKind> kDisplayFlagMap[] = {
    {IParam::kDisplayLinear, 0},
    {IParam::kDisplayLog, kAudioUnitParameterFlag_DisplayLogarithmic},
    {IParam::kDisplayExp, kAudioUnitParameterFlag_DisplayExponential},
    {IParam::kDisplaySquared, kAudioUnitParameterFlag_DisplaySquared},
    {IParam::kDisplaySquareRoot, kAudioUnitParameterFlag_DisplaySquareRoot},
    {IParam::kDisplayCubed, kAudioUnitParameterFlag_DisplayCubed},
    {IParam::kDisplayCubeRoot, kAudioUnitParameterFlag_DisplayCubeRoot},
};
// Only the order is checked here, not the count, so a display kind added after the last row
// compiles and gets no display flag.
static_assert(InCodeOrder(kDisplayFlagMap));

// Picks the unit by kind first and by unit code second: an integer parameter labelled in hertz is
// still reported as indexed. customName tells the caller that it must also supply the label as the
// unit's name.
UInt32 AUUnitFor(const IParam& param, bool& customName)
{
  customName = false;
  switch (param.Kind())
  {
    case IParam::kKindInt:
    case IParam::kKindEnum:
      return kAudioUnitParameterUnit_Indexed;
    case IParam::kKindBool:
      return kAudioUnitParameterUnit_Boolean;
    default:
      break;
  }
  // A custom unit with an empty label has nothing to show, so it drops through to Lookup, where
  // its code lies past the table and yields the generic unit.
  if (param.UnitCode() == IParam::kUnitCustom && param.Label()[0])
  {
    customName = true;
    return kAudioUnitParameterUnit_CustomUnit;
  }
  return Lookup(kUnitMap, param.UnitCode(), kAudioUnitParameterUnit_Generic);
}

UInt32 DisplayFlagsFor(int curveKind) { return Lookup(kDisplayFlagMap, curveKind, 0); }

// Cuts UTF-8 text after the given number of characters, never inside one.
void CutToCharacters(char* text, int characters)
{
  int seen = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted; the cut falls on the
  // first byte of the character after the limit. With a limit of 2, "aéb" counts a and é, skips
  // the second byte of é, and ends at b, leaving "aé". A limit of 0 empties the text, and a
  // shorter text is left alone.
  for (char* p = text; *p; p++)
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80 && seen++ == characters)
    {
      *p = 0;
      return;
    }
}

// The layout tags a bus of c channels can take.
int ChannelLayoutTags(int c, UInt32* tags)
{
  // A tag holds the layout code in its upper 16 bits and the channel count in the lower 16:
  // tag(101, 2) is 0x00650002.
  auto tag = [](UInt32 code, int channels) { return (code << 16) | static_cast<UInt32>(channels); };
  switch (c)
  {
    case 0:
      tags[0] = 0;
      return 1;
    case 1:
      tags[0] = tag(100, 1);
      return 1;
    case 2:
      tags[0] = tag(101, 2);
      return 1;
    case 3:
      tags[0] = tag(113, 3);
      return 1;
    case 4:
      // Three tags is the largest answer of this function, and the caller's busTags array has
      // exactly that size. A longer list here needs a larger array there.
      tags[0] = tag(108, 4);
      tags[1] = tag(107, 4);
      tags[2] = tag(190, 4);
      return 3;
    case 5:
      tags[0] = tag(118, 5);
      return 1;
    case 6:
      tags[0] = tag(121, 6);
      tags[1] = tag(139, 6);
      return 2;
    case 7:
      tags[0] = tag(125, 7);
      tags[1] = tag(140, 7);
      return 2;
    case 8:
      tags[0] = tag(128, 8);
      tags[1] = tag(126, 8);
      return 2;
    case 9:
    case 16:
      tags[0] = tag(190, c);
      return 1;
    case 10:
      tags[0] = tag(196, 10);
      return 1;
    case 12:
      tags[0] = tag(192, 12);
      return 1;
    default:
      // Any count without a case of its own gets a single tag built from that count.
      tags[0] = tag(147, c);
      return 1;
  }
}
}  // namespace

// Finds the bus record for a scope and element, with global scope answered from the output buses.
// Scopes other than these three give null, which GetPropertyImpl reports as an invalid property.
IAUBusRecord* IPlugAU::BusFor(AudioUnitScope scope, AudioUnitElement element) const
{
  // An element is unsigned but the bus lists take an int, so values above the int range are mapped
  // to -1 explicitly instead of relying on the cast.
  const int bus = element > 0x7FFFFFFF ? -1 : static_cast<int>(element);
  switch (scope)
  {
    case kAudioUnitScope_Global:
    case kAudioUnitScope_Output:
      return mOutputBuses.Get(bus);
    case kAudioUnitScope_Input:
      return mInputBuses.Get(bus);
    default:
      return nullptr;
  }
}

// ---- reading ---------------------------------------------------------------------------------------------

OSStatus IPlugAU::DoGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope,
                                    AudioUnitElement element, UInt32* outSize, Boolean* outWritable)
{
  // Both start at zero and are copied out whatever the status, so a property refused before its
  // reply shows the host size 0 and not writable. The null data pointer is what makes
  // GetPropertyImpl report without producing a value.
  UInt32 size = 0;
  Boolean writable = false;
  const OSStatus status = GetPropertyImpl(id, scope, element, &size, &writable, nullptr);
  if (outSize)
    *outSize = size;
  if (outWritable)
    *outWritable = writable;
  return status;
}

OSStatus IPlugAU::DoGetProperty(AudioUnitPropertyID id, AudioUnitScope scope,
                                AudioUnitElement element, void* outData, UInt32* ioSize)
{
  if (!outData || !ioSize)
    return kAUParamError;
  // Learn the size first, so nothing is written past what the host gave us.
  UInt32 size = 0;
  Boolean writable = false;
  OSStatus status = GetPropertyImpl(id, scope, element, &size, &writable, nullptr);
  // The element name is let through because its size pass sets the size and yet returns an error;
  // the real verdict on scope and element comes only from the data pass.
  if (status != noErr && id != kAudioUnitProperty_ElementName)
    return status;
  // A larger buffer is accepted, a smaller one refused before anything is written. This is the
  // only size check, so each case must report in the first pass at least as many bytes as it
  // writes in the second.
  if (*ioSize < size)
    return kAudioUnitErr_InvalidPropertyValue;
  // size keeps its value from the first pass, which matters for the cases that call reply only
  // when there is no data pointer.
  status = GetPropertyImpl(id, scope, element, &size, &writable, outData);
  // The host's size is updated only on success, and then to the bytes really used, for example
  // from 64 down to 8 for a Float64.
  if (status == noErr)
    *ioSize = size;
  return status;
}

// Fills the description of one parameter, where the element is the parameter's index. The size is
// set before the index is checked, and a null info asks for the size alone. It can also add to
// mGroupNameList, so reading parameter info is not free of side effects.
OSStatus IPlugAU::GetParameterInfo(AudioUnitElement paramIdx, UInt32* outSize,
                                   AudioUnitParameterInfo* info)
{
  *outSize = sizeof(AudioUnitParameterInfo);
  if (paramIdx >= static_cast<AudioUnitElement>(NParams()))
    return kAudioUnitErr_InvalidElement;
  if (!info)
    return noErr;
  const IParam& param = *GetParam(static_cast<int>(paramIdx));
  // Fields that are set only in some cases, such as unitName and clumpID, must read as null or
  // zero otherwise.
  std::memset(info, 0, sizeof(*info));

  const int options = param.OptionBits();
  // The release flag tells the host that it owns cfNameString and must release it, so a new string
  // is created for every request.
  UInt32 flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
                 kAudioUnitParameterFlag_HasCFNameString |
                 kAudioUnitParameterFlag_IsHighResolution | kAudioUnitParameterFlag_CFNameRelease;
  if (options & IParam::kFlagMeta)
    flags |= kAudioUnitParameterFlag_IsElementMeta;
  if (options & IParam::kFlagNotAutomatable)
    flags |= kAudioUnitParameterFlag_NonRealTime;
  if (param.CountDisplayTexts() > 0)
    flags |= kAudioUnitParameterFlag_ValuesHaveStrings;

  info->cfNameString =
      CFStringCreateWithCString(nullptr, param.NameString(), kCFStringEncodingUTF8);
  // The plain C name takes at most 31 bytes; the CFString above carries the full name.
  std::snprintf(info->name, sizeof(info->name), "%.31s", param.NameString());

  bool customName = false;
  info->unit = AUUnitFor(param, customName);
  if (customName)
    info->unitName = CFStringCreateWithCString(nullptr, param.Label(), kCFStringEncodingUTF8);
  flags |= DisplayFlagsFor(param.GetShape().CurveDisplayKind());

  info->minValue = static_cast<AudioUnitParameterValue>(param.Min());
  info->maxValue = static_cast<AudioUnitParameterValue>(param.Max());
  info->defaultValue = static_cast<AudioUnitParameterValue>(param.Default());

  const char* group = param.GroupString();
  // An empty group name means no group: the clump ID stays 0 and the clump flag is not set.
  if (group[0])
  {
    int position = -1;
    for (int i = 0; i < mGroupNameList.GetSize(); i++)
      if (!std::strcmp(mGroupNameList.Get(i), group))
        position = i;
    // Groups are numbered in the order in which the host first meets them. A name already in the
    // list keeps its position, so parameters of the same group share one ID.
    if (position < 0)
    {
      mGroupNameList.Add(group);
      position = mGroupNameList.GetSize() - 1;
    }
    // IDs start at 1 because 0 stands for no clump. The first group is at position 0 and gets ID
    // 1; the clump name case subtracts the 1 again.
    info->clumpID = static_cast<UInt32>(position + 1);
    flags |= kAudioUnitParameterFlag_HasClump;
  }
  info->flags = flags;
  return noErr;
}

// Serves both passes of a property read. With outData null it gives size and writability only;
// otherwise it also writes the value, trusting that the caller has checked the buffer. outSize and
// outWritable must not be null, and they stay untouched when a case fails before its reply.
OSStatus IPlugAU::GetPropertyImpl(AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outSize, Boolean* outWritable,
                                  void* outData)
{
  auto reply = [&](UInt32 size, bool writable)
  {
    *outSize = size;
    *outWritable = writable;
  };
  // Copies exactly sizeof(value) bytes, so the type passed in must match the size given to reply.
  // That is why the cases cast to Float64 or UInt32 first: an int or double member could otherwise
  // copy a different number of bytes.
  auto put = [&](const auto& value)
  {
    if (outData)
      std::memcpy(outData, &value, sizeof(value));
    return noErr;
  };
  const bool global = scope == kAudioUnitScope_Global;

  switch (id)
  {
    case kAudioUnitProperty_ClassInfo:
    {
      reply(sizeof(CFPropertyListRef), false);
      // The size pass stops before the property list is built. Cases that create Core Foundation
      // objects do the same, since an object made in that pass would have nobody to release it.
      if (!outData)
        return noErr;
      return SaveClassInfo(static_cast<CFPropertyListRef*>(outData));
    }
    case kAudioUnitProperty_MakeConnection:
      // A unit without inputs has nothing to connect.
      if ((!global && scope != kAudioUnitScope_Input) || mInputBuses.GetSize() == 0)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(AudioUnitConnection), true);
      return noErr;
    case kAudioUnitProperty_SampleRate:
      reply(sizeof(Float64), true);
      // One rate serves the whole unit, so scope and element play no part.
      return put(static_cast<Float64>(mSampleRateHz));
    case kAudioUnitProperty_ParameterList:
    {
      // Other scopes have no parameters, which is answered as an empty list and not as an error.
      if (!global)
      {
        reply(0, false);
        return noErr;
      }
      reply(static_cast<UInt32>(sizeof(AudioUnitParameterID) * NParams()), false);
      // Parameter IDs are simply the indexes 0 to NParams() - 1, which is why other cases can
      // check an ID against NParams() and pass it to GetParam.
      if (outData)
        for (int i = 0; i < NParams(); i++)
          static_cast<AudioUnitParameterID*>(outData)[i] = static_cast<AudioUnitParameterID>(i);
      return noErr;
    }
    case kAudioUnitProperty_ParameterInfo:
    {
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      UInt32 size = 0;
      const OSStatus status =
          GetParameterInfo(element, &size, static_cast<AudioUnitParameterInfo*>(outData));
      // The size is passed on even when the index was refused; the status tells the two apart.
      reply(size, false);
      return status;
    }
    case kAudioUnitProperty_FastDispatch:
      return kAudioUnitErr_InvalidElement;
    case kAudioUnitProperty_StreamFormat:
    {
      const IAUBusRecord* bus = BusFor(scope, element);
      if (!bus)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(AudioStreamBasicDescription), true);
      AudioStreamBasicDescription format = {};
      format.mSampleRate = mSampleRateHz;
      format.mFormatID = kAudioFormatLinearPCM;
      format.mFormatFlags = kLinearPCMFloatFlags;
      // In non-interleaved audio each channel has its own buffer, so a frame in one buffer is a
      // single 4-byte float however many channels the bus has.
      format.mBytesPerPacket = 4;
      format.mFramesPerPacket = 1;
      format.mBytesPerFrame = 4;
      // A negative mHostChannels means that the host has set no count, and the plug-in's own count
      // is used. A host count of 0 is a real value and is reported as 0.
      format.mChannelsPerFrame =
          static_cast<UInt32>(bus->mHostChannels >= 0 ? bus->mHostChannels : bus->mPlugChannels);
      format.mBitsPerChannel = 32;
      return put(format);
    }
    case kAudioUnitProperty_ElementCount:
    {
      reply(sizeof(UInt32), false);
      // Scopes that match none of the branches report zero elements with success.
      UInt32 count = 0;
      if (global)
        count = 1;
      else if (scope == kAudioUnitScope_Input)
        count = static_cast<UInt32>(mInputBuses.GetSize());
      else if (scope == kAudioUnitScope_Output)
        count = static_cast<UInt32>(mOutputBuses.GetSize());
      return put(count);
    }
    case kAudioUnitProperty_Latency:
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(Float64), false);
      // The host expects seconds: 480 samples at 48000 Hz become 0.01.
      return put(static_cast<Float64>(mLatencySamples) / mSampleRateHz);
    case kAudioUnitProperty_SupportedNumChannels:
    {
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      const int layouts = mIOLayouts.GetSize();
      reply(static_cast<UInt32>(sizeof(AUChannelInfo) * layouts), false);
      if (outData)
        for (int i = 0; i < layouts; i++)
        {
          auto sum = [](const WDL_PointerList<IBusSpec>& buses)
          {
            int total = 0;
            for (int b = 0; b < buses.GetSize(); b++)
            {
              // One bus with a negative count makes the whole side -1, which in AUChannelInfo
              // stands for any number of channels. Buses of 2 and 1 channels give 3, while 2 and
              // -1 give -1 and not 1.
              if (buses.Get(b)->mChannelCount < 0)
                return -1;
              total += buses.Get(b)->mChannelCount;
            }
            return total;
          };
          const IIOLayout* layout = mIOLayouts.Get(i);
          AUChannelInfo info = {static_cast<SInt16>(sum(layout->mInBusSpecs)),
                                static_cast<SInt16>(sum(layout->mOutBusSpecs))};
          static_cast<AUChannelInfo*>(outData)[i] = info;
        }
      return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(UInt32), true);
      return put(static_cast<UInt32>(mMaxBlockFrames));
    case kAudioUnitProperty_ParameterValueStrings:
    {
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      if (element >= static_cast<AudioUnitElement>(NParams()))
        return kAudioUnitErr_InvalidElement;
      const IParam& param = *GetParam(static_cast<int>(element));
      const int count = param.CountDisplayTexts();
      // A parameter without display texts is refused in the size pass already, so the host never
      // gets an empty array.
      if (count == 0)
      {
        reply(0, false);
        return kAudioUnitErr_InvalidProperty;
      }
      reply(sizeof(CFArrayRef), false);
      if (!outData)
        return noErr;
      CFMutableArrayRef array = CFArrayCreateMutable(nullptr, count, &kCFTypeArrayCallBacks);
      if (!array)
        return kAUMemFullError;
      for (int i = 0; i < count; i++)
      {
        // The loop index is itself the value that is looked up, so the texts are those found for
        // the values 0, 1, 2 and so on.
        CFStringRef text = CFStringCreateWithCString(
            nullptr, param.FindDisplayText(static_cast<double>(i)), kCFStringEncodingUTF8);
        if (text)
        {
          CFArrayAppendValue(array, text);
          // The array retains what is appended, so the local reference is dropped here; the array
          // itself passes to the host.
          CFRelease(text);
        }
      }
      return put(static_cast<CFArrayRef>(array));
    }
    case kAudioUnitProperty_AudioChannelLayout:
      return kAudioUnitErr_InvalidPropertyValue;
    case kAudioUnitProperty_TailTime:
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      // Read-only, whatever the tail: the tail is the plug-in's to say and no host setting changes it.
      reply(sizeof(Float64), false);
      return put(static_cast<Float64>(mTailSamples) / mSampleRateHz);
    case kAudioUnitProperty_BypassEffect:
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(UInt32), true);
      return put(static_cast<UInt32>(mIsBypassed ? 1 : 0));
    case kAudioUnitProperty_LastRenderError:
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(OSStatus), false);
      return put(static_cast<OSStatus>(noErr));
    case kAudioUnitProperty_SetRenderCallback:
      if (!global && scope != kAudioUnitScope_Input)
        return kAudioUnitErr_InvalidProperty;
      // The index is checked against the input buses for global scope too. A unit without inputs
      // therefore refuses every element, 0 included.
      if (element >= static_cast<AudioUnitElement>(mInputBuses.GetSize()))
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(AURenderCallbackStruct), true);
      return noErr;
    case kAudioUnitProperty_FactoryPresets:
    {
      reply(sizeof(CFArrayRef), false);
      if (!outData)
        return noErr;
      CFArrayRef presets = CreateFactoryPresets();
      if (!presets)
        return kAUCFError;
      return put(presets);
    }
    case kAudioUnitProperty_HostCallbacks:
      if (!global)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(HostCallbackInfo), true);
      return noErr;
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
    {
      reply(sizeof(AUPreset), true);
      if (!outData)
        return noErr;
      AUPreset preset = {};
      preset.presetNumber = mActivePreset;
      // A new string is made for each read and handed over inside the struct, as only the pointer
      // is copied by put.
      preset.presetName =
          CFStringCreateWithCString(nullptr, PresetNameAt(mActivePreset), kCFStringEncodingUTF8);
      return put(preset);
    }
    case kAudioUnitProperty_ElementName:
    {
      reply(sizeof(CFStringRef), false);
      // This error in the size pass is the one that DoGetProperty steps over for this property.
      if (!outData)
        return kAudioUnitErr_InvalidProperty;
      int side = 0;
      if (scope == kAudioUnitScope_Input)
        side = kInput;
      else if (scope == kAudioUnitScope_Output)
        side = kOutput;
      else
        return kAudioUnitErr_InvalidScope;
      // The limit comes from FindMaxBusCount, not from the length of the current bus lists, and
      // the same count is passed on to MakeBusName.
      const int busCount = FindMaxBusCount(side);
      if (element >= static_cast<AudioUnitElement>(busCount))
        return kAudioUnitErr_InvalidElement;
      WDL_StringBuf name;
      MakeBusName(side, static_cast<int>(element), busCount, name);
      return put(CFStringCreateWithCString(nullptr, name.Get(), kCFStringEncodingUTF8));
    }
    case kAudioUnitProperty_CocoaUI:
    {
      if (!mHasEditor)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(AudioUnitCocoaViewInfo), false);
      if (!outData)
        return noErr;
      CFStringRef ident =
          CFStringCreateWithCString(nullptr, mBundleIdent.Get(), kCFStringEncodingUTF8);
      // Looking up a bundle by identifier gives a reference that is not ours to release, whereas
      // the URL below is a copy that goes to the host.
      CFBundleRef bundle = ident ? CFBundleGetBundleWithIdentifier(ident) : nullptr;
      if (ident)
        CFRelease(ident);
      CFURLRef url = bundle ? CFBundleCopyBundleURL(bundle) : nullptr;
      // Reached with null when the identifier string, the bundle or its URL could not be had. The
      // size pass has already succeeded by then, so a host can be told the size and still be
      // refused the view.
      if (!url)
        return kAudioUnitErr_InvalidProperty;
      AudioUnitCocoaViewInfo info = {};
      info.mCocoaAUViewBundleLocation = url;
      info.mCocoaAUViewClass[0] =
          CFStringCreateWithCString(nullptr, mViewClassName.Get(), kCFStringEncodingUTF8);
      return put(info);
    }
    case kAudioUnitProperty_SupportedChannelLayoutTags:
    {
      UInt32 tags[64];
      int count = 0;
      if (scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output)
      {
        for (int i = 0; i < mIOLayouts.GetSize(); i++)
        {
          const IIOLayout* layout = mIOLayouts.Get(i);
          const auto& buses =
              scope == kAudioUnitScope_Input ? layout->mInBusSpecs : layout->mOutBusSpecs;
          // Layouts may differ in their number of buses; one that has no bus at this element adds
          // no tags.
          const IBusSpec* bus = element < static_cast<AudioUnitElement>(buses.GetSize())
                                    ? buses.Get(static_cast<int>(element))
                                    : nullptr;
          if (!bus)
            continue;
          UInt32 busTags[3];
          const int n = ChannelLayoutTags(bus->mChannelCount, busTags);
          for (int t = 0; t < n; t++)
          {
            // Several layouts often share a channel count. Two layouts with a stereo output here
            // list the stereo tag once, and tags keep the order in which they are first met.
            bool seen = false;
            for (int j = 0; j < count; j++)
              seen = seen || tags[j] == busTags[t];
            // The bound protects the fixed array: once it is full, further tags are left out
            // without an error.
            if (!seen && count < static_cast<int>(std::size(tags)))
              tags[count++] = busTags[t];
          }
        }
      }
      // Read-only: the binding offers the tags but takes no layout from the host.
      reply(static_cast<UInt32>(sizeof(UInt32) * count), false);
      if (!outData)
        return noErr;
      // An empty list is a valid size answer of 0 bytes but not a valid read, so only the data
      // pass fails.
      if (count == 0)
        return kAudioUnitErr_InvalidProperty;
      std::memcpy(outData, tags, sizeof(UInt32) * count);
      return noErr;
    }
    case kAudioUnitProperty_ParameterStringFromValue:
    {
      reply(sizeof(AudioUnitParameterStringFromValue), false);
      if (!global || !outData)
        return noErr;
      // The buffer works in both directions here: the host fills in the parameter ID and a pointer
      // to the value, and the answer goes into outString of the same struct. The three cases after
      // this one use their structs the same way.
      auto* request = static_cast<AudioUnitParameterStringFromValue*>(outData);
      if (request->inParamID >= static_cast<AudioUnitParameterID>(NParams()))
        return kAudioUnitErr_InvalidParameter;
      if (!request->inValue)
        return kAUParamError;
      // The text is built in a member buffer that each such request overwrites; the host gets its
      // own string made from it.
      GetParam(static_cast<int>(request->inParamID))
          ->WriteValueText(*request->inValue, false, mValueTextScratch);
      request->outString =
          CFStringCreateWithCString(nullptr, mValueTextScratch.Get(), kCFStringEncodingUTF8);
      return noErr;
    }
    case kAudioUnitProperty_ParameterIDName:
    {
      reply(sizeof(AudioUnitParameterIDName), false);
      if (!global || !outData)
        return noErr;
      auto* request = static_cast<AudioUnitParameterIDName*>(outData);
      if (request->inID >= static_cast<AudioUnitParameterID>(NParams()))
        return kAudioUnitErr_InvalidParameter;
      char name[32];
      std::snprintf(name, sizeof(name), "%.31s",
                    GetParam(static_cast<int>(request->inID))->NameString());
      // The constant for the full name is itself negative, so it has to be ruled out before the
      // check for negative lengths. The full name is still bound by the 31 bytes of the buffer.
      if (request->inDesiredLength != kAudioUnitParameterName_Full)
      {
        if (request->inDesiredLength < 0)
          return kAudioUnitErr_InvalidPropertyValue;
        // The requested length counts characters while the buffer counts bytes. With at most 31
        // bytes in it, a limit above 31 could not cut anything.
        CutToCharacters(name, std::min<SInt32>(request->inDesiredLength, 31));
      }
      request->outName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
      return noErr;
    }
    case kAudioUnitProperty_ParameterClumpName:
    {
      reply(sizeof(AudioUnitParameterNameInfo), false);
      if (!global || !outData)
        return noErr;
      auto* request = static_cast<AudioUnitParameterNameInfo*>(outData);
      // The ID is read as signed, so 0xFFFFFFFF becomes -1 and is answered as not in use, like 0,
      // instead of as a very large clump number.
      const SInt64 clump = static_cast<SInt32>(request->inID);
      if (clump <= 0)
        return kAudioUnitErr_PropertyNotInUse;
      // The list is filled by GetParameterInfo, so an ID is known here once the info of a
      // parameter in that group has been read.
      if (clump > mGroupNameList.GetSize())
        return kAudioUnitErr_InvalidPropertyValue;
      request->outName = CFStringCreateWithCString(
          nullptr, mGroupNameList.Get(static_cast<int>(clump - 1)), kCFStringEncodingUTF8);
      return noErr;
    }
    case kAudioUnitProperty_ParameterValueFromString:
    {
      reply(sizeof(AudioUnitParameterValueFromString), false);
      if (!global || !outData)
        return noErr;
      auto* request = static_cast<AudioUnitParameterValueFromString*>(outData);
      if (request->inParamID >= static_cast<AudioUnitParameterID>(NParams()))
        return kAudioUnitErr_InvalidParameter;
      // A text too long for any value is refused rather than read as an empty one.
      char text[128] = "";
      // A null string skips the conversion and leaves text empty, and the empty text then goes to
      // ParseValueText. With the terminator, up to 127 bytes of UTF-8 fit.
      if (request->inString &&
          !CFStringGetCString(request->inString, text, sizeof(text), kCFStringEncodingUTF8))
        return kAudioUnitErr_InvalidPropertyValue;
      request->outValue = static_cast<AudioUnitParameterValue>(
          GetParam(static_cast<int>(request->inParamID))->ParseValueText(text));
      return noErr;
    }
    case kAudioUnitProperty_MIDIOutputCallbackInfo:
    {
      // The size is reported in this pass only; the data pass relies on DoGetProperty having kept
      // it.
      if (!outData)
      {
        reply(sizeof(CFArrayRef), false);
        return noErr;
      }
      CFStringRef name = CFStringCreateWithCString(nullptr, "midiOut", kCFStringEncodingUTF8);
      const void* values[] = {name};
      CFArrayRef array = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
      // The array holds its own reference to the name by now, so ours can go whether or not the
      // array was created.
      CFRelease(name);
      if (!array)
        return kAUCFError;
      return put(array);
    }
    case kAudioUnitProperty_MIDIOutputCallback:
      reply(sizeof(AUMIDIOutputCallbackStruct), true);
      // The host may set this callback but not read it back: the size pass succeeds, and a read is
      // refused.
      return outData ? static_cast<OSStatus>(kAudioUnitErr_InvalidProperty)
                     : static_cast<OSStatus>(noErr);
    case kAudioUnitProperty_SupportsMPE:
      if (!outData)
      {
        reply(sizeof(UInt32), false);
        return noErr;
      }
      return put(static_cast<UInt32>(mUsesMpe ? 1 : 0));
    case kMusicDeviceProperty_InstrumentCount:
      // Only an instrument has an instrument count, and it is fixed at 1; other plug-in kinds do
      // not know the property.
      if (!global || mPluginKind != kPluginKindInstrument)
        return kAudioUnitErr_InvalidProperty;
      reply(sizeof(UInt32), false);
      return put(static_cast<UInt32>(1));
    case kPlugInObjectPropertyID:
      reply(sizeof(void*), false);
      // Hands out the address of the live object itself. It is converted from an IPlugAU pointer,
      // so the reader must cast it back to IPlugAU and not to the plug-in's own class, and may use
      // it only within this process and while the unit is open.
      return put(static_cast<void*>(this));
    default:
      return kAudioUnitErr_InvalidProperty;
  }
}

}  // namespace iplug
