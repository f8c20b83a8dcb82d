// The instrument's object under the threads a host uses at once: a render thread, a thread
// delivering MIDI and automation, and the main thread running idle ticks. Nothing here takes a
// lock; ThreadSanitizer checks that nothing races, the test that nothing is torn or reordered.
// Host and editor MIDI both reach the engine from the render thread, its note list's one producer.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HostBuffers.h"
#include "Quillotron.h"

namespace
{
using namespace iplug;

constexpr UInt32 kBlock = 256;

// An instrument rendering on a thread of its own until the test is done; the test's thread is
// the host's calling thread.
class IPlugAUThreads : public ::testing::Test
{
protected:
  static constexpr int kRenders = 200;  // renders the host's changes overlap at least

  void SetUp() override
  {
    const UInt32 frames = kBlock;
    ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global,
                                 0, &frames, 4),
              noErr);
    ASSERT_EQ(plug.DoInitialize(), noErr);
  }

  void StartRendering()
  {
    render = std::thread(
        [this]
        {
          HostBuffers out(2, kBlock);
          double time = 0;
          while (!stop.load())
          {
            const AudioTimeStamp ts = SampleTimeStamp(time);
            time += kBlock;
            AudioUnitRenderActionFlags flags = 0;
            ASSERT_EQ(plug.DoRender(&flags, &ts, 0, kBlock, out.list()), noErr);
            renders++;
          }
        });
  }

  // Calls change(i) for i = 0, 1, ... until `count` more renders have run alongside.
  template <class F>
  void WhileRendering(F&& change, int count = kRenders)
  {
    const int until = renders.load() + count;
    for (int i = 0; renders.load() < until; i++)
    {
      change(i);
      if (i % 16 == 0)
        std::this_thread::yield();
    }
  }

  void TearDown() override
  {
    stop = true;
    if (render.joinable())
      render.join();
  }

  Quillotron plug{InstanceInfo{}};
  std::thread render;
  std::atomic<bool> stop{false};
  std::atomic<int> renders{0};
};

// Runs on the render thread only.
struct EchoOrder
{
  int received = 0;
  int fromEditor = 0;
  int outOfOrder = 0;
  int last = -1;
  static OSStatus Record(void* user, const AudioTimeStamp*, UInt32, const MIDIPacketList* list)
  {
    auto* self = static_cast<EchoOrder*>(user);
    const MIDIPacket* p = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; i++, p = MIDIPacketNext(p))
      for (UInt16 b = 0; b + 3 <= p->length; b += 3)
      {
        if (p->data[b] != 0xB0)
        {
          self->fromEditor++;
          continue;
        }
        // The host's messages carry a running number in their two data bytes.
        const int number = p->data[b + 1] * 128 + p->data[b + 2];
        self->outOfOrder += number <= self->last;
        self->last = number;
        self->received++;
      }
    return noErr;
  }
};

TEST_F(IPlugAUThreads, RenderMidiAutomationAndIdleTicksRunTogether)
{
  EchoOrder echo;
  const AUMIDIOutputCallbackStruct callback = {&EchoOrder::Record, &echo};
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                               &callback, sizeof(callback)),
            noErr);
  std::atomic<int> sent{0};
  StartRendering();
  std::thread host(
      [&]
      {
        for (int i = 0; i < 2000; i++)
        {
          // A control change (not a note: notes would fill the engine's note list) numbered i.
          plug.DoMIDIEvent(0xB0, static_cast<UInt32>(i / 128), static_cast<UInt32>(i % 128), 0);
          sent++;
          plug.DoSetParameter(static_cast<AudioUnitParameterID>(i % kNumInstrumentParams),
                              kAudioUnitScope_Global, 0, 0.5f, 0);
          if (i % 64 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });
  for (int tick = 0; tick < 200; tick++)
  {
    plug.OnPeriodicIdle();
    plug.SetParamFromEditor(kParamReverbAmount, (tick % 10) / 10.0);
    plug.SendMidiFromEditor({0, 0xB1, 7, static_cast<uint8_t>(tick % 128)});
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  host.join();
  std::this_thread::sleep_for(
      std::chrono::milliseconds(20));  // the last echoes leave with a render
  TearDown();

  EXPECT_EQ(echo.outOfOrder, 0);
  EXPECT_GT(echo.received, 0);
  EXPECT_GT(echo.fromEditor, 0);
  EXPECT_LE(echo.received, sent.load());  // a full queue may drop, never duplicate
}

// ---- the record the host's thread hands to the render thread -------------------------------------------

// A writer publishing as fast as it can, often several times between two reads: the reader sees
// every record whole (all its words from one publish) and never an older one after a newer.
TEST(IPlugAUPublishedRecord, EveryReadIsOneWholeRecordAndNeverAnOlderOne)
{
  struct Record
  {
    uint64_t words[5];
  };
  IAUPublishedRecord<Record> record;
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};  // of published records, so the writer keeps on while they run
  int torn = 0, backwards = 0;
  std::thread reader(
      [&]
      {
        uint64_t last = 0;
        while (!done.load())
        {
          const Record r = record.Read();
          for (uint64_t w : r.words)
            torn += w != r.words[0];
          backwards += r.words[0] < last;
          last = r.words[0];
          reads += last != 0;
        }
      });
  uint64_t published = 0;
  while (reads.load() < 100000)
  {
    published++;
    record.Publish(Record{{published, published, published, published, published}});
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(record.Read().words[4], published);  // the last record published is the one that stays
}

// ---- settings the host changes while renders run ----------------------------------------------------

TEST_F(IPlugAUThreads, BypassSwitchedDuringRenders)
{
  StartRendering();
  plug.DoMIDIEvent(0x90, 60, 100, 0);
  WhileRendering(
      [&](int i)
      {
        const UInt32 bypass = i % 2;
        ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                     &bypass, 4),
                  noErr);
        UInt32 read = 2, size = 4;
        ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                     &read, &size),
                  noErr);
        EXPECT_EQ(read, bypass);
      });
}

// Two hosts' records, each function checking that it was handed its own record's user data.
struct TransportHost
{
  int calls = 0;    // the render thread's
  int foreign = 0;  // calls that came with another record's user data

  static void Check(void* user, TransportHost& own)
  {
    own.calls++;
    own.foreign += user != &own;
  }
  template <int N>
  static OSStatus Beat(void* user, Float64* beat, Float64* tempo);
  template <int N>
  static OSStatus Musical(void* user, UInt32*, Float32* numerator, UInt32* denominator,
                          Float64* downBeat);
  template <int N>
  static OSStatus State(void* user, Boolean* playing, Boolean*, Float64* sample, Boolean*, Float64*,
                        Float64*);
};
TransportHost gTransportHosts[2];

template <int N>
OSStatus TransportHost::Beat(void* user, Float64* beat, Float64* tempo)
{
  Check(user, gTransportHosts[N]);
  *beat = N;
  *tempo = 100 + N;
  return noErr;
}
template <int N>
OSStatus TransportHost::Musical(void* user, UInt32*, Float32* numerator, UInt32* denominator,
                                Float64* downBeat)
{
  Check(user, gTransportHosts[N]);
  *numerator = 3 + N;
  *denominator = 4;
  *downBeat = 0;
  return noErr;
}
template <int N>
OSStatus TransportHost::State(void* user, Boolean* playing, Boolean*, Float64* sample, Boolean*,
                              Float64*, Float64*)
{
  Check(user, gTransportHosts[N]);
  *playing = true;
  *sample = N;
  return noErr;
}

template <int N>
HostCallbackInfo TransportRecord()
{
  HostCallbackInfo info = {};
  info.hostUserData = &gTransportHosts[N];
  info.beatAndTempoProc = &TransportHost::Beat<N>;
  info.musicalTimeLocationProc = &TransportHost::Musical<N>;
  info.transportStateProc = &TransportHost::State<N>;
  return info;
}

// The host sets its callbacks again and again, often twice between two renders: every render
// calls the functions of one record with that record's user data.
TEST_F(IPlugAUThreads, HostCallbacksSetDuringRendersArriveWhole)
{
  gTransportHosts[0] = {};
  gTransportHosts[1] = {};
  const HostCallbackInfo records[2] = {TransportRecord<0>(), TransportRecord<1>()};
  StartRendering();
  WhileRendering(
      [&](int i)
      {
        ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                                     &records[i % 2], sizeof(HostCallbackInfo)),
                  noErr);
      });
  TearDown();
  EXPECT_GT(gTransportHosts[0].calls + gTransportHosts[1].calls, 0);
  EXPECT_EQ(gTransportHosts[0].foreign, 0);
  EXPECT_EQ(gTransportHosts[1].foreign, 0);
}

// Two MIDI outputs, each checking its user data; the host switches between them and no output
// while host MIDI, editor MIDI and editor sysex keep the render sending.
struct MidiOutput
{
  int lists = 0;    // the render thread's
  int foreign = 0;  // lists that came with another output's user data
  template <int N>
  static OSStatus Receive(void* user, const AudioTimeStamp*, UInt32, const MIDIPacketList*);
};
MidiOutput gMidiOutputs[2];

template <int N>
OSStatus MidiOutput::Receive(void* user, const AudioTimeStamp*, UInt32, const MIDIPacketList*)
{
  gMidiOutputs[N].lists++;
  gMidiOutputs[N].foreign += user != &gMidiOutputs[N];
  return noErr;
}

TEST_F(IPlugAUThreads, MidiOutputSetDuringRendersArrivesWhole)
{
  gMidiOutputs[0] = {};
  gMidiOutputs[1] = {};
  const AUMIDIOutputCallbackStruct outputs[3] = {
      {&MidiOutput::Receive<0>, &gMidiOutputs[0]},
      {&MidiOutput::Receive<1>, &gMidiOutputs[1]},
      {nullptr, nullptr},
  };
  const uint8_t sysex[] = {0xF0, 0x7D, 0x01, 0xF7};
  StartRendering();
  WhileRendering(
      [&](int i)
      {
        ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global,
                                     0, &outputs[i % 3], sizeof(AUMIDIOutputCallbackStruct)),
                  noErr);
        plug.DoMIDIEvent(0xB0, 1, static_cast<UInt32>(i % 128), 0);  // echoed by the next render
        plug.SendMidiFromEditor({0, 0xB1, 7, static_cast<uint8_t>(i % 128)});
        plug.SendSysexFromEditor({0, static_cast<int32_t>(sizeof(sysex)), sysex});
      });
  // However the threads were scheduled, one message goes to an output that is set.
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                               &outputs[0], sizeof(AUMIDIOutputCallbackStruct)),
            noErr);
  plug.DoMIDIEvent(0xB0, 1, 0, 0);
  WhileRendering([](int) {}, 2);
  TearDown();
  EXPECT_GT(gMidiOutputs[0].lists + gMidiOutputs[1].lists, 0);
  EXPECT_EQ(gMidiOutputs[0].foreign, 0);
  EXPECT_EQ(gMidiOutputs[1].foreign, 0);
}

}  // namespace
