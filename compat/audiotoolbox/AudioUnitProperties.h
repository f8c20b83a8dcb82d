/*
 * Fixes the numbers and memory layouts that a host and a unit must agree on, since property data
 * crosses between them as an untyped pointer and a byte count. An ID goes to AudioUnitGetProperty
 * or AudioUnitSetProperty with a scope, an element and the matching record, and the compiler
 * cannot check that ID and record belong together. Some records carry a question in and its answer
 * out in the same memory. Callback records pair a function with a context pointer that is handed
 * back to it as its first argument. The size assertions stop the build if an edit changes the size
 * of a record they cover.
 */
#pragma once
// AudioUnit property IDs and the records properties carry. Plain data; sizes are those of a
// 64-bit Mac.
#include "AUComponent.h"
#include "CFBase.h"

// Only a pointer to it is used below, so the full MIDI definition need not be included.
struct MIDIPacketList;

// These values are part of the binary contract with plug-ins, so the gaps (7, 9 and 10, for
// example) must stay and nothing may be renumbered.
enum : AudioUnitPropertyID
{
  kAudioUnitProperty_ClassInfo = 0,
  kAudioUnitProperty_MakeConnection = 1,
  kAudioUnitProperty_SampleRate = 2,
  kAudioUnitProperty_ParameterList = 3,
  kAudioUnitProperty_ParameterInfo = 4,
  kAudioUnitProperty_FastDispatch = 5,
  kAudioUnitProperty_CPULoad = 6,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  kAudioUnitProperty_SupportedNumChannels = 13,
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  kAudioUnitProperty_ParameterValueStrings = 16,
  kAudioUnitProperty_AudioChannelLayout = 19,
  kAudioUnitProperty_TailTime = 20,
  kAudioUnitProperty_BypassEffect = 21,
  kAudioUnitProperty_LastRenderError = 22,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_FactoryPresets = 24,
  kAudioUnitProperty_ContextName = 25,
  kAudioUnitProperty_RenderQuality = 26,
  kAudioUnitProperty_HostCallbacks = 27,
  kAudioUnitProperty_CurrentPreset = 28,
  kAudioUnitProperty_InPlaceProcessing = 29,
  kAudioUnitProperty_ElementName = 30,
  kAudioUnitProperty_CocoaUI = 31,
  kAudioUnitProperty_SupportedChannelLayoutTags = 32,
  kAudioUnitProperty_ParameterStringFromValue = 33,
  kAudioUnitProperty_ParameterIDName = 34,
  kAudioUnitProperty_ParameterClumpName = 35,
  kAudioUnitProperty_PresentPreset = 36,
  kAudioUnitProperty_OfflineRender = 37,
  kAudioUnitProperty_ParameterValueFromString = 38,
  kAudioUnitProperty_IconLocation = 39,
  kAudioUnitProperty_PresentationLatency = 40,
  kAudioUnitProperty_DependentParameters = 45,
  kAudioUnitProperty_AUHostIdentifier = 46,
  kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
  kAudioUnitProperty_MIDIOutputCallback = 48,
  kAudioUnitProperty_InputSamplesInOutput = 49,
  kAudioUnitProperty_ClassInfoFromDocument = 50,
  kAudioUnitProperty_ShouldAllocateBuffer = 51,
  kAudioUnitProperty_FrequencyResponse = 52,
  kAudioUnitProperty_ParameterHistoryInfo = 53,
  kAudioUnitProperty_NickName = 54,
  kAudioUnitProperty_SupportsMPE = 58,
  kMusicDeviceProperty_InstrumentCount = 1000,
};

// Parameter units.
typedef UInt32 AudioUnitParameterUnit;
// The number tells a host how to show a value; it does not scale the value itself. With CustomUnit
// the label comes from unitName in the parameter info.
enum : AudioUnitParameterUnit
{
  kAudioUnitParameterUnit_Generic = 0,
  kAudioUnitParameterUnit_Indexed = 1,
  kAudioUnitParameterUnit_Boolean = 2,
  kAudioUnitParameterUnit_Percent = 3,
  kAudioUnitParameterUnit_Seconds = 4,
  kAudioUnitParameterUnit_SampleFrames = 5,
  kAudioUnitParameterUnit_Phase = 6,
  kAudioUnitParameterUnit_Rate = 7,
  kAudioUnitParameterUnit_Hertz = 8,
  kAudioUnitParameterUnit_Cents = 9,
  kAudioUnitParameterUnit_RelativeSemiTones = 10,
  kAudioUnitParameterUnit_MIDINoteNumber = 11,
  kAudioUnitParameterUnit_MIDIController = 12,
  kAudioUnitParameterUnit_Decibels = 13,
  kAudioUnitParameterUnit_LinearGain = 14,
  kAudioUnitParameterUnit_Degrees = 15,
  kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
  kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
  kAudioUnitParameterUnit_Pan = 18,
  kAudioUnitParameterUnit_Meters = 19,
  kAudioUnitParameterUnit_AbsoluteCents = 20,
  kAudioUnitParameterUnit_Octaves = 21,
  kAudioUnitParameterUnit_BPM = 22,
  kAudioUnitParameterUnit_Beats = 23,
  kAudioUnitParameterUnit_Milliseconds = 24,
  kAudioUnitParameterUnit_Ratio = 25,
  kAudioUnitParameterUnit_CustomUnit = 26,
};

// Parameter flags.
typedef UInt32 AudioUnitParameterOptions;
enum : AudioUnitParameterOptions
{
  // On the platform this hands the host a reference to cfNameString that it must release; without
  // it the unit keeps ownership.
  kAudioUnitParameterFlag_CFNameRelease = 1u << 4,
  kAudioUnitParameterFlag_OmitFromPresets = 1u << 13,
  kAudioUnitParameterFlag_PlotHistory = 1u << 14,
  kAudioUnitParameterFlag_MeterReadOnly = 1u << 15,
  // Covers bits 16 to 18 and bit 22, which is 0x470000. The display curves in bits 16 to 18 are a
  // number, not separate flags, so mask first and compare the result: DisplayCubed (3) contains
  // the bits of both DisplaySquareRoot (1) and DisplaySquared (2), and testing a single bit would
  // confuse them.
  kAudioUnitParameterFlag_DisplayMask = (7u << 16) | (1u << 22),
  kAudioUnitParameterFlag_DisplaySquareRoot = 1u << 16,
  kAudioUnitParameterFlag_DisplaySquared = 2u << 16,
  kAudioUnitParameterFlag_DisplayCubed = 3u << 16,
  kAudioUnitParameterFlag_DisplayCubeRoot = 4u << 16,
  kAudioUnitParameterFlag_DisplayExponential = 5u << 16,
  // Says that clumpID holds a meaningful group; it lies outside the display mask.
  kAudioUnitParameterFlag_HasClump = 1u << 20,
  kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21,
  // A bit of its own rather than a sixth number in bits 16 to 18, which is why the mask has a
  // separate term for it.
  kAudioUnitParameterFlag_DisplayLogarithmic = 1u << 22,
  kAudioUnitParameterFlag_IsHighResolution = 1u << 23,
  kAudioUnitParameterFlag_NonRealTime = 1u << 24,
  kAudioUnitParameterFlag_CanRamp = 1u << 25,
  kAudioUnitParameterFlag_ExpertMode = 1u << 26,
  // Says that the name is in cfNameString rather than in the char array.
  kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
  kAudioUnitParameterFlag_IsGlobalMeta = 1u << 28,
  kAudioUnitParameterFlag_IsElementMeta = 1u << 29,
  kAudioUnitParameterFlag_IsReadable = 1u << 30,
  // The unsigned literal matters: this is the top bit, 0x80000000, which a signed 32-bit int
  // cannot hold.
  kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

struct AudioUnitParameterInfo
{
  char name[52];         // unused when cfNameString is set
  CFStringRef unitName;  // for the custom unit
  UInt32 clumpID;
  CFStringRef cfNameString;
  AudioUnitParameterUnit unit;
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  AudioUnitParameterOptions flags;
};
// The 52-byte name is padded to 56 so that unitName is aligned, clumpID at 64 is padded to 72 for
// cfNameString, and five 4-byte fields from 80 end at 100, rounded up to 104.
static_assert(sizeof(AudioUnitParameterInfo) == 104);

// One supported pairing of input and output counts: {1, 2} is mono in, stereo out. Each entry
// takes 4 bytes, so a property of 8 bytes lists two pairings.
struct AUChannelInfo
{
  SInt16 inChannels;  // -1: any count
  SInt16 outChannels;
};

// Set on the unit that receives the audio; destInputNumber is the input on that unit, and
// sourceOutputNumber the output on the other.
struct AudioUnitConnection
{
  AudioUnit sourceAudioUnit;  // NULL disconnects the input
  UInt32 sourceOutputNumber;
  UInt32 destInputNumber;
};
static_assert(sizeof(AudioUnitConnection) == 16);

// The same pair that AudioUnitAddRenderNotify takes as separate arguments, but here it supplies a
// unit's input.
struct AURenderCallbackStruct
{
  AURenderCallback inputProc;
  void* inputProcRefCon;
};

struct AUPreset
{
  SInt32 presetNumber;
  CFStringRef presetName;
};
// Four bytes of padding follow presetNumber to align the pointer.
static_assert(sizeof(AUPreset) == 16);

struct AudioUnitCocoaViewInfo
{
  CFURLRef mCocoaAUViewBundleLocation;
  // Declared with one element but used as a variable-length tail: the property's size gives the
  // count, so 24 bytes means the 8-byte URL and two class names.
  CFStringRef mCocoaAUViewClass[1];
};

// The host fills in the ID and the value pointer before the get call, and the unit writes
// outString into the same record. The pointed-to value must stay alive until the call returns.
struct AudioUnitParameterStringFromValue
{
  AudioUnitParameterID inParamID;
  const AudioUnitParameterValue* inValue;
  CFStringRef outString;  // made by the unit, released by the host
};
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24);

struct AudioUnitParameterValueFromString
{
  AudioUnitParameterID inParamID;
  CFStringRef inString;
  AudioUnitParameterValue outValue;
};
// The 4-byte outValue at offset 16 ends at 20, and pointer alignment rounds the size up to 24.
static_assert(sizeof(AudioUnitParameterValueFromString) == 24);

enum : SInt32
{
  // Negative, so it cannot clash with a real length; the enum and the length field are signed for
  // this reason.
  kAudioUnitParameterName_Full = -1
};

struct AudioUnitParameterNameInfo
{
  AudioUnitParameterID inID;  // the parameter, or the clump ID for ParameterClumpName
  SInt32 inDesiredLength;     // kAudioUnitParameterName_Full: no limit
  CFStringRef outName;        // made by the unit, released by the host
};
// Parameter names and clump names share one layout, so the assertion below covers both.
typedef AudioUnitParameterNameInfo AudioUnitParameterIDName;
static_assert(sizeof(AudioUnitParameterNameInfo) == 16);

struct AUHostIdentifier
{
  CFStringRef hostName;
  NumVersion hostVersion;
};

// Host callbacks a unit calls while rendering to learn the host's musical position.
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* hostUserData, Float64* currentBeat,
                                                 Float64* currentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* hostUserData,
                                                        UInt32* deltaSampleOffsetToNextBeat,
                                                        Float32* timeSigNumerator,
                                                        UInt32* timeSigDenominator,
                                                        Float64* currentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* hostUserData, Boolean* isPlaying,
                                                   Boolean* transportStateChanged,
                                                   Float64* currentSampleInTimeLine,
                                                   Boolean* isCycling, Float64* cycleStartBeat,
                                                   Float64* cycleEndBeat);
// isRecording sits between isPlaying and transportStateChanged, so the later arguments are shifted
// against HostCallback_GetTransportState and the two function types cannot stand in for each
// other.
typedef OSStatus (*HostCallback_GetTransportState2)(void* hostUserData, Boolean* isPlaying,
                                                    Boolean* isRecording,
                                                    Boolean* transportStateChanged,
                                                    Float64* currentSampleInTimeLine,
                                                    Boolean* isCycling, Float64* cycleStartBeat,
                                                    Float64* cycleEndBeat);

// The unit passes hostUserData back as the first argument of whichever callback it calls. Field
// order is part of the contract: five pointers of 8 bytes make the 40 asserted below.
struct HostCallbackInfo
{
  void* hostUserData;
  HostCallback_GetBeatAndTempo beatAndTempoProc;
  HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
  HostCallback_GetTransportState transportStateProc;
  HostCallback_GetTransportState2 transportStateProc2;
};
static_assert(sizeof(HostCallbackInfo) == 40);

// [audio-thread] The host's MIDI output: called by the unit while it renders, with that render's
// time stamp and the packets it sends.
typedef OSStatus (*AUMIDIOutputCallback)(void* userData, const AudioTimeStamp* timeStamp,
                                         UInt32 midiOutNum, const MIDIPacketList* packets);

// The userData here is what the unit hands back as the callback's first argument, which lets one
// function serve several units.
struct AUMIDIOutputCallbackStruct
{
  AUMIDIOutputCallback midiOutputCallback;
  void* userData;
};

// Channel layout tags (layout code << 16 | channels) named where hosts commonly use them.
enum : AudioChannelLayoutTag
{
  // The channel count half is zero, so the tag alone does not tell how many channels there are.
  kAudioChannelLayoutTag_Unknown = 0xFFFF0000,
  kAudioChannelLayoutTag_Mono = (100u << 16) | 1,
  // 101 << 16 is 0x650000, and with the count it becomes 0x650002; masking with 0xFFFF gives back
  // 2.
  kAudioChannelLayoutTag_Stereo = (101u << 16) | 2,
  // Needs the channel count added with OR before use: six channels give 0x930006.
  kAudioChannelLayoutTag_DiscreteInOrder = 147u << 16,
};
