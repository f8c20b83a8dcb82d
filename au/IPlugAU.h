#pragma once
// The AudioUnit v2 binding: the base class of every plug-in class that a host loads as an
// AudioUnit. It answers the host's selectors (life cycle, properties, render, parameters, MIDI),
// tells the host about changes the plug-in makes itself and sends MIDI to the host's output.

#include <atomic>
#include <cstdint>

#include "AudioToolbox.h"
#include "CoreFoundation.h"
#include "IAUPublishedRecord.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "IRingQueue.h"

namespace iplug
{

// Status codes the binding returns besides the AudioUnit ones.
constexpr OSStatus kAUParamError = paramErr;  // a null pointer or an unusable argument
constexpr OSStatus kAUMemFullError = -108;    // memFullErr
constexpr OSStatus kAUCFError =
    coreFoundationUnknownErr;  // a CoreFoundation object could not be made
constexpr OSStatus kAUBadSelector = badComponentSelector;
constexpr OSStatus kAUInvalidParameterValue = -66743;  // kAudioUnitErr_InvalidParameterValue

// The render method an upstream unit hands out through its FastDispatch property.
using AUFastRenderProc = OSStatus (*)(void* self, AudioUnitRenderActionFlags* flags,
                                      const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                                      AudioBufferList* buffers);

// What the entry point tells the plug-in about the instance it is constructing.
struct InstanceInfo
{
  const char* mViewClassName = nullptr;  // Cocoa view-factory class; null when there is none
};

// One bus of one direction, as the host sees it.
struct IAUBusRecord
{
  bool mConnected = false;  // the bus takes part in rendering
  int32_t mHostChannels =
      -1;                     // channel count the host chose through a stream format; -1 until then
  int32_t mPlugChannels = 0;  // the largest channel count of this bus over all I/O configurations
  int32_t mFirstChannel =
      0;  // index of the bus's first channel among all channels of its direction
};

enum EAUConnectionMode : int32_t
{
  kAUNotConnected = 0,
  kAUDirectFastProc = 1,    // upstream unit reached through its fast render function
  kAUDirectNoFastProc = 2,  // upstream unit reached through AudioUnitRender
  kAURenderCallback = 3,    // the host's render callback
};

// Where one input bus takes its audio from.
struct IAUInputConnection
{
  void* mFastDispatchObject = nullptr;  // the upstream unit's instance storage
  AudioUnit mUpstreamUnit = nullptr;
  uint32_t mUpstreamBus = 0;
  AudioComponentMethod mFastRender = nullptr;  // the upstream unit's render method
  AURenderCallbackStruct mCallback = {};
  int32_t mMode = kAUNotConnected;
};

struct IAUPropertyListener
{
  AudioUnitPropertyID mPropertyID;
  AudioUnitPropertyListenerProc mListener;
  void* mRefCon;
};

struct IAURenderNotifier
{
  AURenderCallback mFunction;
  void* mRefCon;
};

// A list of host registrations that may be changed from inside one of its own callbacks: a
// removal during a walk only clears the entry, the walk's end compacts the list.
template <class T>
class IAURegistrationList
{
public:
  ~IAURegistrationList() { mItems.DeleteAllItems(true); }

  int Count() const { return mItems.GetSize(); }
  T* Get(int i) const { return mItems.Get(i); }
  bool Add(const T& item);
  // [any-thread] On the thread that walks the list; an index outside the list removes nothing.
  void Remove(int i);

  // The index of the first live record for which match(record) holds; -1 when none does.
  template <class F>
  int Find(F&& match) const
  {
    for (int i = 0; i < mItems.GetSize(); i++)
      if (!IsCleared(*mItems.Get(i)) && match(*mItems.Get(i)))
        return i;
    return -1;
  }

  // Calls f(record) for every live record; f may add or remove records.
  template <class F>
  void Walk(F&& f)
  {
    const int count = mItems.GetSize();  // records added during the walk wait for the next one
    mWalkDepth++;
    for (int i = 0; i < count; i++)
    {
      T* item = mItems.Get(i);
      if (item && !IsCleared(*item))
        f(*item);
    }
    if (--mWalkDepth == 0 && mHasCleared)
      Compact();
  }

private:
  static bool IsCleared(const T& item);
  static void Clear(T& item);
  void Compact();

  WDL_PointerList<T> mItems;
  int mWalkDepth = 0;
  bool mHasCleared = false;
};

class IPlugAU : public IPlugAPIBase, public IPlugProcessor
{
public:
  // Limits of what a host may ask for; outside them a setting is refused.
  static constexpr uint32_t kMaxFramesLimit = 1u << 16;
  static constexpr double kMaxSampleRate = 1536000.0;
  static constexpr int kMaxInputBusChannels = 128;

  IPlugAU(const InstanceInfo& info, const IPluginSetup& setup);  // [main-thread]
  ~IPlugAU() override;                                           // [main-thread]

  // ---- life cycle (selectors 1, 2, 9) ----------------------------------------------------------
  OSStatus DoInitialize();    // [main-thread]
  OSStatus DoUninitialize();  // [main-thread]
  OSStatus DoReset();         // [main-thread]

  // ---- registrations (selectors 10, 11, 15, 16, 18) --------------------------------------------
  OSStatus DoAddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                 void* refCon);  // [main-thread]
  OSStatus DoRemovePropertyListener(AudioUnitPropertyID id,
                                    AudioUnitPropertyListenerProc proc);  // [main-thread]
  OSStatus DoRemovePropertyListenerWithUserData(AudioUnitPropertyID id,
                                                AudioUnitPropertyListenerProc proc,
                                                void* refCon);  // [main-thread]
  // [main-thread & !rendering]
  OSStatus DoAddRenderNotify(AURenderCallback proc, void* refCon);
  // [main-thread & !rendering], or [audio-thread] from inside one of the unit's render notifiers.
  OSStatus DoRemoveRenderNotify(AURenderCallback proc, void* refCon);

  // ---- properties (selectors 3, 4, 5) -----------------------------------------------------------
  OSStatus DoGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32* outSize, Boolean* outWritable);  // [main-thread]
  OSStatus DoGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData, UInt32* ioSize);  // [main-thread]
  OSStatus DoSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* data, UInt32 size);  // [main-thread]

  // ---- render, parameters and MIDI (selectors 6, 7, 14, 17, 257, 258) ----------------------------
  OSStatus DoRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                    UInt32 outputBus, UInt32 frames, AudioBufferList* buffers);  // [audio-thread]
  OSStatus DoGetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue* outValue);  // [any-thread]
  OSStatus DoSetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, UInt32 bufferOffset);  // [any-thread]
  OSStatus DoScheduleParameters(const AudioUnitParameterEvent* events,
                                UInt32 count);  // [any-thread]
  // Outside a render the message waits for the next one: one host thread may deliver MIDI while
  // another renders.
  OSStatus DoMIDIEvent(UInt32 status, UInt32 data1, UInt32 data2,
                       UInt32 sampleOffset);           // [any-thread & one at a time]
  OSStatus DoSysEx(const UInt8* data, UInt32 length);  // [any-thread]

  // ---- host notifications ------------------------------------------------------------------------
  void ReportParamListChanged() override;                               // [main-thread]
  void OnPresetListChanged() override;                                  // [main-thread]
  void GetHostContextName(WDL_StringBuf& name) const override;          // [main-thread]
  void BeginParamGesture(int paramIdx) override;                        // [main-thread]
  void EndParamGesture(int paramIdx) override;                          // [main-thread]
  void NotifyHostParamValue(int paramIdx, double normalised) override;  // [main-thread]

  // ---- MIDI output and latency ------------------------------------------------------------------
  // Short messages wait for the next render, which sends them stamped with its own time stamp:
  // a message's offset counts from the start of the block it belongs to.
  bool EmitMidiMsg(const IMidiMsg& msg) override;  // [any-thread & one producer]
  // A list or a message longer than the packet storage holds goes out in several callbacks, in
  // order; no short message is split between two.
  bool EmitMidiMsgs(const WDL_TypedBuf<IMidiMsg>& msgs) override;  // [audio-thread]
  bool EmitSysexMsg(const IMidiSysex& sysex) override;             // [audio-thread]
  void ChangeLatency(int samples) override;                        // [main-thread]

  // ---- state ------------------------------------------------------------------------------------
  virtual OSStatus SaveClassInfo(CFPropertyListRef* outPlist);  // [main-thread]
  virtual OSStatus RestoreClassInfo(CFPropertyListRef plist);   // [main-thread]

  // The preset slots as the host sees them: a new array of preset records, null when it cannot
  // be made.
  CFArrayRef CreateFactoryPresets() const;  // [main-thread]

  bool AcceptsMidi() const { return mAcceptsMidi; }

  // The host's handle of this instance, set by the entry point at open.
  void SetComponentInstance(AudioComponentInstance instance) { mComponentInstance = instance; }

  // Close through the Component Manager route: every bus back to "not connected".
  void ResetBusRecords();  // [main-thread]

protected:
  // The property handler shared by GetPropertyInfo and GetProperty; data is null for the former.
  OSStatus GetPropertyImpl(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32* outSize, Boolean* outWritable, void* outData);
  OSStatus SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                           const AudioStreamBasicDescription& format);
  OSStatus MakeConnection(const AudioUnitConnection& connection);
  OSStatus GetParameterInfo(AudioUnitElement paramIdx, UInt32* outSize,
                            AudioUnitParameterInfo* info);

  void NotifyPropertyListeners(AudioUnitPropertyID id, AudioUnitScope scope = 0,
                               AudioUnitElement element = 0);
  void PostParamEvent(int paramIdx, UInt32 eventType);
  void RefreshInputConnections();
  bool CheckChannelChange(AudioUnitScope scope, AudioUnitElement bus, int channels) const;
  IAUBusRecord* BusFor(AudioUnitScope scope, AudioUnitElement element) const;
  bool ResizeScratch(uint32_t frames);
  void IdentifyHostFromMainBundle();
  void ReadHostTransport();
  OSStatus PullInputs(const AudioTimeStamp& timeStamp, UInt32 frames);
  OSStatus BindOutputs(UInt32 outputBus, UInt32 frames, AudioBufferList& buffers);
  // Checks and applies one value the host sets; the refusal codes of SetParameter.
  OSStatus SetParameterFromHost(AudioUnitParameterID id, AudioUnitScope scope,
                                AudioUnitParameterValue value);
  void SendQueuedMidiOutput();                // [audio-thread]
  void DeliverHostMidi(const IMidiMsg& msg);  // [audio-thread] inside this unit's own render
  void ReleaseKeysHeldBack();                 // [audio-thread]
  bool SendMidiNow(const IMidiMsg& msg);      // [audio-thread]

  // The unit whose Render runs on this thread (the innermost, when an upstream unit is pulled).
  // MIDI sent from inside a unit's own render goes out at once with that render's time stamp;
  // MIDI from anywhere else, another unit's render included, waits for the unit's next render.
  static thread_local const IPlugAU* tRenderingUnit;
  bool InOwnRender() const { return tRenderingUnit == this; }

  bool mIsInitialised = false;
  double mLastRenderSampleTime = -1.0;
  WDL_StringBuf mViewClassName;
  AudioComponentInstance mComponentInstance = nullptr;
  // Set by the host while renders run: each render reads one whole record, so a callback is never
  // paired with another one's user data.
  IAUPublishedRecord<HostCallbackInfo> mHostCallbacks;
  WDL_PointerList<IAUBusRecord> mInputBuses;
  WDL_PointerList<IAUBusRecord> mOutputBuses;
  WDL_PointerList<IAUInputConnection> mInputConnections;
  IAURegistrationList<IAUPropertyListener> mPropertyListeners;
  WDL_TypedBuf<float> mInputScratch;
  WDL_TypedBuf<float> mOutputScratch;
  IAURegistrationList<IAURenderNotifier> mRenderNotifiers;
  IAUPublishedRecord<AUMIDIOutputCallbackStruct> mMidiOutCallback;  // read on the render thread
  std::atomic<bool> mHasMidiOutCallback{false};  // for MIDI sent from other threads
  AudioTimeStamp mLastRenderTimeStamp = {};
  WDL_StringBuf mContextName;

  // Host MIDI from outside a render, for the next one; as many as the engine's note list holds.
  static constexpr int kMidiFromHostCapacity = 1024;
  IRingQueue<IMidiMsg, kMidiFromHostCapacity> mMidiFromHostQueue;
  // Keys the host released while bypassed, one bit per channel and key. The processor does not
  // render then, so its note list would fill with releases and drop the one that matters; each
  // key gets one release when rendering resumes.
  uint64_t mKeysReleasedWhileBypassed[16][2] = {};
  bool mHasKeysReleasedWhileBypassed = false;

  static constexpr int kMidiOutCapacity = 256;
  IRingQueue<IMidiMsg, kMidiOutCapacity>
      mMidiOutQueue;  // from outside this unit's render to its next one

  // The bypass flag as the current render took it: a block is bypassed or rendered as a whole,
  // whenever the host switches.
  bool mRenderBypassed = false;  // [audio-thread]

  // Packet lists for the host's MIDI output are built here, on the render thread, so sending
  // allocates nothing. It holds a full queue of short messages, each in a packet of its own; what
  // does not fit goes out in further lists.
  static constexpr size_t kPacketStorageBytes =
      kMIDIPacketListHeaderSize + kMidiOutCapacity * (kMIDIPacketHeaderSize + 3);
  alignas(8) Byte mPacketStorage[kPacketStorageBytes];  // [audio-thread]
};

}  // namespace iplug
