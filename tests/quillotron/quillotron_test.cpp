// The instrument's plug-in class without a host: meter and preview messages, the MIDI echo and
// the way parameter changes reach the engine.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Quillotron.h"
#include "SynthEngine.h"

namespace
{
using namespace iplug;

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

// Records what the idle tick hands to the editor and how often each parameter reaches the engine.
class RecordingQuillotron : public Quillotron
{
public:
  RecordingQuillotron()
    : Quillotron(InstanceInfo{})
  {
  }

  // Packets are told apart by size alone, as the message tag is ignored. This works only while the
  // meter and scope packets differ in size; a message of another size is dropped without a
  // failure. The bytes are copied into a typed packet because the data arrives as an untyped
  // pointer.
  void SendMessageToControl(int ctrlTag, int msgTag, int dataSize, const void* data) override
  {
    (void)msgTag;
    if (dataSize == sizeof(IMeterPacket))
    {
      IMeterPacket packet;
      std::memcpy(&packet, data, sizeof(packet));
      EXPECT_EQ(packet.mControlTag, ctrlTag);
      mMeters.push_back(packet);
    }
    else if (dataSize == sizeof(IScopePacket))
    {
      mScopes.emplace_back();
      std::memcpy(&mScopes.back(), data, sizeof(IScopePacket));
    }
  }

  // Counts the call before passing it on. The base call must stay, since the tests also read the
  // value back from the engine.
  void OnParamValueChanged(int paramIdx, int origin, int sampleOffset) override
  {
    mDispatches[paramIdx]++;
    Quillotron::OnParamValueChanged(paramIdx, origin, sampleOffset);
  }

  void Render(int blocks = 1)
  {
    for (int b = 0; b < blocks; b++)
      RenderBlock(nullptr, mOutputs, kBlock);
  }

  // What a host does before playing: the engine gets its rate and every parameter's value.
  void Start() { ASSERT_EQ(DoInitialize(), noErr); }

  // Clears the records first, so afterwards they hold only what this one idle tick delivered. A
  // test that needs packets from several ticks must copy them out in between.
  void Drain()
  {
    mMeters.clear();
    mScopes.clear();
    OnPeriodicIdle();
  }

  std::vector<IMeterPacket> mMeters;
  std::vector<IScopePacket> mScopes;
  int mDispatches[kNumInstrumentParams] = {};

private:
  double mLeft[kBlock] = {};
  double mRight[kBlock] = {};
  // Points into this same object, so a copy of the object would still render into the buffers of
  // the one it was copied from.
  double* mOutputs[2] = {mLeft, mRight};
};

// Sums absolute values so that opposite samples cannot cancel: 0.5 and -0.5 give 1, not 0. A sum
// of exactly zero therefore means that every sample of both channels is zero.
float FrameSum(const IScopePacket& frame)
{
  float sum = 0.0f;
  for (int c = 0; c < 2; c++)
    for (int i = 0; i < Quillotron::kPreviewPoints; i++)
      sum += std::fabs(frame.mSamples[c][i]);
  return sum;
}

class QuillotronTest : public ::testing::Test
{
protected:
  void SetUp() override { plug = std::make_unique<RecordingQuillotron>(); }
  std::unique_ptr<RecordingQuillotron> plug;
};

TEST_F(QuillotronTest, BlocksBeforeAnyResetSendOneScopeFrameAndNoMeters)
{
  // Start has not been called here, so these blocks run before DoInitialize.
  plug->Render(3);
  plug->Drain();
  EXPECT_TRUE(plug->mMeters.empty());
  ASSERT_EQ(plug->mScopes.size(), 1u);
  EXPECT_EQ(plug->mScopes[0].mControlTag, 1);
  EXPECT_EQ(plug->mScopes[0].mChannelCount, 2);
  EXPECT_EQ(FrameSum(plug->mScopes[0]), 0.0f);

  plug->Render(3);
  plug->Drain();
  EXPECT_TRUE(plug->mScopes.empty());
}

TEST_F(QuillotronTest, ScopeSendsWhileAudibleThenExactlyOneSilentFrame)
{
  plug->Start();
  // Note on, first MIDI channel, key 60, velocity 100, at offset 0 in the block. Status 0x80 below
  // is the matching note off.
  plug->ReceiveMidiMsg({0, 0x90, 60, 100});
  plug->Render(8);
  plug->Drain();
  ASSERT_FALSE(plug->mScopes.empty());
  EXPECT_GT(FrameSum(plug->mScopes.back()), Quillotron::kScopeSilence);

  plug->ReceiveMidiMsg({0, 0x80, 60, 0});
  std::vector<IScopePacket> after;
  for (int i = 0; i < 400; i++) // about four seconds: the default release has ended
  {
    plug->Render();
    plug->Drain();
    // Each Drain empties mScopes, so the frames are gathered here in order of arrival.
    after.insert(after.end(), plug->mScopes.begin(), plug->mScopes.end());
  }
  // Must stop the test when it fails: with fewer than two frames the unsigned index size() - 2
  // below would wrap around.
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(FrameSum(after.back()), 0.0f);
  // The last frame is silent and the one before it still audible, so the fade ended in a single
  // silent frame. The 20 further blocks then show that no other follows.
  EXPECT_GT(FrameSum(after[after.size() - 2]), Quillotron::kScopeSilence);

  plug->Render(20);
  plug->Drain();
  EXPECT_TRUE(plug->mScopes.empty());
}

TEST_F(QuillotronTest, EveryMeterPacketCarriesTheAmpLeftLevelThird)
{
  plug->Start();
  plug->ReceiveMidiMsg({0, 0x90, 64, 90});
  plug->Render(4);
  plug->Drain();
  // Six groups times four blocks make 24 packets. The indexing below relies on that count.
  ASSERT_EQ(plug->mMeters.size(), 6u * 4u);
  for (size_t block = 0; block < 4; block++)
  {
    const IMeterPacket* packets = &plug->mMeters[0];
    // Packets arrive group by group: queue g holds the four blocks of group g.
    for (int g = 0; g < 6; g++)
    {
      // Group 2, block 3 is at index 2 * 4 + 3 = 11. Group 0 is the AMP group, whose first value
      // for the same block must reappear as the third value of every group.
      const IMeterPacket& p = packets[g * 4 + block];
      const IMeterPacket& amp = packets[0 * 4 + block];
      EXPECT_EQ(p.mControlTag, 3 + g);
      EXPECT_EQ(p.mChannelCount, 5);
      EXPECT_EQ(p.mFirstChannel, 0);
      EXPECT_EQ(p.mValues[2], amp.mValues[0]) << "group " << g << " block " << block;
      EXPECT_EQ(p.mValues[3], 0.0f);
      EXPECT_EQ(p.mValues[4], 0.0f);
    }
  }
  EXPECT_GT(plug->mMeters[3].mValues[0], 0.0f); // the AMP envelope is open after four blocks
}

TEST_F(QuillotronTest, FullQueuesDropTheNewestPackets)
{
  plug->Start();
  plug->ReceiveMidiMsg({0, 0x90, 60, 100});
  // No idle tick runs during these blocks, so each group's queue is offered ten packets more than
  // it can hold.
  plug->Render(Quillotron::kMeterQueueCapacity + 10);
  plug->Drain();
  int perGroup[6] = {};
  for (const auto& p : plug->mMeters)
    perGroup[p.mControlTag - 3]++;
  for (int g = 0; g < 6; g++)
    EXPECT_EQ(perGroup[g], Quillotron::kMeterQueueCapacity);

  // The queues take packets again once drained.
  plug->Render();
  plug->Drain();
  EXPECT_EQ(plug->mMeters.size(), 6u);
}

struct EchoLog
{
  // Counted apart from the packets, because one callback call can carry several of them.
  int calls = 0;
  std::vector<std::vector<Byte>> packets;
  std::vector<MIDITimeStamp> times;
};

OSStatus RecordMidiOut(void* user, const AudioTimeStamp*, UInt32 output, const MIDIPacketList* list)
{
  auto* log = static_cast<EchoLog*>(user);
  EXPECT_EQ(output, 0u);
  log->calls++;
  const MIDIPacket* packet = &list->packet[0];
  for (UInt32 i = 0; i < list->numPackets; i++)
  {
    log->packets.emplace_back(packet->data, packet->data + packet->length);
    const MIDITimeStamp when = packet->timeStamp; // packed: copy before binding a reference
    log->times.push_back(when);
    // MIDI packets vary in length, so the next one has to be found from the current one and not by
    // array index.
    packet = MIDIPacketNext(packet);
  }
  return noErr;
}

TEST_F(QuillotronTest, HostMidiIsEchoedOnceWithItsOffset)
{
  EchoLog log;
  const AUMIDIOutputCallbackStruct callback = {&RecordMidiOut, &log};
  ASSERT_EQ(plug->DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &callback,
                                sizeof(callback)),
            noErr);
  plug->Start();
  // Note on for the second MIDI channel, 17 frames into the next block. The echo must keep all
  // three bytes and that offset.
  ASSERT_EQ(plug->DoMIDIEvent(0x91, 62, 99, 17), noErr);
  float left[kBlock], right[kBlock];
  // AudioBufferList declares room for one buffer only. This struct has the same layout with room
  // for two, which is what the cast below depends on.
  struct
  {
    UInt32 count = 2;
    AudioBuffer buffers[2];
  } list;
  list.buffers[0] = {1, sizeof(left), left};
  list.buffers[1] = {1, sizeof(right), right};
  AudioTimeStamp ts = {};
  ts.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  ASSERT_EQ(plug->DoRender(&flags, &ts, 0, kBlock, reinterpret_cast<AudioBufferList*>(&list)), noErr);
  ASSERT_EQ(log.calls, 1);
  ASSERT_EQ(log.packets.size(), 1u);
  EXPECT_EQ(log.packets[0], (std::vector<Byte>{0x91, 62, 99}));
  EXPECT_EQ(log.times[0], 17u);
}

// Each way a value reaches the plug-in must reach the engine exactly once per parameter.
TEST_F(QuillotronTest, EveryParameterChangeReachesTheEngineOnce)
{
  constexpr int kReverbMix = 8; // continuous, 0..1
  constexpr int kVoices = 14;   // enumerated, 0..7
  plug->Start();
  for (int count : plug->mDispatches)
    EXPECT_EQ(count, 1);

  struct Case
  {
    const char* origin;
    std::function<void(RecordingQuillotron&)> change;
    int param;
    double expected;
  };
  const std::vector<Case> cases = {
    {"host", [](RecordingQuillotron& p) { p.DoSetParameter(kReverbMix, kAudioUnitScope_Global, 0, 0.25f, 0); },
     kReverbMix, 0.25},
    {"scheduled",
     [](RecordingQuillotron& p) {
       AudioUnitParameterEvent e = {};
       e.scope = kAudioUnitScope_Global;
       e.parameter = kVoices;
       e.eventType = kParameterEvent_Immediate;
       e.eventValues.immediate.value = 2.0f;
       p.DoScheduleParameters(&e, 1);
     },
     kVoices, 2.0},
    {"editor", [](RecordingQuillotron& p) { p.SetParamFromEditor(kReverbMix, 0.5); }, kReverbMix, 0.5},
  };
  for (const Case& c : cases)
  {
    // Starts each case from zero, so the counts belong to this change alone. Parameters other than
    // the changed one must stay at zero.
    std::fill(std::begin(plug->mDispatches), std::end(plug->mDispatches), 0);
    c.change(*plug);
    for (int i = 0; i < kNumInstrumentParams; i++)
      EXPECT_EQ(plug->mDispatches[i], i == c.param ? 1 : 0) << c.origin << " parameter " << i;
    // Exact comparison works because 0.25, 0.5 and 2.0 have no rounding error as float or double.
    EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(plug->GetEngine(), c.param), c.expected) << c.origin;
  }

  // A saved state restored: every parameter once, with the saved value.
  CFPropertyListRef state = nullptr;
  // The editor case ran last, so the state is saved with the reverb mix at 0.5. The caller owns
  // the returned property list and releases it after the restore.
  ASSERT_EQ(plug->SaveClassInfo(&state), noErr);
  // Moves the live value away from the saved 0.5, so a restore that did nothing would leave 0.75
  // and fail the last check. The counts are cleared after this change, or it would be counted too.
  plug->DoSetParameter(kReverbMix, kAudioUnitScope_Global, 0, 0.75f, 0);
  std::fill(std::begin(plug->mDispatches), std::end(plug->mDispatches), 0);
  ASSERT_EQ(plug->RestoreClassInfo(state), noErr);
  CFRelease(state);
  for (int count : plug->mDispatches)
    EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(plug->GetEngine(), kReverbMix), 0.5);
}

} // namespace
