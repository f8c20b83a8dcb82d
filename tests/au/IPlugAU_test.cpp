// The binding's handlers on a plug-in object made without a host: registrations, notifications,
// MIDI output, bypass and the host's transport.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "HostBuffers.h"
#include "HostTransport.h"
#include "HostedUnit.h"
#include "Quillotron.h"
#include "TestEffect.h"
#include "compat/TempFolder.h"

namespace
{
using namespace iplug;

// Frames in one render slice. A slice of kBlock + 1 frames is refused on a fresh object, so this
// is also the largest slice the tests can render without raising the maximum first.
constexpr UInt32 kBlock = 512;

// Exposes what the binding hands the processor.
class OpenEffect : public TestEffect
{
public:
  OpenEffect() : TestEffect(InstanceInfo{}) {}
  // Returns a reference into the plug-in rather than a copy, so a test reads it after the render
  // whose transport it wants to check.
  const IHostTransport& Transport() const { return mTransport; }
};

// One log can serve several listeners, which makes the order of calls between them visible as well
// as their number.
struct Calls
{
  std::vector<std::string> log;
};

// Passed to OnProperty as the refcon. The plug-in is handed its bare address, so it must stay
// alive and in place while it is registered and changes are still announced.
struct Listener
{
  Calls* calls;
  const char* name;
  // Null means that the listener just logs. When set, OnProperty also reads the changed property
  // back from inside the notification.
  IPlugAU* plug = nullptr;
  UInt32 seenFrames = 0;
};

void OnProperty(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement)
{
  // The refcon comes back as the untyped pointer given at registration, so this callback must be
  // registered with a Listener and nothing else.
  auto* l = static_cast<Listener*>(refCon);
  // An entry is the name and the numeric property ID: listener "a" hearing of the bypass property
  // (21) logs "a:21".
  l->calls->log.push_back(std::string(l->name) + ":" + std::to_string(id));
  // Reading during the callback is what shows the order. If the plug-in announced the change
  // before storing it, seenFrames would hold the old maximum instead of the new one.
  if (l->plug && id == kAudioUnitProperty_MaximumFramesPerSlice)
  {
    // The size goes in as the room available, here the four bytes of a UInt32, and may be written
    // by the call, so it has to be a variable.
    UInt32 size = sizeof(l->seenFrames);
    l->plug->DoGetProperty(id, kAudioUnitScope_Global, 0, &l->seenFrames, &size);
  }
}

TEST(IPlugAURegistrations, ListenersHearOfChangesThatHappenedAfterTheyHappened)
{
  OpenEffect plug;
  Calls calls;
  Listener l{&calls, "a", &plug};
  ASSERT_EQ(plug.DoAddPropertyListener(kAudioUnitProperty_MaximumFramesPerSlice, &OnProperty, &l),
            noErr);

  // The first value is accepted and the second refused, since a maximum of zero frames allows no
  // rendering at all.
  const UInt32 frames = 1024, none = 0;
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                               &frames, 4),
            noErr);
  // The value was read inside the notification, not after the set returned, so 1024 here means
  // that the new maximum was already in force when the listener ran.
  EXPECT_EQ(l.seenFrames, 1024u);
  EXPECT_EQ(calls.log.size(), 1u);
  EXPECT_NE(plug.DoSetProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                               &none, 4),
            noErr);
  EXPECT_EQ(calls.log.size(), 1u);  // a refused change is not announced
}

// What the plug-in changes itself: the parameter list, the presets and its latency.
TEST(IPlugAURegistrations, ThePluginsOwnChangesReachTheirListeners)
{
  OpenEffect plug;
  Calls calls;
  Listener l{&calls, "l"};
  // One listener is registered for four properties, so the log also shows which of them a change
  // does not touch.
  for (AudioUnitPropertyID id : {kAudioUnitProperty_ParameterInfo, kAudioUnitProperty_ParameterList,
                                 kAudioUnitProperty_PresentPreset, kAudioUnitProperty_Latency})
    ASSERT_EQ(plug.DoAddPropertyListener(id, &OnProperty, &l), noErr);
  plug.ReportParamListChanged();
  plug.OnPresetListChanged();
  // A changed parameter list announces the list (3) and then the info (4), although they were
  // registered the other way round. A changed preset list announces the present preset (36).
  // Latency (12) is absent because nothing has changed it yet.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"l:3", "l:4", "l:36"}));

  struct LatencyReader
  {
    IPlugAU* plug;
    // Starts at a value no latency can have, so a callback that was not called is told apart from
    // one that read zero.
    Float64 seen = -1;
    static void Read(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement)
    {
      // The property has to be fetched through the plug-in, because a notification carries the ID
      // of what changed but not its value.
      auto* self = static_cast<LatencyReader*>(refCon);
      UInt32 size = sizeof(self->seen);
      self->plug->DoGetProperty(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &self->seen,
                                &size);
    }
  } reader{&plug};
  ASSERT_EQ(plug.DoAddPropertyListener(kAudioUnitProperty_Latency, &LatencyReader::Read, &reader),
            noErr);
  // Latency is set in samples and read in seconds: 96 samples at 48000 Hz are 0.002 s.
  plug.ChangeLatency(96);
  EXPECT_DOUBLE_EQ(reader.seen, 96 / 48000.0);  // the listener reads the new latency
}

TEST(IPlugAURegistrations, RegistrationsAreTellApartByTheirRefcon)
{
  OpenEffect plug;
  Calls calls;
  // Both listeners use the same function and the same property, so the refcon is the one thing
  // that distinguishes their registrations.
  Listener a{&calls, "a"}, b{&calls, "b"};
  const AudioUnitPropertyID id = kAudioUnitProperty_BypassEffect;
  ASSERT_EQ(plug.DoAddPropertyListener(id, &OnProperty, &a), noErr);
  ASSERT_EQ(plug.DoAddPropertyListener(id, &OnProperty, &b), noErr);
  // Adding the same registration again reports success but has no effect; otherwise the log below
  // would hold "a:21" twice.
  ASSERT_EQ(plug.DoAddPropertyListener(id, &OnProperty, &a), noErr);  // a duplicate is kept once
  const UInt32 on = 1;
  plug.DoSetProperty(id, kAudioUnitScope_Global, 0, &on, 4);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"a:21", "b:21"}));

  // Names the function and the refcon, so a's registration for the same function survives.
  ASSERT_EQ(plug.DoRemovePropertyListenerWithUserData(id, &OnProperty, &b), noErr);
  calls.log.clear();
  // Bypass is already on, yet the set is still expected to notify: an accepted set is announced
  // even when the value stays the same.
  plug.DoSetProperty(id, kAudioUnitScope_Global, 0, &on, 4);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"a:21"}));

  // The older removal names no refcon: every registration of the function for the ID goes.
  ASSERT_EQ(plug.DoAddPropertyListener(id, &OnProperty, &b), noErr);
  // At this point a and b are both registered again, so the empty log below shows that one call
  // removed the two of them.
  ASSERT_EQ(plug.DoRemovePropertyListener(id, &OnProperty), noErr);
  calls.log.clear();
  plug.DoSetProperty(id, kAudioUnitScope_Global, 0, &on, 4);
  EXPECT_TRUE(calls.log.empty());
}

// A render notifier that removes itself, or another one, while the notifiers are being called.
struct Notifier
{
  // Needed to call back into the unit from inside its own notification. Like the log, it is
  // borrowed and not owned.
  IPlugAU* plug;
  std::vector<std::string>* log;
  const char* name;
  // The registration to drop when this notifier is called: itself, another one, or null to leave
  // the list alone.
  Notifier* removes = nullptr;
};

OSStatus OnRender(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                  UInt32, AudioBufferList*)
{
  auto* n = static_cast<Notifier*>(refCon);
  // A notifier is called before and after the render with the same function, and the pre-render
  // flag tells the two apart. Logging comes before the removal, so a notifier that removes itself
  // still leaves one entry.
  n->log->push_back(std::string(n->name) +
                    (*flags & kAudioUnitRenderAction_PreRender ? "-pre" : "-post"));
  if (n->removes)
    n->plug->DoRemoveRenderNotify(&OnRender, n->removes);
  return noErr;
}

OSStatus Silence(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                 AudioBufferList* list)
{
  // The format is non-interleaved 32-bit float, one channel per buffer, so a buffer takes frames *
  // 4 bytes. The buffers must already have memory behind them, as mData is written without a
  // check.
  for (UInt32 c = 0; c < list->mNumberBuffers; c++)
    std::memset(list->mBuffers[c].mData, 0, frames * 4);
  return noErr;
}

// Renders one stereo block of kBlock frames into fresh buffers and drops the audio, since its
// callers look at the status and the side effects. Callers that render one object repeatedly pass
// an advancing sample time, as a running host would.
OSStatus RenderOnce(IPlugAU& plug, double sampleTime = 0)
{
  HostBuffers out(2, kBlock);
  const AudioTimeStamp ts = SampleTimeStamp(sampleTime);
  // The flags start clear, and the pre-render and post-render marks that the notifiers see are set
  // by the unit during the call.
  AudioUnitRenderActionFlags flags = 0;
  return plug.DoRender(&flags, &ts, 0, kBlock, out.list());
}

TEST(IPlugAURegistrations, NotifiersMayRemoveThemselvesWhileBeingCalled)
{
  OpenEffect plug;
  // Gives the effect something to pull as input, so that the render can run to its end and return
  // noErr.
  const AURenderCallbackStruct input = {&Silence, nullptr};
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                               &input, sizeof(input)),
            noErr);
  std::vector<std::string> log;
  Notifier a{&plug, &log, "a"}, b{&plug, &log, "b"}, c{&plug, &log, "c"};
  // The first in the list is the one that leaves. Erasing it while walking by index would shift b
  // into its place and skip b, which the expected log would show.
  a.removes = &a;  // removes itself at once
  ASSERT_EQ(plug.DoAddRenderNotify(&OnRender, &a), noErr);
  ASSERT_EQ(plug.DoAddRenderNotify(&OnRender, &b), noErr);
  ASSERT_EQ(plug.DoAddRenderNotify(&OnRender, &c), noErr);

  ASSERT_EQ(RenderOnce(plug), noErr);
  // Notifier a logs "a-pre" and goes, so it gets no "a-post" even in the same render, while b and
  // c get both of their calls.
  EXPECT_EQ(log, (std::vector<std::string>{"a-pre", "b-pre", "c-pre", "b-post", "c-post"}));

  // Removal compares the refcon too: only c goes.
  ASSERT_EQ(plug.DoRemoveRenderNotify(&OnRender, &c), noErr);
  log.clear();
  ASSERT_EQ(RenderOnce(plug, kBlock), noErr);
  EXPECT_EQ(log, (std::vector<std::string>{"b-pre", "b-post"}));
}

// Listeners may leave during a notification too; one that leaves is not called again.
TEST(IPlugAURegistrations, ListenersMayRemoveThemselvesWhileBeingCalled)
{
  OpenEffect plug;
  struct Leaver
  {
    IPlugAU* plug;
    std::vector<std::string>* log;
    const char* name;
    static void Heard(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope,
                      AudioUnitElement)
    {
      auto* self = static_cast<Leaver*>(refCon);
      // Logged before leaving, so being called once gives exactly one entry.
      self->log->push_back(self->name);
      // The refcon must be named here. Both leavers share Heard, so removal by function alone
      // would let a take b out before b was called.
      self->plug->DoRemovePropertyListenerWithUserData(id, &Heard, self);
    }
  };
  std::vector<std::string> log;
  Leaver a{&plug, &log, "a"}, b{&plug, &log, "b"};
  Calls calls;
  // Registered after the two leavers, so it would be the one to be skipped if their removal
  // disturbed the walk over the list.
  Listener stays{&calls, "c"};
  ASSERT_EQ(plug.DoAddPropertyListener(kAudioUnitProperty_Latency, &Leaver::Heard, &a), noErr);
  ASSERT_EQ(plug.DoAddPropertyListener(kAudioUnitProperty_Latency, &Leaver::Heard, &b), noErr);
  ASSERT_EQ(plug.DoAddPropertyListener(kAudioUnitProperty_Latency, &OnProperty, &stays), noErr);
  // Two different latencies give two notifications: the first reaches a, b and c, the second finds
  // c alone.
  plug.ChangeLatency(10);
  plug.ChangeLatency(20);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  // The two entries show that c missed neither change, 12 being the ID of the latency property.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"c:12", "c:12"}));
}

TEST(IPlugAURegistrations, ARefusedRenderCallsNoNotifier)
{
  OpenEffect plug;
  std::vector<std::string> log;
  Notifier n{&plug, &log, "n"};
  ASSERT_EQ(plug.DoAddRenderNotify(&OnRender, &n), noErr);
  // The buffers have room for all 513 frames, which leaves the frame count as the reason for the
  // refusal rather than a short buffer.
  HostBuffers out(2, kBlock + 1);
  const AudioTimeStamp ts = SampleTimeStamp(0);
  EXPECT_EQ(plug.DoRender(nullptr, &ts, 0, kBlock + 1, out.list()),
            kAudioUnitErr_InvalidPropertyValue);
  // Not even a "-pre" entry: the frame count has to be checked before the pre-render notification,
  // or notifiers would see the start of a render that does not take place.
  EXPECT_TRUE(log.empty());
}

// ---- life cycle ----------------------------------------------------------------------------------

// A host that never named itself is identified from the bundle of the process at Initialize.
TEST(IPlugAULifeCycle, InitializeIdentifiesTheHostFromTheMainBundle)
{
  TempFolder temp;
  struct Case
  {
    const char* identifier;
    const char* version;
    // Major, minor and patch are packed as major << 16 | minor << 8 | patch, and parts left out
    // count as zero. So "3.1.4" gives 0x030104, "12.7" gives 0x0C0700 and "10" gives 0x0A0000.
    int packed;
    int kind;  // 0: a host the table does not know
  };
  for (const Case c : {Case{"com.example.host", "12.7", (12 << 16) | (7 << 8), 0},
                       Case{"com.example.host", "10", 10 << 16, 0},
                       Case{"org.example.standalone", "3.1.4", 0x030104, 24}})
  {
    // The version is part of the bundle's name, so the three cases do not write over one another
    // in the shared folder.
    const std::string name = std::string("Host") + c.version + ".app";
    // Has to be set before DoInitialize, which is where the host is looked up. The last argument
    // makes it replace the previous case's value.
    setenv("QUILLOTRON_MAIN_BUNDLE", temp.WriteBundle(name, c.identifier, c.version).c_str(), 1);
    // A new object for each case, since an object that has already identified its host would carry
    // that answer into the next one.
    OpenEffect plug;
    ASSERT_EQ(plug.DoInitialize(), noErr);
    EXPECT_EQ(plug.mHostRelease, c.packed) << c.version;
    EXPECT_EQ(plug.mHostKind, c.kind) << c.identifier;
  }
  // The variable belongs to the whole process, so leaving it set would affect the tests that run
  // afterwards.
  unsetenv("QUILLOTRON_MAIN_BUNDLE");
}

// Stream formats whose channel counts no I/O configuration has: the unit stays uninitialised.
TEST(IPlugAULifeCycle, InitializeRefusesChannelCountsNoConfigurationHas)
{
  OpenEffect plug;
  const auto mono = host::FloatStreamFormat(48000.0, 1),
             stereo = host::FloatStreamFormat(48000.0, 2);
  // Each format is acceptable by itself, so both sets succeed. One channel in with two out only
  // becomes an error when Initialize looks at the pair.
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &mono,
                               sizeof(mono)),
            noErr);
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &stereo,
                               sizeof(stereo)),
            noErr);
  EXPECT_EQ(plug.DoInitialize(), static_cast<OSStatus>(badComponentSelector));
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &stereo,
                               sizeof(stereo)),
            noErr);
  // Trying again on the same object works once the input is stereo too, so a refused Initialize
  // must not leave anything behind that blocks a later one.
  EXPECT_EQ(plug.DoInitialize(), noErr);
}

// ---- host parameters -------------------------------------------------------------------------------

// What the host sends is stepped and clamped into the parameter; the editor hears the value as sent.
TEST(IPlugAUParameters, HostValuesAreSteppedAndClampedAndReachTheEditorAsSent)
{
  OpenEffect plug;
  struct Case
  {
    int param;
    float sent;
    double stored;
  };
  // The cases show the ranges: kSteps takes whole numbers from 1 to 8, so 3.6 becomes 4 and 20
  // becomes 8, while kGain runs from -70 to 12 and keeps a value such as 3.25 as it is.
  const Case cases[] = {
      {TestEffect::kSteps, 3.6f, 4.0},  {TestEffect::kSteps, 20.0f, 8.0},
      {TestEffect::kSteps, -5.0f, 1.0}, {TestEffect::kGain, 3.25f, 3.25},
      {TestEffect::kGain, 20.0f, 12.0}, {TestEffect::kGain, -100.0f, -70.0},
  };
  for (const Case& c : cases)
  {
    ASSERT_EQ(plug.DoSetParameter(c.param, kAudioUnitScope_Global, 0, c.sent, 0), noErr);
    EXPECT_DOUBLE_EQ(plug.GetParam(c.param)->Value(), c.stored) << c.param << " " << c.sent;
    AudioUnitParameterValue read = 0;
    // Reading back through the host's call gives the stored value, not the one sent: after 3.6 the
    // host reads 4.
    ASSERT_EQ(plug.DoGetParameter(c.param, kAudioUnitScope_Global, 0, &read), noErr);
    EXPECT_FLOAT_EQ(read, static_cast<float>(c.stored));
    IParamUpdate update;
    // Takes off the entry this set has queued, so the next case finds its own update at the front.
    ASSERT_TRUE(plug.mParamUpdatesToEditor.TryPop(update));
    EXPECT_EQ(update.mParamIndex, c.param);
    // The editor gets the value before stepping: 3.6f arrives as 3.6f widened to double, while the
    // parameter holds 4.
    EXPECT_DOUBLE_EQ(update.mNewValue, c.sent);
  }
}

// Only immediate events apply; one with a foreign scope stops the walk, those before it staying.
TEST(IPlugAUParameters, ScheduledEventsApplyInOrderUntilOneIsRefused)
{
  OpenEffect plug;
  auto event = [](AUParameterEventType type, AudioUnitScope scope, int param, float value)
  {
    // Cleared first, so the fields not filled in below, such as the element and the buffer offset,
    // are zero.
    AudioUnitParameterEvent e = {};
    e.scope = scope;
    e.parameter = static_cast<AudioUnitParameterID>(param);
    e.eventType = type;
    e.eventValues.immediate.value = value;
    return e;
  };
  const AudioUnitParameterEvent events[] = {
      event(kParameterEvent_Ramped, kAudioUnitScope_Global, TestEffect::kMix, 10.0f),
      event(kParameterEvent_Immediate, kAudioUnitScope_Global, TestEffect::kGain, -6.0f),
      event(kParameterEvent_Immediate, kAudioUnitScope_Output, TestEffect::kSteps, 5.0f),
      event(kParameterEvent_Immediate, kAudioUnitScope_Global, TestEffect::kCurve, 0.9f),
  };
  // The ramped event is passed over without an error, the gain event applies, and the event in the
  // output scope ends the walk with this status. The curve event after it is valid but not
  // reached.
  EXPECT_EQ(plug.DoScheduleParameters(events, 4), kAudioUnitErr_InvalidProperty);
  // Mix, steps and curve still have the values of a fresh object (100, 2 and 0.5), and gain alone
  // has changed.
  EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kMix)->Value(), 100.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kGain)->Value(), -6.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kSteps)->Value(), 2.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kCurve)->Value(), 0.5);
  // A null list is fine as long as it is said to hold no events; with a count of 1 it is refused
  // instead of read.
  EXPECT_EQ(plug.DoScheduleParameters(nullptr, 0), noErr);
  EXPECT_NE(plug.DoScheduleParameters(nullptr, 1), noErr);
}

// ---- MIDI output -----------------------------------------------------------------------------------

struct MidiOut
{
  int calls = 0;
  std::vector<std::vector<Byte>> packets;
  // Copies the bytes out of the list, because the packets are valid just for the length of the
  // callback and the test compares them later.
  static OSStatus Record(void* user, const AudioTimeStamp*, UInt32, const MIDIPacketList* list)
  {
    auto* self = static_cast<MidiOut*>(user);
    self->calls++;
    const MIDIPacket* p = &list->packet[0];
    // Packets vary in length, so the next one has to be found with MIDIPacketNext; indexing the
    // packet array would land in the wrong place.
    for (UInt32 i = 0; i < list->numPackets; i++, p = MIDIPacketNext(p))
      self->packets.emplace_back(p->data, p->data + p->length);
    return noErr;
  }
};

TEST(IPlugAUMidiOutput, SysexGoesOutInChunksOfAtMost256Bytes)
{
  OpenEffect plug;
  IMidiSysex sysex;
  std::vector<uint8_t> bytes(600);
  // Masked to seven bits, so no byte looks like a status byte. The data has no sysex start or end
  // byte either, and it is expected to go out exactly as given.
  for (size_t i = 0; i < bytes.size(); i++)
    bytes[i] = static_cast<uint8_t>(i & 0x7F);
  sysex.mBytes = bytes.data();
  sysex.mByteCount = 600;
  EXPECT_FALSE(plug.EmitSysexMsg(sysex));  // no callback yet

  MidiOut out;
  const AUMIDIOutputCallbackStruct callback = {&MidiOut::Record, &out};
  plug.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &callback,
                     sizeof(callback));
  ASSERT_TRUE(plug.EmitSysexMsg(sysex));
  // The 600 bytes are split into packets of 256, 256 and 88, and all three travel in one list and
  // therefore in one callback.
  EXPECT_EQ(out.calls, 1);
  std::vector<Byte> joined;
  for (const auto& p : out.packets)
  {
    EXPECT_LE(p.size(), 256u);
    joined.insert(joined.end(), p.begin(), p.end());
  }
  EXPECT_EQ(joined, bytes);
  ASSERT_EQ(out.packets.size(), 3u);
  EXPECT_EQ(out.packets[2].size(), 88u);

  out.packets.clear();
  // The boundary case: an exact multiple of the chunk size must not produce an empty packet at the
  // end.
  sysex.mByteCount = 256;
  ASSERT_TRUE(plug.EmitSysexMsg(sysex));
  EXPECT_EQ(out.packets.size(), 1u);  // exactly one chunk

  for (int count : {0, -5})
  {
    sysex.mByteCount = count;
    EXPECT_FALSE(plug.EmitSysexMsg(sysex)) << count;
  }
  // The two calls are those for 600 and 256 bytes. A count of zero or less is refused before the
  // callback is reached.
  EXPECT_EQ(out.calls, 2);  // nothing sent for those

  // More than one packet list holds: the chunks go out in further lists, every byte in order.
  bytes.resize(5000);
  // The pattern repeats every 127 bytes and not every 128, so successive chunks start differently:
  // 0, 2, 4 and so on. With a period of 128 all full chunks would be alike, and swapped ones would
  // go unnoticed.
  for (size_t i = 0; i < bytes.size(); i++)
    bytes[i] = static_cast<uint8_t>(i % 127);
  // Set again because resizing the vector may have moved its storage.
  sysex.mBytes = bytes.data();
  sysex.mByteCount = 5000;
  // Assigned in place instead of using a new recorder, as the registered callback holds the
  // address of this object.
  out = MidiOut{};
  ASSERT_TRUE(plug.EmitSysexMsg(sysex));
  EXPECT_GT(out.calls, 1);
  joined.clear();
  for (const auto& p : out.packets)
  {
    EXPECT_LE(p.size(), 256u);
    joined.insert(joined.end(), p.begin(), p.end());
  }
  EXPECT_EQ(joined, bytes);
}

// Short messages added byte by byte: those sharing a time stamp share a packet, as the packet
// list's rule has it; an empty list is still one callback.
TEST(IPlugAUMidiOutput, MessageListsGoOutWhole)
{
  OpenEffect plug;
  WDL_TypedBuf<IMidiMsg> msgs;
  EXPECT_FALSE(plug.EmitMidiMsgs(msgs));  // no callback yet

  MidiOut out;
  const AUMIDIOutputCallbackStruct callback = {&MidiOut::Record, &out};
  plug.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &callback,
                     sizeof(callback));
  ASSERT_TRUE(plug.EmitMidiMsgs(msgs));
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.packets.empty());

  msgs.Resize(3);
  // The fields are sample offset, status byte and two data bytes. The first two messages share
  // offset 0 and so merge into one packet of six bytes, while the third, at offset 5, gets a
  // packet of its own.
  msgs.Get()[0] = {0, 0x90, 60, 100};
  msgs.Get()[1] = {0, 0x80, 62, 0};
  msgs.Get()[2] = {5, 0xB0, 1, 64};
  ASSERT_TRUE(plug.EmitMidiMsgs(msgs));
  EXPECT_EQ(out.calls, 2);
  EXPECT_EQ(out.packets,
            (std::vector<std::vector<Byte>>{{0x90, 60, 100, 0x80, 62, 0}, {0xB0, 1, 64}}));

  // A list longer than one packet list holds goes out in several, no message split between two.
  msgs.Resize(1000);
  // Offsets differ from message to message, so none are merged and 1000 packets are expected. The
  // data bytes carry the message's number in two 7-bit halves, 999 being 7 and 103, which makes a
  // lost or swapped message visible.
  for (int i = 0; i < msgs.GetSize(); i++)
    msgs.Get()[i] = {i, 0xB0, static_cast<uint8_t>(i / 128), static_cast<uint8_t>(i % 128)};
  out = MidiOut{};
  ASSERT_TRUE(plug.EmitMidiMsgs(msgs));
  EXPECT_GT(out.calls, 1);
  ASSERT_EQ(out.packets.size(), 1000u);
  for (int i = 0; i < 1000; i++)
    EXPECT_EQ(out.packets[i],
              (std::vector<Byte>{0xB0, static_cast<Byte>(i / 128), static_cast<Byte>(i % 128)}));
}

// A host's render observer on one unit that sends MIDI to a second unit: the second unit is not
// rendering on this thread, so the message waits for its own render (which may run on another
// thread) and the echo goes out with that render's time stamp.
TEST(IPlugAUMidiOutput, MidiSentFromAnotherUnitsRenderWaitsForTheUnitsOwn)
{
  Quillotron first(InstanceInfo{}), second(InstanceInfo{});
  struct Echo
  {
    std::vector<double> sampleTimes;
    static OSStatus Record(void* user, const AudioTimeStamp* ts, UInt32, const MIDIPacketList*)
    {
      static_cast<Echo*>(user)->sampleTimes.push_back(ts->mSampleTime);
      return noErr;
    }
  } echo;
  const AUMIDIOutputCallbackStruct callback = {&Echo::Record, &echo};
  ASSERT_EQ(second.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                                 &callback, sizeof(callback)),
            noErr);
  // Captures nothing, so that it can convert to the plain function pointer a render notification
  // takes; the second unit comes in through the refcon.
  auto sendToSecond = [](void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                         UInt32, UInt32, AudioBufferList*) -> OSStatus
  {
    // Sending in the pre-render call alone gives one note per render, where sending in both calls
    // would give two echoes.
    if (*flags & kAudioUnitRenderAction_PreRender)
      static_cast<Quillotron*>(refCon)->DoMIDIEvent(0x90, 60, 100, 0);
    return noErr;
  };
  ASSERT_EQ(first.DoAddRenderNotify(sendToSecond, &second), noErr);

  // The two sample times differ on purpose: an echo stamped by the first unit's render would carry
  // 1000 instead of 5000.
  ASSERT_EQ(RenderOnce(first, 1000), noErr);
  EXPECT_TRUE(echo.sampleTimes.empty());
  ASSERT_EQ(RenderOnce(second, 5000), noErr);
  EXPECT_EQ(echo.sampleTimes, std::vector<double>{5000});
}

// ---- bypass --------------------------------------------------------------------------------------

class InstrumentObject : public ::testing::Test
{
protected:
  // Also called again from within a test to start over with a new instrument. That replaces the
  // plug-in but does not reset mTime.
  void SetUp() override
  {
    plug = std::make_unique<Quillotron>(InstanceInfo{});
    ASSERT_EQ(plug->DoInitialize(), noErr);
  }
  void SetBypass(bool on)
  {
    const UInt32 value = on ? 1 : 0;
    ASSERT_EQ(
        plug->DoSetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &value, 4),
        noErr);
  }
  // The loudest sample over `blocks` blocks.
  float Peak(int blocks)
  {
    // Both channels count, and magnitudes are compared, so a loud negative sample is caught as
    // well.
    float peak = 0;
    HostBuffers out(2, kBlock);
    for (int b = 0; b < blocks; b++)
    {
      const AudioTimeStamp ts = SampleTimeStamp(mTime);
      // Moved on from block to block and kept between calls, so successive calls to Peak render
      // one continuous timeline.
      mTime += kBlock;
      AudioUnitRenderActionFlags flags = 0;
      // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
      // float.
      EXPECT_EQ(plug->DoRender(&flags, &ts, 0, kBlock, out.list()), noErr);
      for (UInt32 i = 0; i < kBlock; i++)
        peak = std::max({peak, std::fabs(out.data[0][i]), std::fabs(out.data[1][i])});
    }
    return peak;
  }
  std::unique_ptr<Quillotron> plug;
  double mTime = 0;
};

TEST_F(InstrumentObject, NotesPlayedWhileBypassedDoNotSoundLater)
{
  SetBypass(true);
  for (int note = 40; note < 80; note++)
    plug->DoMIDIEvent(0x90, note, 100, 0);
  // The peak is ignored here: the 20 blocks just give the bypassed instrument time to take the 40
  // notes.
  Peak(20);
  SetBypass(false);
  // Compared with exactly zero, as no voice at all may have started, not even a quiet one.
  EXPECT_EQ(Peak(4), 0.0f);
}

TEST_F(InstrumentObject, HostMidiPlaysEvenWhenTheEditorsQueueIsFull)
{
  // Pushes until the queue refuses, which fills it whatever its capacity is.
  while (plug->mMidiToEditorQueue.TryPush(IMidiMsg{0, 0xB0, 1, 0}))
  {
  }
  // Passing host MIDI on to the editor is secondary: with no room in that queue the note must
  // still be accepted and played.
  EXPECT_EQ(plug->DoMIDIEvent(0x90, 60, 100, 0), noErr);
  EXPECT_GT(Peak(10), 0.01f);
}

TEST_F(InstrumentObject, EditorMidiWaitsWhileBypassed)
{
  SetBypass(true);
  plug->SendMidiFromEditor(IMidiMsg{0, 0x90, 60, 100});
  Peak(4);
  // Four bypassed blocks leave the message in the queue, neither played nor dropped; the first
  // block after the bypass takes it.
  EXPECT_EQ(plug->mMidiFromEditorQueue.Count(), 1);
  SetBypass(false);
  Peak(1);
  EXPECT_EQ(plug->mMidiFromEditorQueue.Count(), 0);
}

// A note sounding when the bypass begins is released while bypassed, alone or after a long
// passage the bypassed instrument was sent: it must not hang once the bypass ends.
TEST_F(InstrumentObject, ANoteReleasedWhileBypassedDoesNotHang)
{
  for (int passage : {0, 1500})
  {
    // The second round must not inherit voices or pending notes from the first.
    SetUp();
    plug->DoMIDIEvent(0x90, 60, 100, 0);
    // Makes sure that the note really sounds before the bypass, since otherwise the silence at the
    // end would prove nothing.
    EXPECT_GT(Peak(10), 0.01f);
    SetBypass(true);
    // Sends 100 notes per block over 15 blocks, so 3000 messages in all for a passage of 1500. The
    // pitches run from 70 to 89 and leave note 60 alone.
    for (int played = 0; played < passage; played += 100)
    {
      for (int i = 0; i < 100; i++)
      {
        plug->DoMIDIEvent(0x90, 70 + i % 20, 100, i);
        plug->DoMIDIEvent(0x80, 70 + i % 20, 0, i + 1);
      }
      Peak(1);
    }
    // The release of the held note arrives while bypassed, after the passage, so it must not get
    // lost behind the messages before it.
    plug->DoMIDIEvent(0x80, 60, 0, 0);
    Peak(4);
    SetBypass(false);
    // 500 blocks are 256000 frames, enough for the release to fade below the threshold checked
    // next.
    Peak(500);  // the release runs out
    EXPECT_LT(Peak(4), 1e-4f) << "after a passage of " << passage << " notes";
  }
}

// ---- saved state and presets ------------------------------------------------------------------------

CFMutableDictionaryRef MutableCopy(CFDictionaryRef source)
{
  // The caller owns the result and must release it. The standard callbacks retain keys and values,
  // so the source may be released while the copy is still in use.
  CFMutableDictionaryRef copy = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // A shallow copy: the entries are shared with the source, which is enough for replacing one of
  // them. The target dictionary travels through the context pointer because the callback can
  // capture nothing.
  CFDictionaryApplyFunction(
      source,
      [](const void* key, const void* value, void* target)
      { CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(target), key, value); },
      copy);
  return copy;
}

TEST(IPlugAUState, RestoringNeverCreatesRenamesOrLoadsAPresetSlot)
{
  OpenEffect plug;
  CFPropertyListRef state = nullptr;
  ASSERT_EQ(plug.SaveClassInfo(&state), noErr);  // names the current slot, "empty" and not stored
  ASSERT_EQ(plug.RestoreClassInfo(state), noErr);
  // SaveClassInfo hands over a reference that the caller has to release.
  CFRelease(state);
  for (int i = 0; i < plug.NPresets(); i++)
  {
    EXPECT_STREQ(plug.PresetNameAt(i), "empty");
    EXPECT_FALSE(plug.mPresetSlots.Get(i)->mStored);
  }

  // A stored slot of that name becomes current; the saved values win over the slot's.
  IDataChunk loud;
  plug.GetParam(TestEffect::kGain)->Set(6.0);
  // The chunk holds a gain of 6 for the slot. The live parameter is then moved to -12, so slot and
  // saved state disagree and the end of the test can tell which one was applied.
  plug.WriteState(loud);
  ASSERT_TRUE(plug.AddPresetFromChunk("Loud", loud));
  plug.GetParam(TestEffect::kGain)->Set(-12.0);
  ASSERT_EQ(plug.SaveClassInfo(&state), noErr);
  CFMutableDictionaryRef named = MutableCopy(state);
  CFRelease(state);
  // Replaces the name in the saved state, so it points at the stored slot while its values are
  // still those saved at a gain of -12.
  CFDictionarySetValue(named, CFSTR("name"), CFSTR("Loud"));
  ASSERT_EQ(plug.RestoreClassInfo(named), noErr);
  CFRelease(named);
  EXPECT_EQ(plug.mActivePreset, 0);
  EXPECT_STREQ(plug.PresetNameAt(0), "Loud");
  EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kGain)->Value(), -12.0);
}

TEST(IPlugAUState, SelectingAPresetThatCannotBeSelectedIsRefused)
{
  OpenEffect plug;
  for (SInt32 number : {-1, 4, 99})
  {
    const AUPreset preset = {number, nullptr};
    EXPECT_EQ(plug.DoSetProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                 &preset, sizeof(preset)),
              kAudioUnitErr_InvalidPropertyValue)
        << number;
  }
  // The refused selections have left the active preset where it was.
  EXPECT_EQ(plug.mActivePreset, 0);
}

// ---- host transport ------------------------------------------------------------------------------

struct Transport
{
  OSStatus status = noErr;
  // Fills in its values even when the status is an error. The failing case thus shows that the
  // status decides, because believable values are there to be taken.
  static OSStatus State(void* user, Boolean* playing, Boolean*, Float64* sample, Boolean* cycling,
                        Float64* start, Float64* end)
  {
    *playing = true;
    *sample = 0.0;  // the start of the timeline
    *cycling = false;
    *start = 0.0;
    *end = 8.0;
    return static_cast<Transport*>(user)->status;
  }
  static OSStatus Beat(void* user, Float64* beat, Float64* tempo)
  {
    *beat = 0.0;
    *tempo = 90.0;
    return static_cast<Transport*>(user)->status;
  }
};

TEST(IPlugAUTransport, PositionZeroIsKnownAndFailedCallbacksAreIgnored)
{
  OpenEffect plug;
  const AURenderCallbackStruct input = {&Silence, nullptr};
  plug.DoSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &input,
                     sizeof(input));
  Transport host;
  HostCallbackInfo callbacks = {};
  callbacks.hostUserData = &host;
  callbacks.beatAndTempoProc = &Transport::Beat;
  callbacks.transportStateProc = &Transport::State;
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                               &callbacks, sizeof(callbacks)),
            noErr);
  ASSERT_EQ(RenderOnce(plug), noErr);
  // Zero is a real position, the start of the timeline. The value for an unknown position is -1,
  // so the two must not be mixed up.
  EXPECT_EQ(plug.Transport().mSamplePosition, 0.0);
  EXPECT_EQ(plug.Transport().mBeatPosition, 0.0);
  EXPECT_EQ(plug.Transport().mLoopStartBeat, 0.0);
  EXPECT_EQ(plug.Transport().mBeatsPerMinute, 90.0);
  EXPECT_TRUE(plug.Transport().mIsPlaying);

  // The registration stays and just the returned status changes, so the next render calls the same
  // functions and sees them fail.
  host.status = kAudioUnitErr_CannotDoInCurrentContext;
  ASSERT_EQ(RenderOnce(plug, kBlock), noErr);
  // The first render's values must not linger: position, tempo and playing state all go back to
  // their defaults.
  EXPECT_EQ(plug.Transport().mSamplePosition, -1.0);
  EXPECT_EQ(plug.Transport().mBeatsPerMinute, 120.0);
  EXPECT_FALSE(plug.Transport().mIsPlaying);
}

// Values a host's transport functions might return, sane until a case changes one.
struct HostSays
{
  // Chosen to differ from the defaults that the cases expect (tempo 120, meter 4/4, positions -1),
  // so a value taken from the host is never mistaken for a fallback.
  Float64 beat = 8.0, tempo = 100.0;
  Float64 sample = 4800.0, cycleStart = 4.0, cycleEnd = 12.0;
  Float32 numerator = 7.0f;
  UInt32 denominator = 8;
  Float64 downBeat = 4.0;

  static OSStatus Beat(void* user, Float64* beat, Float64* tempo)
  {
    auto* self = static_cast<HostSays*>(user);
    *beat = self->beat;
    *tempo = self->tempo;
    return noErr;
  }
  static OSStatus State(void* user, Boolean* playing, Boolean*, Float64* sample, Boolean* cycling,
                        Float64* start, Float64* end)
  {
    auto* self = static_cast<HostSays*>(user);
    *playing = true;
    *sample = self->sample;
    *cycling = true;
    *start = self->cycleStart;
    *end = self->cycleEnd;
    return noErr;
  }
  static OSStatus Musical(void* user, UInt32*, Float32* numerator, UInt32* denominator,
                          Float64* downBeat)
  {
    auto* self = static_cast<HostSays*>(user);
    *numerator = self->numerator;
    *denominator = self->denominator;
    *downBeat = self->downBeat;
    return noErr;
  }
};

// Every value a transport function returns is checked before it is taken: one out of its range is
// treated as unsaid (its default), never converted as it stands.
TEST(IPlugAUTransport, ValuesOutOfRangeAreTreatedAsUnsaid)
{
  // These are constexpr so that the case lambdas can use them without a capture; a lambda with a
  // capture would not convert to the function pointers in Case.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* what;
    // Spoils one value of an otherwise sane host, and the member below picks the transport field
    // to look at afterwards.
    void (*hostSays)(HostSays&);
    double (*taken)(const IHostTransport&);
    double expected;
  };
  auto tempo = [](const IHostTransport& t) { return t.mBeatsPerMinute; };
  auto beat = [](const IHostTransport& t) { return t.mBeatPosition; };
  auto sample = [](const IHostTransport& t) { return t.mSamplePosition; };
  auto loopStart = [](const IHostTransport& t) { return t.mLoopStartBeat; };
  auto loopEnd = [](const IHostTransport& t) { return t.mLoopEndBeat; };
  // The meter is cast to double so that one function type fits all the fields.
  auto numerator = [](const IHostTransport& t) { return static_cast<double>(t.mMeterNumerator); };
  auto denominator = [](const IHostTransport& t)
  { return static_cast<double>(t.mMeterDenominator); };
  auto barStart = [](const IHostTransport& t) { return t.mBarStartBeat; };
  // Range is judged on what can be converted: 5.9 truncates to 5, but 0.5 would become 0 and 3e9
  // exceeds a 32-bit int, so both fall back to 4. The same goes for a denominator of 2^31. Beats
  // and positions fall back to -1 and the tempo to 120.
  const Case cases[] = {
      {"sane values", [](HostSays&) {}, numerator, 7},
      {"sane values", [](HostSays&) {}, denominator, 8},
      {"sane values", [](HostSays&) {}, tempo, 100},
      {"sane values", [](HostSays&) {}, barStart, 4},
      {"numerator truncated", [](HostSays& h) { h.numerator = 5.9f; }, numerator, 5},
      {"numerator 1e30", [](HostSays& h) { h.numerator = 1e30f; }, numerator, 4},
      {"numerator -1e30", [](HostSays& h) { h.numerator = -1e30f; }, numerator, 4},
      {"numerator inf", [](HostSays& h) { h.numerator = INFINITY; }, numerator, 4},
      {"numerator nan", [](HostSays& h) { h.numerator = NAN; }, numerator, 4},
      {"numerator 0.5", [](HostSays& h) { h.numerator = 0.5f; }, numerator, 4},
      {"numerator 3e9", [](HostSays& h) { h.numerator = 3e9f; }, numerator, 4},
      {"denominator 0", [](HostSays& h) { h.denominator = 0; }, denominator, 4},
      {"denominator 2^31", [](HostSays& h) { h.denominator = 0x80000000u; }, denominator, 4},
      {"denominator max", [](HostSays& h) { h.denominator = 0xFFFFFFFFu; }, denominator, 4},
      {"tempo nan", [](HostSays& h) { h.tempo = nan; }, tempo, 120},
      {"tempo inf", [](HostSays& h) { h.tempo = inf; }, tempo, 120},
      {"tempo 0", [](HostSays& h) { h.tempo = 0; }, tempo, 120},
      {"tempo negative", [](HostSays& h) { h.tempo = -90; }, tempo, 120},
      {"beat nan", [](HostSays& h) { h.beat = nan; }, beat, -1},
      {"beat inf", [](HostSays& h) { h.beat = inf; }, beat, -1},
      {"beat negative", [](HostSays& h) { h.beat = -2; }, beat, -1},
      {"sample inf", [](HostSays& h) { h.sample = inf; }, sample, -1},
      {"sample nan", [](HostSays& h) { h.sample = nan; }, sample, -1},
      {"cycle start nan", [](HostSays& h) { h.cycleStart = nan; }, loopStart, -1},
      {"cycle end inf", [](HostSays& h) { h.cycleEnd = inf; }, loopEnd, -1},
      {"cycle end negative", [](HostSays& h) { h.cycleEnd = -4; }, loopEnd, -1},
      {"downbeat nan", [](HostSays& h) { h.downBeat = nan; }, barStart, -1},
      {"downbeat -inf", [](HostSays& h) { h.downBeat = -inf; }, barStart, -1},
  };

  // One object runs through all the cases, so a bad value must bring the default back and not keep
  // the previous one: after 5.9 has given 5, 1e30 is expected to give 4.
  OpenEffect plug;
  const AURenderCallbackStruct input = {&Silence, nullptr};
  plug.DoSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &input,
                     sizeof(input));
  double time = 0;
  for (const Case& c : cases)
  {
    // Lives for one iteration; the next one installs callbacks for its own host before it renders.
    HostSays host;
    c.hostSays(host);
    const HostCallbackInfo callbacks = HostCallbacksOf(host);
    ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                                 &callbacks, sizeof(callbacks)),
              noErr);
    ASSERT_EQ(RenderOnce(plug, time), noErr);
    time += kBlock;
    EXPECT_EQ(c.taken(plug.Transport()), c.expected) << c.what;
  }
}

}  // namespace
