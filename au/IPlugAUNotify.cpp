// What the plug-in tells the host on its own: parameter events, property changes and MIDI output.

#include <algorithm>
#include <cstring>

#include "IPlugAU.h"

namespace iplug
{

namespace
{
constexpr int kSysexChunk = 256;
// Room for one short message added a byte at a time, each byte in a packet of its own at worst.
constexpr size_t kShortMessageByBytes = 3 * (kMIDIPacketHeaderSize + 1);

// A packet's time stamp is the message's sample offset, sign-extended.
MIDITimeStamp StampOf(int frameOffset)
{
  return static_cast<MIDITimeStamp>(static_cast<int64_t>(frameOffset));
}

// Fills packet lists in storage made ahead of time and hands each to the host's MIDI-output
// callback: when the storage is full, the list goes out and the next add starts a new one.
class PacketSender
{
public:
  PacketSender(Byte* storage, size_t size, const AUMIDIOutputCallbackStruct& out,
               const AudioTimeStamp* timeStamp)
      : mList(reinterpret_cast<MIDIPacketList*>(storage)), mSize(size), mOut(out),
        mTimeStamp(timeStamp), mPacket(MIDIPacketListInit(mList))
  {
  }

  // Sends the list first when fewer than `bytes` are left in it, so that what follows is not
  // split between two lists.
  void Reserve(size_t bytes)
  {
    if (mList->numPackets > 0 && mSize - Used() < bytes)
      Send();
  }

  void Add(MIDITimeStamp when, size_t count, const Byte* bytes)
  {
    MIDIPacket* next = MIDIPacketListAdd(mList, mSize, mPacket, when, count, bytes);
    if (!next && mList->numPackets > 0)
    {
      Send();
      next = MIDIPacketListAdd(mList, mSize, mPacket, when, count, bytes);
    }
    if (next)
      mPacket = next;
    else
      mComplete = false;  // more than an empty list holds
  }

  // Sends what waits, or one empty list when nothing went out yet. True when every add fitted
  // and the host took every list.
  bool Finish()
  {
    if (mList->numPackets > 0 || mListsSent == 0)
      Send();
    return mComplete && mAccepted;
  }

private:
  size_t Used() const
  {
    if (mList->numPackets == 0)
      return kMIDIPacketListHeaderSize;
    return static_cast<size_t>(reinterpret_cast<const Byte*>(mPacket) -
                               reinterpret_cast<const Byte*>(mList)) +
           kMIDIPacketHeaderSize + mPacket->length;
  }

  void Send()
  {
    mAccepted &= mOut.midiOutputCallback(mOut.userData, mTimeStamp, 0, mList) == noErr;
    mListsSent++;
    mPacket = MIDIPacketListInit(mList);
  }

  MIDIPacketList* mList;
  size_t mSize;
  const AUMIDIOutputCallbackStruct mOut;
  const AudioTimeStamp* mTimeStamp;
  MIDIPacket* mPacket;
  int mListsSent = 0;
  bool mComplete = true;
  bool mAccepted = true;
};

void AddShortMessage(PacketSender& sender, const IMidiMsg& msg)
{
  const Byte bytes[3] = {msg.mStatusByte, msg.mFirstData, msg.mSecondData};
  sender.Add(StampOf(msg.mFrameOffset), 3, bytes);
}
}  // namespace

void IPlugAU::NotifyPropertyListeners(AudioUnitPropertyID id, AudioUnitScope scope,
                                      AudioUnitElement element)
{
  if (mDisposed)
    return;  // the host's handle of this unit is gone
  mPropertyListeners.Walk(
      [&](IAUPropertyListener& l)
      {
        if (l.mPropertyID == id)
          l.mListener(l.mRefCon, mComponentInstance, id, scope, element);
      });
}

void IPlugAU::PostParamEvent(int paramIdx, UInt32 eventType)
{
  if (mDisposed)
    return;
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
  if (InOwnRender())
    return SendMidiNow(msg);
  return mHasMidiOutCallback.load(std::memory_order_relaxed) && mMidiOutQueue.TryPush(msg);
}

bool IPlugAU::SendMidiNow(const IMidiMsg& msg)
{
  const AUMIDIOutputCallbackStruct out = mMidiOutCallback.Read();
  if (!out.midiOutputCallback)
    return false;
  // One message fits a list on the stack.
  alignas(8) Byte storage[kMIDIPacketListHeaderSize + kMIDIPacketHeaderSize + 8];
  PacketSender sender(storage, sizeof(storage), out, &mLastRenderTimeStamp);
  AddShortMessage(sender, msg);
  return sender.Finish();
}

void IPlugAU::SendQueuedMidiOutput()
{
  if (mMidiOutQueue.Count() == 0)
    return;
  const AUMIDIOutputCallbackStruct out = mMidiOutCallback.Read();
  if (!out.midiOutputCallback)
    return;  // they wait for a callback
  PacketSender sender(mPacketStorage, sizeof(mPacketStorage), out, &mLastRenderTimeStamp);
  IMidiMsg msg;
  while (mMidiOutQueue.TryPop(msg))
  {
    sender.Reserve(kMIDIPacketHeaderSize + 3);
    AddShortMessage(sender, msg);
  }
  sender.Finish();
}

bool IPlugAU::EmitMidiMsgs(const WDL_TypedBuf<IMidiMsg>& msgs)
{
  const AUMIDIOutputCallbackStruct out = mMidiOutCallback.Read();
  if (!out.midiOutputCallback)
    return false;
  PacketSender sender(mPacketStorage, sizeof(mPacketStorage), out, &mLastRenderTimeStamp);
  for (int i = 0; i < msgs.GetSize(); i++)
  {
    const IMidiMsg& msg = msgs.Get()[i];
    const MIDITimeStamp when = StampOf(msg.mFrameOffset);
    sender.Reserve(kShortMessageByBytes);
    for (Byte b : {msg.mStatusByte, msg.mFirstData, msg.mSecondData})
      sender.Add(when, 1, &b);
  }
  return sender.Finish();
}

bool IPlugAU::EmitSysexMsg(const IMidiSysex& sysex)
{
  const AUMIDIOutputCallbackStruct out = mMidiOutCallback.Read();
  if (!out.midiOutputCallback || !sysex.mBytes || sysex.mByteCount <= 0)
    return false;
  PacketSender sender(mPacketStorage, sizeof(mPacketStorage), out, &mLastRenderTimeStamp);
  const MIDITimeStamp when = StampOf(sysex.mFrameOffset);
  const size_t bytes = static_cast<size_t>(sysex.mByteCount);
  for (size_t pos = 0; pos < bytes; pos += kSysexChunk)
    sender.Add(when, std::min<size_t>(kSysexChunk, bytes - pos), sysex.mBytes + pos);
  return sender.Finish();
}

}  // namespace iplug
