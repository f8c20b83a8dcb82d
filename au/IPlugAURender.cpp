// The audio road of the binding: Render, the host's parameter calls and host MIDI.

#include <cmath>
#include <cstring>

#include "IPlugAU.h"

namespace iplug
{

namespace
{
// The host must hand us one non-interleaved channel per buffer, large enough for the block.
bool BufferFits(const AudioBuffer& buffer, UInt32 frames)
{
  if (buffer.mNumberChannels != 1)
    return false;
  // A null pointer passes here because BindOutputs later supplies memory for it. Otherwise the
  // host must give four bytes per frame, so a block of 512 frames needs at least 2048.
  return !buffer.mData || buffer.mDataByteSize >= frames * sizeof(float);
}

// What the host's transport functions may return before it is taken: a value outside its range
// (not a number, infinite, negative, or an integer that would not fit) is treated as unsaid.
constexpr double kMaxMeterPart = 1024.0;  // far beyond any time signature

// Zero passes, since it is a real place on the timeline; a refused value leaves the -1 that
// ReadHostTransport put in the field first.
bool IsPosition(double v) { return std::isfinite(v) && v >= 0.0; }
// Zero is refused here, unlike for a position, so a host that reports no tempo leaves the default
// of 120 in place.
bool IsTempo(double v) { return std::isfinite(v) && v > 0.0; }
bool IsMeterPart(double v) { return v >= 1.0 && v <= kMaxMeterPart; }  // false for not-a-number
}  // namespace

// ---- Render ------------------------------------------------------------------------------------------

OSStatus IPlugAU::PullInputs(const AudioTimeStamp& timeStamp, UInt32 frames)
{
  // Each bus is pulled through whichever route its connection names, then bound to the processor
  // one channel at a time. A bus that is not connected on both records is passed over.
  for (int bus = 0; bus < mInputBuses.GetSize(); bus++)
  {
    IAUBusRecord* record = mInputBuses.Get(bus);
    IAUInputConnection* connection = mInputConnections.Get(bus);
    if (!record->mConnected || connection->mMode == kAUNotConnected)
      continue;

    // The smallest of the three counts wins, so a mono host feed into a stereo bus pulls and binds
    // one channel. The last limit keeps the index inside the array below.
    const int channels =
        std::min(record->mHostChannels, std::min(record->mPlugChannels, kMaxInputBusChannels));
    // Room for the largest bus, on the stack: the render path does not allocate.
    struct
    {
      // The layout must match AudioBufferList, which declares an array of one buffer and is
      // followed in memory by the others. The cast below relies on that, so fields must not be
      // added or reordered.
      UInt32 mNumberBuffers;
      AudioBuffer mBuffers[kMaxInputBusChannels];
    } list;
    list.mNumberBuffers = static_cast<UInt32>(channels);
    // Null data leaves the upstream unit to point the list at its own buffers, which saves a copy.
    // Only the callback route replaces these pointers before the call.
    for (int k = 0; k < channels; k++)
      list.mBuffers[k] = {1, static_cast<UInt32>(frames * sizeof(float)), nullptr};
    auto* bufferList = reinterpret_cast<AudioBufferList*>(&list);
    AudioUnitRenderActionFlags flags = 0;

    OSStatus status = noErr;
    switch (connection->mMode)
    {
      case kAUDirectFastProc:
        status = reinterpret_cast<AUFastRenderProc>(connection->mFastRender)(
            connection->mFastDispatchObject, &flags, &timeStamp, connection->mUpstreamBus, frames,
            bufferList);
        break;
      case kAUDirectNoFastProc:
        status = AudioUnitRender(connection->mUpstreamUnit, &flags, &timeStamp,
                                 connection->mUpstreamBus, frames, bufferList);
        break;
      case kAURenderCallback:
        // The callback gets memory to write into. Scratch channels are packed by the current block
        // length: with a first channel of 2, k of 1 and 512 frames, the data starts at sample
        // 1536.
        for (int k = 0; k < channels; k++)
          list.mBuffers[k].mData = mInputScratch.Get() + (record->mFirstChannel + k) * frames;
        status = connection->mCallback.inputProc(connection->mCallback.inputProcRefCon, &flags,
                                                 &timeStamp, static_cast<UInt32>(bus), frames,
                                                 bufferList);
        break;
      default:
        break;
    }
    // Buses after a failing one are not pulled. DoRender then leaves the stored sample time alone,
    // so the next call for the same time tries again.
    if (status != noErr)
      return status;

    // An upstream that returns fewer buffers, or no data, leaves those channels silent.
    const int returned = std::min<int>(channels, static_cast<int>(list.mNumberBuffers));
    // The loop runs over the channels asked for, not those returned, so that a missing one is
    // bound to silence instead of keeping a pointer from an earlier block.
    for (int k = 0; k < channels; k++)
    {
      AudioBuffer& buffer = list.mBuffers[k];
      float* data = static_cast<float*>(buffer.mData);
      // A buffer too short for the block counts as missing altogether: its channel is silenced
      // whole, and the short data is never read past its end.
      if (k >= returned || !data || buffer.mDataByteSize < frames * sizeof(float))
      {
        data = mInputScratch.Get() + (record->mFirstChannel + k) * frames;
        std::memset(data, 0, frames * sizeof(float));
      }
      BindHostBuffers(kInput, record->mFirstChannel + k, 1, &data, static_cast<int>(frames));
    }
  }
  return noErr;
}

// Points the processor's output channels of one bus at the host's buffers. The bus index must
// already be checked, which DoRender does, because the record is used without a test.
OSStatus IPlugAU::BindOutputs(UInt32 outputBus, UInt32 frames, AudioBufferList& buffers)
{
  IAUBusRecord* record = mOutputBuses.Get(static_cast<int>(outputBus));
  const int bufferCount = static_cast<int>(buffers.mNumberBuffers);
  if (!record->mConnected || record->mHostChannels != bufferCount)
  {
    // Connect as many channels as both the host's list and the bus have.
    const int m = std::min(bufferCount, record->mPlugChannels);
    // With one host buffer and a two-channel bus, m is 1: the first channel is marked connected
    // and the second is not.
    MarkChannelsConnected(kOutput, record->mFirstChannel, m, true);
    if (record->mPlugChannels - m > 0)
      MarkChannelsConnected(kOutput, record->mFirstChannel + m, record->mPlugChannels - m, false);
    record->mConnected = true;
  }
  const int bound = std::min(bufferCount, record->mPlugChannels);
  for (int k = 0; k < bufferCount; k++)
  {
    AudioBuffer& buffer = buffers.mBuffers[k];
    if (k >= bound)
    {
      // Buffers beyond the bus get silence rather than whatever the host left there.
      if (buffer.mData)
        std::memset(buffer.mData, 0, frames * sizeof(float));
      continue;
    }
    // The host may leave the memory to the unit. The scratch address and size are written back
    // into the host's own list, which is where it looks for the audio after the call.
    if (!buffer.mData)
    {
      buffer.mData = mOutputScratch.Get() + (record->mFirstChannel + k) * frames;
      buffer.mDataByteSize = frames * sizeof(float);
    }
    float* data = static_cast<float*>(buffer.mData);
    BindHostBuffers(kOutput, record->mFirstChannel + k, 1, &data, static_cast<int>(frames));
  }
  return noErr;
}

// Checks come first, then notifiers, waiting MIDI, inputs and output binding. Processing itself
// runs only in the call for the last connected output bus, when the buffers of all buses up to it
// have been bound.
OSStatus IPlugAU::DoRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                           UInt32 outputBus, UInt32 frames, AudioBufferList* buffers)
{
  (void)flags;
  if (!timeStamp || !buffers)
    return kAUParamError;
  // A copy is kept because the MIDI senders pass its address to the host along with their packet
  // lists.
  mLastRenderTimeStamp = *timeStamp;
  if (!(timeStamp->mFlags & kAudioTimeStampSampleTimeValid) ||
      frames > static_cast<UInt32>(mMaxBlockFrames))
    return kAudioUnitErr_InvalidPropertyValue;
  if (mPluginKind != kPluginKindMidiEffect &&
      outputBus >= static_cast<UInt32>(mOutputBuses.GetSize()))
    return kAudioUnitErr_InvalidElement;
  for (UInt32 k = 0; k < buffers->mNumberBuffers; k++)
    if (!BufferFits(buffers->mBuffers[k], frames))
      return kAudioUnitErr_InvalidPropertyValue;

  struct InRender  // renders nest when an upstream unit is pulled on this thread
  {
    // The member initialiser saves the outer unit before the constructor body overwrites it. The
    // destructor puts it back on every return below, including the early one after a failed pull.
    const IPlugAU* const mOuter = tRenderingUnit;
    explicit InRender(const IPlugAU* unit) { tRenderingUnit = unit; }
    ~InRender() { tRenderingUnit = mOuter; }
  } inRender(this);
  // The switch is read once, so a change in the middle of the block cannot bypass the notes but
  // process the audio, or the reverse.
  mRenderBypassed = mIsBypassed.load();

  mRenderNotifiers.Walk(
      [&](IAURenderNotifier& n)
      {
        AudioUnitRenderActionFlags pre = kAudioUnitRenderAction_PreRender;
        n.mFunction(n.mRefCon, &pre, timeStamp, outputBus, frames, buffers);
      });

  SendQueuedMidiOutput();
  // Held releases go before the new host messages. In the other order, a note started in this
  // block could be ended at once by an old release of the same key.
  if (!mRenderBypassed)
    ReleaseKeysHeldBack();
  IMidiMsg hostMsg;
  while (mMidiFromHostQueue.TryPop(hostMsg))
    DeliverHostMidi(hostMsg);

  int lastConnectedBus = -1;
  if (mPluginKind != kPluginKindMidiEffect)
  {
    // A not-a-number sample time always differs, so the inputs are pulled again.
    if (timeStamp->mSampleTime != mLastRenderSampleTime)
    {
      if (OSStatus status = PullInputs(*timeStamp, frames); status != noErr)
        return status;
      // Stored only after a successful pull, so that a failed one is not taken for done.
      mLastRenderSampleTime = timeStamp->mSampleTime;
    }
    BindOutputs(outputBus, frames, *buffers);
    // Counting stops at the first unconnected bus. With buses 0 and 1 connected and 2 not, the
    // result is 1: the call for bus 0 only binds, and the call for bus 1 processes.
    for (int bus = 0; bus < mOutputBuses.GetSize() && mOutputBuses.Get(bus)->mConnected; bus++)
      lastConnectedBus = bus;
  }

  if (mPluginKind == kPluginKindMidiEffect || static_cast<int>(outputBus) == lastConnectedBus)
  {
    const int busesAfter = mOutputBuses.GetSize() - static_cast<int>(outputBus) - 1;
    if (busesAfter > 0)
      MarkChannelsConnected(kOutput, 2 * (static_cast<int>(outputBus) + 1), 2 * busesAfter, false);
    if (mRenderBypassed)
      BypassToHostBuffers(static_cast<int>(frames));
    else
    {
      // Messages from the editor stay queued while bypassed and are delivered in the next
      // processed block.
      IMidiMsg msg;
      while (mMidiFromEditorQueue.TryPop(msg))
        ReceiveMidiMsg(msg);
      ReadHostTransport();
      RenderToHostBuffers(static_cast<int>(frames));
    }
  }

  mRenderNotifiers.Walk(
      [&](IAURenderNotifier& n)
      {
        AudioUnitRenderActionFlags post = kAudioUnitRenderAction_PostRender;
        n.mFunction(n.mRefCon, &post, timeStamp, outputBus, frames, buffers);
      });

  while (mSysexFromEditorQueue.TryPop(mSysexScratch))
  {
    EmitSysexMsg(SysexFromEntry(mSysexScratch));
  }
  return noErr;
}

// Fills the transport record for one block. Every field gets its default first and is replaced
// only if the host's function exists, succeeds and gives a usable value, so nothing is carried
// over from the block before.
void IPlugAU::ReadHostTransport()
{
  IHostTransport& t = mTransport;
  // One whole record for the block: each function goes with its own user data.
  const HostCallbackInfo host = mHostCallbacks.Read();
  void* user = host.hostUserData;

  t.mBeatsPerMinute = 120.0;
  t.mBeatPosition = -1.0;
  if (host.beatAndTempoProc)
  {
    Float64 beat = 0.0, tempo = 0.0;
    if (host.beatAndTempoProc(user, &beat, &tempo) == noErr)
    {
      // Tempo and beat are judged apart, so a bad beat does not cost a good tempo.
      if (IsTempo(tempo))
        t.mBeatsPerMinute = tempo;
      if (IsPosition(beat))
        t.mBeatPosition = beat;
    }
  }

  t.mSamplePosition = -1.0;
  t.mLoopStartBeat = -1.0;
  t.mLoopEndBeat = -1.0;
  t.mIsPlaying = false;
  t.mIsLooping = false;
  if (host.transportStateProc)
  {
    Boolean playing = false, changed = false, cycling = false;
    Float64 sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
    if (host.transportStateProc(user, &playing, &changed, &sample, &cycling, &cycleStart,
                                &cycleEnd) == noErr)
    {
      // Position 0 is the start of the timeline, not "unknown".
      if (IsPosition(sample))
        t.mSamplePosition = sample;
      if (IsPosition(cycleStart))
        t.mLoopStartBeat = cycleStart;
      if (IsPosition(cycleEnd))
        t.mLoopEndBeat = cycleEnd;
      t.mIsPlaying = playing != 0;
      t.mIsLooping = cycling != 0;
    }
  }

  t.mMeterNumerator = 4;
  t.mMeterDenominator = 4;
  t.mBarStartBeat = -1.0;
  if (host.musicalTimeLocationProc)
  {
    UInt32 toNextBeat = 0, denominator = 0;
    Float32 numerator = 0.0f;
    Float64 downBeat = 0.0;
    if (host.musicalTimeLocationProc(user, &toNextBeat, &numerator, &denominator, &downBeat) ==
        noErr)
    {
      // The range test must precede the cast, as converting an out-of-range float to an integer is
      // undefined. A numerator of 3.5 passes and is cut to 3.
      if (IsMeterPart(numerator))
        t.mMeterNumerator = static_cast<int32_t>(numerator);
      if (IsMeterPart(denominator))
        t.mMeterDenominator = static_cast<int32_t>(denominator);
      if (IsPosition(downBeat))
        t.mBarStartBeat = downBeat;
    }
  }
}

// ---- parameters --------------------------------------------------------------------------------------

OSStatus IPlugAU::DoGetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                 AudioUnitElement element, AudioUnitParameterValue* outValue)
{
  (void)element;
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidProperty;
  if (!outValue)
    return kAUParamError;
  IParam* param = GetParam(static_cast<int>(id));
  if (id >= static_cast<AudioUnitParameterID>(NParams()) || !param)
    return kAudioUnitErr_InvalidParameter;
  *outValue = static_cast<AudioUnitParameterValue>(param->Value());
  return noErr;
}

OSStatus IPlugAU::SetParameterFromHost(AudioUnitParameterID id, AudioUnitScope scope,
                                       AudioUnitParameterValue value)
{
  if (scope != kAudioUnitScope_Global)
    return kAudioUnitErr_InvalidProperty;
  if (id >= static_cast<AudioUnitParameterID>(NParams()))
    return kAudioUnitErr_InvalidParameter;
  // Not-a-number and infinity are stopped before anything is stored, queued or dispatched.
  if (!std::isfinite(value))
    return kAUInvalidParameterValue;
  const int paramIdx = static_cast<int>(id);
  GetParam(paramIdx)->Set(value);  // stepped, clamped and stored atomically
  QueueParamValueForEditor(paramIdx, value, false);
  // The dispatch carries only the index, so the value has to be stored before it.
  DispatchParamChange(paramIdx, kOriginHost, -1);
  return noErr;
}

OSStatus IPlugAU::DoSetParameter(AudioUnitParameterID id, AudioUnitScope scope,
                                 AudioUnitElement element, AudioUnitParameterValue value,
                                 UInt32 bufferOffset)
{
  (void)element;
  (void)bufferOffset;
  return SetParameterFromHost(id, scope, value);
}

OSStatus IPlugAU::DoScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count)
{
  if (!events && count > 0)
    return kAUParamError;
  // Events are applied in list order and the first failure ends the loop. If the second of three
  // names an unknown parameter, the first stays applied and the third is not reached.
  for (UInt32 i = 0; i < count; i++)
  {
    const AudioUnitParameterEvent& e = events[i];
    if (e.eventType != kParameterEvent_Immediate)
      continue;
    if (OSStatus status = SetParameterFromHost(e.parameter, e.scope, e.eventValues.immediate.value);
        status != noErr)
      return status;
  }
  return noErr;
}

// ---- host MIDI ---------------------------------------------------------------------------------------

OSStatus IPlugAU::DoMIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 sampleOffset)
{
  if (!mAcceptsMidi)
    return kAUBadSelector;
  IMidiMsg msg;
  // The cap keeps the unsigned offset positive once it is an int.
  msg.mFrameOffset = static_cast<int>(std::min<UInt32>(sampleOffset, 1u << 30));
  msg.mStatusByte = static_cast<uint8_t>(status);
  msg.mFirstData = static_cast<uint8_t>(data1);
  msg.mSecondData = static_cast<uint8_t>(data2);

  // The plug-in takes MIDI on the render thread only, so its note list has one producer; a
  // message for the next block waits here, which starts it at the same sample.
  if (InOwnRender())
    DeliverHostMidi(msg);
  else if (!mMidiFromHostQueue.TryPush(msg))
    return kAudioUnitErr_CannotDoInCurrentContext;
  // The result is ignored on purpose of order: the plug-in's copy is already delivered or queued,
  // so a full editor queue does not fail the call.
  mMidiToEditorQueue.TryPush(msg);
  return noErr;
}

// Runs on the render thread, for messages taken from the queue and for those that arrive during a
// render. While bypassed it withholds notes only; controllers and other messages still go through.
void IPlugAU::DeliverHostMidi(const IMidiMsg& msg)
{
  const uint8_t kind = msg.mStatusByte & 0xF0;
  const bool isNoteOn = kind == 0x90 && msg.mSecondData > 0;
  // A note-on with velocity 0 is a release by MIDI convention, so it must be remembered like a
  // real note-off.
  const bool isNoteOff = kind == 0x80 || (kind == 0x90 && msg.mSecondData == 0);
  if (mRenderBypassed && (isNoteOn || isNoteOff))
  {
    // A note started now would wait in the processor's queue and sound late; a release is
    // remembered and sent once rendering resumes.
    if (isNoteOff)
    {
      const int key = msg.mFirstData & 0x7F;
      // Each channel has 128 bits in two words. Key 64 on status 0x82 sets bit 0 of word 1 for
      // channel 2; releasing the same key twice leaves one bit.
      mKeysReleasedWhileBypassed[msg.mStatusByte & 0x0F][key >> 6] |= uint64_t{1} << (key & 63);
      mHasKeysReleasedWhileBypassed = true;
    }
    return;
  }
  ReceiveMidiMsg(msg);
}

void IPlugAU::ReleaseKeysHeldBack()
{
  // The flag spares a block with nothing held back the scan over 16 times 128 keys.
  if (!mHasKeysReleasedWhileBypassed)
    return;
  mHasKeysReleasedWhileBypassed = false;
  for (int channel = 0; channel < 16; channel++)
    for (int key = 0; key < 128; key++)
    {
      uint64_t& word = mKeysReleasedWhileBypassed[channel][key >> 6];
      const uint64_t bit = uint64_t{1} << (key & 63);
      if (word & bit)
      {
        // Clearing the bit makes each remembered release go out once. It is sent at frame 0 with
        // velocity 0, since neither the original offset nor the velocity was kept.
        word &= ~bit;
        ReceiveMidiMsg(
            IMidiMsg{0, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0});
      }
    }
}

OSStatus IPlugAU::DoSysEx(const UInt8* data, UInt32 length)
{
  if (!mAcceptsMidi)
    return kAUBadSelector;
  // The upper limit keeps the length positive in the int field below.
  if (!data || length == 0 || length > (1u << 30))
    return kAUParamError;
  // The record points at the host's bytes without copying them.
  const IMidiSysex sysex{0, static_cast<int>(length), data};
  ReceiveSysexMsg(sysex);
  return noErr;
}

}  // namespace iplug
