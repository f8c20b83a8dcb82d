// The instrument's plug-in class without a host: meter and preview messages, the MIDI echo and
// the way parameter changes reach the engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "Quillotron.h"
#include "SynthEngine.h"

namespace
{
using namespace iplug;

// Frames per block; the output buffers below hold exactly this many, so Render must not ask for
// more.
constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

// Records what the idle tick hands to the editor and how often each parameter reaches the engine.
class RecordingQuillotron : public Quillotron
{
public:
  RecordingQuillotron() : Quillotron(InstanceInfo{}) {}

  // Tells packets apart by their size alone and ignores any other size. The bytes are copied out,
  // so the records stay valid after the call returns.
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

  // Counts first, then passes the change on, so the engine still gets it. Calls made while the
  // base class is being constructed don't arrive here, since the override isn't in force yet.
  void OnParamValueChanged(int paramIdx, int origin, int sampleOffset) override
  {
    mDispatches[paramIdx]++;
    Quillotron::OnParamValueChanged(paramIdx, origin, sampleOffset);
  }

  // Each block overwrites the same two buffers; tests using this look at the packets, not at the
  // audio.
  void Render(int blocks = 1)
  {
    for (int b = 0; b < blocks; b++)
      RenderBlock(nullptr, mOutputs, kBlock);
  }

  // What a host does before playing: the engine gets its rate and every parameter's value.
  void Start() { ASSERT_EQ(DoInitialize(), noErr); }

  // Clears first, so afterwards the vectors hold just what this one tick delivered. A test that
  // needs packets from several ticks must collect them itself.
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
  // Points into this object's own buffers, so the object must not be copied or moved; the fixture
  // keeps it behind a pointer.
  double* mOutputs[2] = {mLeft, mRight};
};

// Adds magnitudes, so positive and negative samples can't cancel: a sum of 0 means that both
// channels are silent at every point.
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

TEST_F(QuillotronTest, ConstructionSetsUpTheInstrumentButSendsNoValueToTheEngine)
{
  EXPECT_STREQ(plug->mDisplayName.Get(), "Quillotron");
  EXPECT_STREQ(plug->mProductTitle.Get(), "Quillotron");
  EXPECT_STREQ(plug->mMakerName.Get(), "Fernwicket");
  EXPECT_EQ(plug->mPackedVersion, 0x00010000);
  EXPECT_EQ(plug->mUniqueCode, FourCC("Qlot"));
  EXPECT_EQ(plug->mMakerCode, FourCC("Fwkt"));
  EXPECT_TRUE(std::string_view(plug->mBundleIdent.Get()).ends_with(".audiounit.Quillotron"));
  EXPECT_EQ(plug->mLatencySamples, 0);
  EXPECT_EQ(plug->mPluginKind, kPluginKindInstrument);
  EXPECT_TRUE(plug->mAcceptsMidi);
  EXPECT_TRUE(plug->mEmitsMidi);
  EXPECT_FALSE(plug->mUsesMpe);
  EXPECT_FALSE(plug->mChunkedState);
  EXPECT_TRUE(plug->mHasEditor);
  EXPECT_FALSE(plug->mHostMayResize);
  EXPECT_EQ(plug->mViewWidth, 928);
  EXPECT_EQ(plug->mViewHeight, 683);
  // The limits are half and twice the default view of 928 by 683; half of 683 is cut down to 341.
  EXPECT_EQ(plug->mViewMinWidth, 464);
  EXPECT_EQ(plug->mViewMaxWidth, 1856);
  EXPECT_EQ(plug->mViewMinHeight, 341);
  EXPECT_EQ(plug->mViewMaxHeight, 1366);
  EXPECT_EQ(plug->NIOLayouts(), 1);
  EXPECT_EQ(plug->NChannels(kInput), 0);
  EXPECT_EQ(plug->NChannels(kOutput), 2);
  EXPECT_EQ(plug->NPresets(), 32);
  EXPECT_TRUE(plug->mPeakMarkerLocked);
  EXPECT_TRUE(plug->mIdleMarkerLocked);

  // The parameters as the host lists them, the five without set-up unnamed.
  ASSERT_EQ(plug->NParams(), kNumInstrumentParams);
  struct Expected
  {
    int index;
    const char* name;
    const char* group;
    double value;
  };
  // Values are plain, not normalized: Num Voices holds 3, the position of its text "4". The
  // unnamed entries still take up their index and hold 0.
  const Expected params[] = {
      {kParamReverbAmount, "REV Amount", "REVERB", 0.0},
      {kParamNumVoices, "Num Voices", "", 3.0},
      {kParamAmpAttackTime, "AMP Attack time", "AMP", 0.0},
      {kParamAmpPeakLevel, "", "", 0.0},
      {kParamAmpSustainLevel, "AMP Sustain level", "AMP", 1.0},
      {kParamSaturationFlip, "SAT Flip", "SATURATION", 0.0},
      {kParamSymmetryWaveform, "", "", 0.0},
      {kParamFmMultiplier, "FM Multiplier", "FM", 0.0},
  };
  for (const Expected& e : params)
  {
    const IParam* param = plug->GetParam(e.index);
    EXPECT_STREQ(param->NameString(), e.name) << e.index;
    EXPECT_STREQ(param->GroupString(), e.group) << e.index;
    EXPECT_EQ(param->Value(), e.value) << e.index;
  }

  // The engine still holds the values it was created with: none was sent while constructing.
  const std::unique_ptr<SynthEngine> fresh = SynthEngine::Create();
  // The comparison is with a new engine rather than with the parameters' defaults, so a value sent
  // too early shows up wherever it differs from the engine's own initial one.
  for (int i = 0; i < kNumInstrumentParams; i++)
    EXPECT_EQ(SynthEngine::GetParamValue(plug->GetEngine(), i),
              SynthEngine::GetParamValue(fresh.get(), i))
        << i;
}

// A block fills one frame; the next block sends it. The first frame goes out whatever it holds.
TEST_F(QuillotronTest, BlocksBeforeAnyResetSendOneScopeFrameAndNoMeters)
{
  // Block 0 only fills a frame, block 1 sends it although it is silent, and from block 2 on the
  // silent frames are held back.
  const size_t expectedScopes[] = {0, 1, 0, 0, 0};
  for (size_t block = 0; block < std::size(expectedScopes); block++)
  {
    plug->Render();
    plug->Drain();
    EXPECT_TRUE(plug->mMeters.empty()) << "block " << block;
    ASSERT_EQ(plug->mScopes.size(), expectedScopes[block]) << "block " << block;
    for (const IScopePacket& frame : plug->mScopes)
    {
      EXPECT_EQ(frame.mControlTag, 1);
      EXPECT_EQ(frame.mChannelCount, 2);
      EXPECT_EQ(frame.mFirstChannel, 0);
      EXPECT_EQ(FrameSum(frame), 0.0f);
    }
  }
}

TEST_F(QuillotronTest, EachScopeFrameCarriesThePreviewOfTheBlockBefore)
{
  plug->Start();
  // A fast stereo SHAPING LFO: the two channels differ and the wave moves from block to block.
  plug->SetParamFromEditor(kParamShapingLfoAmount, 1.0);
  plug->SetParamFromEditor(kParamShapingLfoRate, 1.0);
  // Sample offset, status, note, velocity: a note-on on the first MIDI channel at the start of the
  // next block.
  plug->ReceiveMidiMsg({0, 0x90, 57, 110});
  plug->Render(6);
  // Takes away the frames sent so far, so that the next tick can deliver only the one under test.
  plug->Drain();

  // The preview at the end of the last block, as the engine draws it for that sample time.
  std::vector<double> left(Quillotron::kPreviewPoints), right(Quillotron::kPreviewPoints);
  SynthEngine::RenderWavePreview(plug->GetEngine(), left.data(), right.data(),
                                 Quillotron::kPreviewPoints);
  // Sends the frame filled at the end of the sixth block. The reference above has to be drawn
  // before this call, because rendering moves the engine on.
  plug->Render();
  plug->Drain();
  ASSERT_EQ(plug->mScopes.size(), 1u);
  const IScopePacket& frame = plug->mScopes[0];
  EXPECT_GT(FrameSum(frame), Quillotron::kScopeSilence);
  for (int i = 0; i < Quillotron::kPreviewPoints; i++)
  {
    // The engine draws in double and the packet holds float; with the same conversion on both
    // sides the values must match exactly.
    ASSERT_EQ(frame.mSamples[0][i], static_cast<float>(left[i])) << "point " << i;
    ASSERT_EQ(frame.mSamples[1][i], static_cast<float>(right[i])) << "point " << i;
  }
}

TEST_F(QuillotronTest, ScopeSendsWhileAudibleThenExactlyOneSilentFrame)
{
  plug->Start();
  plug->ReceiveMidiMsg({0, 0x90, 60, 100});
  plug->Render(8);
  plug->Drain();
  ASSERT_FALSE(plug->mScopes.empty());
  EXPECT_GT(FrameSum(plug->mScopes.back()), Quillotron::kScopeSilence);

  plug->ReceiveMidiMsg({0, 0x80, 60, 0});
  // Gathers the frames of all the ticks, as Drain forgets the previous ones. Draining after every
  // block also keeps the queue from filling and dropping the closing frame.
  std::vector<IScopePacket> after;
  for (int i = 0; i < 400; i++)  // about four seconds: the default release has ended
  {
    plug->Render();
    plug->Drain();
    after.insert(after.end(), plug->mScopes.begin(), plug->mScopes.end());
  }
  // Needed before the index size() - 2 below; the note must give at least one audible frame and
  // the silent one.
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(FrameSum(after.back()), 0.0f);
  // An audible frame right before the last one shows that the silence was sent once, not repeated.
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
  // Six groups times four blocks: each block sends one packet per group.
  ASSERT_EQ(plug->mMeters.size(), 6u * 4u);
  for (size_t block = 0; block < 4; block++)
  {
    const IMeterPacket* packets = &plug->mMeters[0];
    // Packets arrive group by group: queue g holds the four blocks of group g.
    for (int g = 0; g < kNumParamGroups; g++)
    {
      // With four blocks per queue, group 2 in block 1 is packet 2 * 4 + 1 = 9. The AMP packet is
      // taken from the same block, since the levels change from block to block.
      const IMeterPacket& p = packets[g * 4 + block];
      const IMeterPacket& amp = packets[kGroupAmp * 4 + block];
      EXPECT_EQ(p.mControlTag, kFirstMeterControlTag + g);
      EXPECT_EQ(p.mChannelCount, 5);
      EXPECT_EQ(p.mFirstChannel, 0);
      EXPECT_EQ(p.mValues[2], amp.mValues[0]) << "group " << g << " block " << block;
      EXPECT_EQ(p.mValues[3], 0.0f);
      EXPECT_EQ(p.mValues[4], 0.0f);
    }
  }
  EXPECT_GT(plug->mMeters[3].mValues[0], 0.0f);  // the AMP envelope is open after four blocks
}

TEST_F(QuillotronTest, FullQueuesDropTheNewestPackets)
{
  plug->Start();
  plug->ReceiveMidiMsg({0, 0x90, 60, 100});
  // The held note keeps the preview audible, so every block offers a frame as well.
  plug->Render(Quillotron::kScopeQueueCapacity + 10);
  plug->Drain();
  int perGroup[kNumParamGroups] = {};
  // A packet names its group only through its control tag; taking off the first tag gives the
  // index.
  for (const auto& p : plug->mMeters)
    perGroup[p.mControlTag - kFirstMeterControlTag]++;
  for (int g = 0; g < kNumParamGroups; g++)
    EXPECT_EQ(perGroup[g], Quillotron::kMeterQueueCapacity);
  EXPECT_EQ(plug->mScopes.size(), static_cast<size_t>(Quillotron::kScopeQueueCapacity));

  // The queues take packets again once drained.
  plug->Render();
  plug->Drain();
  EXPECT_EQ(plug->mMeters.size(), 6u);
  // This is the frame filled by the last block before the drain: a full queue must not stop later
  // frames from being sent.
  EXPECT_EQ(plug->mScopes.size(), 1u);
}

// Entry i of packets and entry i of times belong to the same packet. Calls are counted separately,
// because one call can carry several packets.
struct EchoLog
{
  int calls = 0;
  std::vector<std::vector<Byte>> packets;
  std::vector<MIDITimeStamp> times;
};

// The user pointer is the one registered with the callback, here the test's EchoLog.
OSStatus RecordMidiOut(void* user, const AudioTimeStamp*, UInt32 output, const MIDIPacketList* list)
{
  auto* log = static_cast<EchoLog*>(user);
  EXPECT_EQ(output, 0u);
  log->calls++;
  const MIDIPacket* packet = &list->packet[0];
  for (UInt32 i = 0; i < list->numPackets; i++)
  {
    // The bytes are copied because the list belongs to the caller and need not outlive the call.
    log->packets.emplace_back(packet->data, packet->data + packet->length);
    const MIDITimeStamp when = packet->timeStamp;  // packed: copy before binding a reference
    log->times.push_back(when);
    // Packets vary in length and lie one after another, so the next one has to be found from this
    // one's length; indexing the packet array would miss it.
    packet = MIDIPacketNext(packet);
  }
  return noErr;
}

TEST_F(QuillotronTest, HostMidiIsEchoedOnceWithItsOffset)
{
  EchoLog log;
  const AUMIDIOutputCallbackStruct callback = {&RecordMidiOut, &log};
  ASSERT_EQ(plug->DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                                &callback, sizeof(callback)),
            noErr);
  plug->Start();
  // Note-on on the second MIDI channel, 17 frames into the next block. The channel must survive
  // the echo, so the status byte is compared as well.
  ASSERT_EQ(plug->DoMIDIEvent(0x91, 62, 99, 17), noErr);
  float left[kBlock], right[kBlock];
  // AudioBufferList declares room for a single buffer. This struct has the same layout with two,
  // one for each channel, and is passed in its place.
  struct
  {
    UInt32 count = 2;
    AudioBuffer buffers[2];
  } list;
  // One channel per buffer, with the size in bytes: 512 floats are 2048 bytes.
  list.buffers[0] = {1, sizeof(left), left};
  list.buffers[1] = {1, sizeof(right), right};
  AudioTimeStamp ts = {};
  // Marks the sample time, 0 here, as the valid field of the time stamp.
  ts.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  ASSERT_EQ(plug->DoRender(&flags, &ts, 0, kBlock, reinterpret_cast<AudioBufferList*>(&list)),
            noErr);
  ASSERT_EQ(log.calls, 1);
  ASSERT_EQ(log.packets.size(), 1u);
  EXPECT_EQ(log.packets[0], (std::vector<Byte>{0x91, 62, 99}));
  // The echoed time stamp is the frame offset within the block, not a host clock time.
  EXPECT_EQ(log.times[0], 17u);

  // The engine plays the note from the same offset.
  for (int i = 0; i < 17; i++)
    ASSERT_EQ(left[i], 0.0f) << "frame " << i;
  float peak = 0.0f;
  for (int i = 17; i < kBlock; i++)
    peak = std::max(peak, std::fabs(left[i]));
  EXPECT_GT(peak, 0.0f);
}

// Each way a value reaches the plug-in must reach the engine exactly once per parameter.
TEST_F(QuillotronTest, EveryParameterChangeReachesTheEngineOnce)
{
  // Initializing sends every parameter once, which gives the counts of 1 checked next.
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
  // The order matters: the editor case comes last and leaves the reverb amount at 0.5, the value
  // that the saved state below must bring back.
  const std::vector<Case> cases = {
      {"host",
       [](RecordingQuillotron& p)
       { p.DoSetParameter(kParamReverbAmount, kAudioUnitScope_Global, 0, 0.25f, 0); },
       kParamReverbAmount, 0.25},
      {"scheduled",
       [](RecordingQuillotron& p)
       {
         // Zeroing the event also sets its element and its buffer offset to 0, so the change
         // applies from the start of the block.
         AudioUnitParameterEvent e = {};
         e.scope = kAudioUnitScope_Global;
         e.parameter = kParamNumVoices;
         e.eventType = kParameterEvent_Immediate;
         e.eventValues.immediate.value = 2.0f;
         p.DoScheduleParameters(&e, 1);
       },
       kParamNumVoices, 2.0},
      {"editor", [](RecordingQuillotron& p) { p.SetParamFromEditor(kParamReverbAmount, 0.5); },
       kParamReverbAmount, 0.5},
  };
  for (const Case& c : cases)
  {
    std::fill(std::begin(plug->mDispatches), std::end(plug->mDispatches), 0);
    c.change(*plug);
    // Looks at the other parameters too: a change to one must not send any of them again.
    for (int i = 0; i < kNumInstrumentParams; i++)
      EXPECT_EQ(plug->mDispatches[i], i == c.param ? 1 : 0) << c.origin << " parameter " << i;
    // The values used here are exact in float, so passing through the host's float interface loses
    // nothing.
    EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(plug->GetEngine(), c.param), c.expected)
        << c.origin;
  }

  // A saved state restored: every parameter once, with the saved value.
  CFPropertyListRef state = nullptr;
  ASSERT_EQ(plug->SaveClassInfo(&state), noErr);
  // Moves the value away from the saved 0.5, so the final check can tell a real restore from a
  // value that never changed. The counts are cleared afterwards because this call adds one.
  plug->DoSetParameter(kParamReverbAmount, kAudioUnitScope_Global, 0, 0.75f, 0);
  std::fill(std::begin(plug->mDispatches), std::end(plug->mDispatches), 0);
  ASSERT_EQ(plug->RestoreClassInfo(state), noErr);
  // Saving hands over a reference that the caller owns; it is released once the restore has read
  // it.
  CFRelease(state);
  for (int count : plug->mDispatches)
    EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(plug->GetEngine(), kParamReverbAmount), 0.5);

  // A preset selected: every parameter once, with the preset's value.
  std::vector<double> values(kNumInstrumentParams);
  for (int i = 0; i < kNumInstrumentParams; i++)
    values[i] = plug->GetParam(i)->Value();
  // The other values equal the current ones, so the counts below also show that a preset sends
  // parameters whose value stays the same.
  values[kParamReverbAmount] = 0.125;
  ASSERT_TRUE(plug->AddPresetFromValues("quiet room", values));
  std::fill(std::begin(plug->mDispatches), std::end(plug->mDispatches), 0);
  ASSERT_TRUE(plug->SelectPreset("quiet room"));
  for (int count : plug->mDispatches)
    EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(SynthEngine::GetParamValue(plug->GetEngine(), kParamReverbAmount), 0.125);
}

TEST_F(QuillotronTest, AudioResetGivesTheEngineTheProcessorRate)
{
  // Setting the rate on the plug-in alone doesn't reach the engine; DoReset carries it over.
  plug->mSampleRateHz = 44100.0;
  plug->Render();
  plug->Drain();
  EXPECT_TRUE(plug->mMeters.empty());  // no rate yet: nothing rendered

  ASSERT_EQ(plug->DoReset(), noErr);
  EXPECT_EQ(plug->GetEngine()->mSampleRate.Load(), 44100.0f);
  plug->Render();
  plug->Drain();
  // One packet for each group from the single block after the reset: the same call that gave
  // nothing before now renders.
  EXPECT_EQ(plug->mMeters.size(), 6u);

  // A second reset with another rate must replace the first one.
  plug->mSampleRateHz = 96000.0;
  ASSERT_EQ(plug->DoReset(), noErr);
  EXPECT_EQ(plug->GetEngine()->mSampleRate.Load(), 96000.0f);
}

}  // namespace
