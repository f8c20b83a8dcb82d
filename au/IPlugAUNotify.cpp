// What the plug-in tells the host on its own: parameter events, property changes and MIDI output.

#include <cstdlib>
#include <cstring>

#include "IPlugAU.h"

namespace iplug
{

namespace
{
constexpr size_t kPacketListHeader = 4;  // packet count
constexpr size_t kPacketHeader = 10;     // time stamp and length
constexpr int kSysexChunk = 256;

// A packet's time stamp is the message's sample offset, sign-extended.
MIDITimeStamp StampOf(int frameOffset)
{
  return static_cast<MIDITimeStamp>(static_cast<int64_t>(frameOffset));
}

// Adds a short message as one packet of three bytes; null when the list is full.
MIDIPacket* AddShortMessage(MIDIPacketList* list, size_t size, MIDIPacket* packet,
                            const IMidiMsg& msg)
{
  const Byte bytes[3] = {msg.mStatusByte, msg.mFirstData, msg.mSecondData};
  return MIDIPacketListAdd(list, size, packet, StampOf(msg.mFrameOffset), 3, bytes);
}
}  // namespace

void IPlugAU::NotifyPropertyListeners(AudioUnitPropertyID id, AudioUnitScope scope,
                                      AudioUnitElement element)
{
  mPropertyListeners.Walk(
      [&](IAUPropertyListener& l)
      {
        if (l.mPropertyID == id)
          l.mListener(l.mRefCon, mComponentInstance, id, scope, element);
      });
}

void IPlugAU::PostParamEvent(int paramIdx, UInt32 eventType)
{
  AudioUnitEvent event;
  std::memset(&event, 0, sizeof(event));
  event.mEventType = eventType;
  event.mArgument.mParameter.mAudioUnit = mComponentInstance;
  event.mArgument.mParameter.mParameterID = static_cast<AudioUnitParameterID>(paramIdx);
  event.mArgument.mParameter.mScope = kAudioUnitScope_Global;
  event.mArgument.mParameter.mElement = 0;
  AUEventListenerNotify(nullptr, nullptr, &event);
}

void IPlugAU::BeginParamGesture(int paramIdx)
{
  PostParamEvent(paramIdx, kAudioUnitEvent_BeginParameterChangeGesture);
}

void IPlugAU::EndParamGesture(int paramIdx)
{
  PostParamEvent(paramIdx, kAudioUnitEvent_EndParameterChangeGesture);
}

void IPlugAU::NotifyHostParamValue(int paramIdx, double normalised)
{
  (void)normalised;  // the host reads the value back with GetParameter
  PostParamEvent(paramIdx, kAudioUnitEvent_ParameterValueChange);
}

void IPlugAU::ReportParamListChanged()
{
  NotifyPropertyListeners(kAudioUnitProperty_ParameterList);
  NotifyPropertyListeners(kAudioUnitProperty_ParameterInfo);
}

void IPlugAU::OnPresetListChanged() { NotifyPropertyListeners(kAudioUnitProperty_PresentPreset); }

void IPlugAU::ChangeLatency(int samples)
{
  IPlugProcessor::ChangeLatency(samples);
  // Listeners read the new value back, so it must be in place before they hear of it.
  NotifyPropertyListeners(kAudioUnitProperty_Latency);
}

bool IPlugAU::EmitMidiMsg(const IMidiMsg& msg)
{
  if (!mMidiOutCallback.midiOutputCallback)
    return false;
  return tInRender ? SendMidiNow(msg) : mMidiOutQueue.TryPush(msg);
}

bool IPlugAU::SendMidiNow(const IMidiMsg& msg)
{
  alignas(8) Byte storage[kPacketListHeader + kPacketHeader + 8];
  auto* list = reinterpret_cast<MIDIPacketList*>(storage);
  if (!AddShortMessage(list, sizeof(storage), MIDIPacketListInit(list), msg))
    return false;
  return mMidiOutCallback.midiOutputCallback(mMidiOutCallback.userData, &mLastRenderTimeStamp, 0,
                                             list) == noErr;
}

void IPlugAU::SendQueuedMidiOutput()
{
  if (!mMidiOutCallback.midiOutputCallback || mMidiOutQueue.Count() == 0)
    return;
  // One packet list on the stack for everything waiting: the echo costs no allocation.
  alignas(8) Byte storage[kPacketListHeader + kMidiOutCapacity * (kPacketHeader + 3)];
  auto* list = reinterpret_cast<MIDIPacketList*>(storage);
  MIDIPacket* packet = MIDIPacketListInit(list);
  IMidiMsg msg;
  while (packet && mMidiOutQueue.TryPop(msg))
    packet = AddShortMessage(list, sizeof(storage), packet, msg);
  if (list->numPackets > 0)
    mMidiOutCallback.midiOutputCallback(mMidiOutCallback.userData, &mLastRenderTimeStamp, 0, list);
}

bool IPlugAU::EmitMidiMsgs(const WDL_TypedBuf<IMidiMsg>& msgs)
{
  if (!mMidiOutCallback.midiOutputCallback)
    return false;
  const int count = msgs.GetSize();
  const size_t size = kPacketListHeader + static_cast<size_t>(count) * (kPacketHeader + 3);
  auto* list = static_cast<MIDIPacketList*>(std::calloc(1, size));
  if (!list)
    return false;
  MIDIPacket* packet = MIDIPacketListInit(list);
  bool complete = true;
  for (int i = 0; i < count && complete; i++)
  {
    const IMidiMsg& msg = msgs.Get()[i];
    const MIDITimeStamp when = StampOf(msg.mFrameOffset);
    for (Byte b : {msg.mStatusByte, msg.mFirstData, msg.mSecondData})
    {
      packet = MIDIPacketListAdd(list, size, packet, when, 1, &b);
      if (!packet)
      {
        complete = false;
        break;
      }
    }
  }
  const bool sent = mMidiOutCallback.midiOutputCallback(mMidiOutCallback.userData,
                                                        &mLastRenderTimeStamp, 0, list) == noErr;
  std::free(list);
  return sent && complete;
}

bool IPlugAU::EmitSysexMsg(const IMidiSysex& sysex)
{
  if (!mMidiOutCallback.midiOutputCallback || !sysex.mBytes || sysex.mByteCount <= 0)
    return false;
  const size_t bytes = static_cast<size_t>(sysex.mByteCount);
  const size_t chunks = (bytes + kSysexChunk - 1) / kSysexChunk;
  const size_t size = kPacketListHeader + chunks * kPacketHeader + bytes;
  auto* list = static_cast<MIDIPacketList*>(std::calloc(1, size));
  if (!list)
    return false;
  MIDIPacket* packet = MIDIPacketListInit(list);
  const MIDITimeStamp when = StampOf(sysex.mFrameOffset);
  bool complete = true;
  for (size_t pos = 0; pos < bytes; pos += kSysexChunk)
  {
    const size_t len = std::min<size_t>(kSysexChunk, bytes - pos);
    packet = MIDIPacketListAdd(list, size, packet, when, len, sysex.mBytes + pos);
    if (!packet)
    {
      complete = false;
      break;
    }
  }
  bool sent = false;
  if (complete)
    sent = mMidiOutCallback.midiOutputCallback(mMidiOutCallback.userData, &mLastRenderTimeStamp, 0,
                                               list) == noErr;
  std::free(list);
  return sent;
}

}  // namespace iplug
