// The audio road allocates nothing: the calls a host makes on its render thread (Render, MIDI,
// sysex, scheduled parameters) and what a render sends back (the MIDI echo, lists of messages, editor
// sysex) are counted by the replaced allocator of this executable and must make no call into it.

#include <gtest/gtest.h>

#include <cstring>

#include "AllocationCounter.h"
#include "HostBuffers.h"
#include "HostTransport.h"
#include "Quillotron.h"
#include "TestEffect.h"

namespace
{
using namespace iplug;

constexpr UInt32 kBlock = 512;
constexpr int kBlocks = 40;

// The host's side, with fixed storage: nothing it does may be counted against the plug-in.
struct Host
{
  int midiCalls = 0;
  int midiBytes = 0;
  double tempo = 132.0;

  static OSStatus MidiOut(void* user, const AudioTimeStamp*, UInt32, const MIDIPacketList* list)
  {
    auto* self = static_cast<Host*>(user);
    self->midiCalls++;
    const MIDIPacket* p = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; i++, p = MIDIPacketNext(p))
      self->midiBytes += p->length;
    return noErr;
  }
  static OSStatus Beat(void* user, Float64* beat, Float64* tempo)
  {
    *beat = 4.0;
    *tempo = static_cast<Host*>(user)->tempo;
    return noErr;
  }
  static OSStatus Musical(void*, UInt32* toNextBeat, Float32* numerator, UInt32* denominator,
                          Float64* downBeat)
  {
    *toNextBeat = 10;
    *numerator = 7.0f;
    *denominator = 8;
    *downBeat = 4.0;
    return noErr;
  }
  static OSStatus State(void*, Boolean* playing, Boolean* changed, Float64* sample,
                        Boolean* cycling, Float64* start, Float64* end)
  {
    *playing = true;
    *changed = false;
    *sample = 1000.0;
    *cycling = true;
    *start = 0.0;
    *end = 16.0;
    return noErr;
  }
  static OSStatus Input(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                        UInt32 frames, AudioBufferList* list)
  {
    for (UInt32 c = 0; c < list->mNumberBuffers; c++)
      for (UInt32 i = 0; i < frames; i++)
        static_cast<float*>(list->mBuffers[c].mData)[i] = 0.25f;
    return noErr;
  }
};

// A render observer that sends a list of messages from inside the render, as a plug-in's own
// MIDI generator would.
struct ListSender
{
  IPlugAU* plug;
  WDL_TypedBuf<IMidiMsg> msgs{};
  static OSStatus Send(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                       UInt32, UInt32, AudioBufferList*)
  {
    auto* self = static_cast<ListSender*>(refCon);
    if (*flags & kAudioUnitRenderAction_PostRender)
      self->plug->EmitMidiMsgs(self->msgs);
    return noErr;
  }
};

void SetUpHost(IPlugAU& plug, Host& host)
{
  const AUMIDIOutputCallbackStruct midiOut = {&Host::MidiOut, &host};
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                               &midiOut, sizeof(midiOut)),
            noErr);
  const HostCallbackInfo callbacks = HostCallbacksOf(host);
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                               &callbacks, sizeof(callbacks)),
            noErr);
}

TEST(RenderAllocations, AnInstrumentPlayingWithMidiOutputAndEditorSysexAllocatesNothing)
{
  Quillotron plug(InstanceInfo{});
  Host host;
  SetUpHost(plug, host);
  ListSender sender{&plug};
  sender.msgs.Resize(300);  // more than one packet list's worth of short messages
  for (int i = 0; i < sender.msgs.GetSize(); i++)
    sender.msgs.Get()[i] = IMidiMsg{i % 64, 0xB0, static_cast<uint8_t>(i % 120), 1};
  ASSERT_EQ(plug.DoAddRenderNotify(&ListSender::Send, &sender), noErr);
  ASSERT_EQ(plug.DoInitialize(), noErr);

  uint8_t sysex[IMidiSysexEntry::kMaxPayloadBytes];
  for (size_t i = 0; i < sizeof(sysex); i++)
    sysex[i] = static_cast<uint8_t>(i & 0x7F);
  sysex[0] = 0xF0;
  sysex[sizeof(sysex) - 1] = 0xF7;

  HostBuffers out(2, kBlock);
  int calls = 0;
  for (int block = 0; block < kBlocks; block++)
  {
    // The editor's side runs on the main thread, outside the count.
    plug.SendSysexFromEditor(
        IMidiSysex{block % 7, block % 2 ? 5 : IMidiSysexEntry::kMaxPayloadBytes, sysex});
    plug.SendMidiFromEditor(IMidiMsg{0, 0xB1, 7, static_cast<uint8_t>(block)});

    const AudioTimeStamp ts = SampleTimeStamp(block * double{kBlock});
    AudioUnitParameterEvent event = {};
    event.scope = kAudioUnitScope_Global;
    event.parameter = static_cast<AudioUnitParameterID>(block % plug.NParams());
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.value = 0.5f;
    AudioUnitRenderActionFlags flags = 0;

    alloccount::Begin();
    const int note = 48 + block % 24;
    plug.DoMIDIEvent(0x90, note, 100, 3);
    plug.DoScheduleParameters(&event, 1);
    plug.DoSysEx(sysex, 16);
    const OSStatus status = plug.DoRender(&flags, &ts, 0, kBlock, out.list());
    plug.DoMIDIEvent(0x80, note, 0, 0);
    calls += alloccount::End();
    ASSERT_EQ(status, noErr);
  }
  EXPECT_EQ(calls, 0) << "allocator calls on the render path";
  // Everything was sent: the echo, the lists and the sysex all reached the host.
  EXPECT_GE(host.midiBytes, kBlocks * (300 * 3 + 5));
}

// An effect pulling its input from the host and writing into the unit's own buffers, with the
// bypass switched on for a while.
TEST(RenderAllocations, AnEffectPullingInputAndBypassedAllocatesNothing)
{
  TestEffect plug{InstanceInfo{}};
  Host host;
  SetUpHost(plug, host);
  const AURenderCallbackStruct input = {&Host::Input, &host};
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                               &input, sizeof(input)),
            noErr);
  ASSERT_EQ(plug.DoInitialize(), noErr);

  HostBuffers out(2, kBlock);
  int calls = 0;
  for (int block = 0; block < kBlocks; block++)
  {
    const UInt32 bypass = block >= kBlocks / 3 && block < 2 * kBlocks / 3;
    ASSERT_EQ(
        plug.DoSetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &bypass, 4),
        noErr);
    for (UInt32 c = 0; c < 2; c++)
      out.list()->mBuffers[c].mData = nullptr;  // rendered into the unit's scratch
    const AudioTimeStamp ts = SampleTimeStamp(block * double{kBlock});
    AudioUnitRenderActionFlags flags = 0;

    alloccount::Begin();
    const OSStatus status = plug.DoRender(&flags, &ts, 0, kBlock, out.list());
    calls += alloccount::End();
    ASSERT_EQ(status, noErr);
  }
  EXPECT_EQ(calls, 0) << "allocator calls on the render path";
}

// The counter itself: it sees what a render path must not do.
TEST(RenderAllocations, TheCounterSeesEveryKindOfAllocation)
{
  // Through volatile pointers, so the compiler cannot leave out a pair.
  alloccount::Begin();
  int* volatile object = new int(1);
  delete object;
  void* volatile block = malloc(16);
  free(block);
  block = calloc(2, 8);
  free(block);
  void* aligned = nullptr;
  ASSERT_EQ(posix_memalign(&aligned, 64, 64), 0);
  block = aligned;
  free(block);
  const int calls = alloccount::End();
  EXPECT_EQ(calls, 8);
  alloccount::Begin();
  EXPECT_EQ(alloccount::End(), 0);
}

}  // namespace
