#include "VoiceAllocator.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestVoices.h"

namespace
{

using namespace iplug;
using synth_test::InputAt;
using synth_test::RecordingVoice;

constexpr uint8_t kAny = kVoiceAny;

class AllocatorTest : public testing::Test
{
protected:
  // Registers count voices in the zone; returns the index of the first.
  int AddVoices(int count, uint8_t zone = 0)
  {
    const int first = static_cast<int>(mVoices.size());
    for (int i = 0; i < count; ++i)
    {
      mVoices.push_back(std::make_unique<RecordingVoice>());
      mAllocator.RegisterVoice(mVoices.back().get(), zone);
    }
    return first;
  }

  void Push(int32_t action, IVoiceTarget target, float value = 1.f, int offset = 0,
            int32_t controller = 0)
  {
    ASSERT_TRUE(mAllocator.PushCommand({target, action, controller, value, offset}));
  }
  void NoteOn(uint8_t key, float velocity = 1.f, uint8_t channel = 0, int offset = 0,
              uint8_t zone = 0)
  {
    Push(kVoiceNoteOn, {zone, channel, key, 0}, velocity, offset);
  }
  void NoteOff(uint8_t key, uint8_t channel = 0, int offset = 0, uint8_t zone = 0)
  {
    Push(kVoiceNoteOff, {zone, channel, key, 0}, 0.f, offset);
  }
  void Sustain(float value) { Push(kVoiceSustain, {kAny, kAny, kAny, 0}, value); }

  void Process(int frames = 64)
  {
    mAllocator.ProcessCommands(frames, mTime);
    mTime += frames;
  }

  RecordingVoice& Voice(int i) { return *mVoices[i]; }
  // The keys the voices play, kAny for none.
  std::vector<int> Keys() const
  {
    std::vector<int> keys;
    for (const auto& v : mVoices)
      keys.push_back(v->mKey);
    return keys;
  }

  VoiceAllocator mAllocator;
  std::vector<std::unique_ptr<RecordingVoice>> mVoices;
  int64_t mTime = 0;
};

// ---- Set-up ------------------------------------------------------------------------------------

TEST_F(AllocatorTest, RegisterVoiceRefusesThe255thAndBadVoicesAndKeepsTheRest)
{
  AddVoices(VoiceAllocator::kMaxVoices);
  RecordingVoice extra;
  try
  {
    mAllocator.RegisterVoice(&extra, 0);
    FAIL() << "no exception";
  }
  catch (const std::runtime_error& e)
  {
    EXPECT_EQ(std::string(e.what()), "VoiceAllocator: max voices exceeded!");
  }
  EXPECT_THROW(mAllocator.RegisterVoice(nullptr, 0), std::invalid_argument);
  EXPECT_THROW(mAllocator.RegisterVoice(mVoices[3].get(), 0), std::invalid_argument);
  EXPECT_EQ(mAllocator.VoiceCount(), VoiceAllocator::kMaxVoices);

  // The full set still plays: the last voice is reachable.
  mAllocator.SetVoiceRotation(false);
  for (int i = 0; i < VoiceAllocator::kMaxVoices; ++i)
    NoteOn(static_cast<uint8_t>(i % 128), 1.f, static_cast<uint8_t>(i / 128));
  Process();
  EXPECT_TRUE(Voice(VoiceAllocator::kMaxVoices - 1).mActive);
}

TEST_F(AllocatorTest, NoteOnBeforeAnyVoiceIsRegisteredIsIgnored)
{
  NoteOn(60);
  Process();
  NoteOff(60);
  Process();
  // A voice registered afterwards starts with the next note, unaffected by the ignored one.
  AddVoices(1);
  NoteOn(62);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{62}));
}

TEST_F(AllocatorTest, KeyToPitchSetterRefusesAnEmptyFunctionAndTranspositionApplies)
{
  AddVoices(1);
  ASSERT_TRUE(mAllocator.SetKeyToPitchFn([](int key) { return key * 1.0; }));
  EXPECT_FALSE(mAllocator.SetKeyToPitchFn(nullptr));
  EXPECT_FALSE(mAllocator.SetKeyToPitchFn(VoiceAllocator::KeyToPitchFn{}));
  mAllocator.SetTransposition(-3);
  NoteOn(60);
  Process();
  EXPECT_EQ(Voice(0).Input(kVoiceInputPitch), 57.);
  EXPECT_EQ(Voice(0).mStarts.at(0).mValues[kVoiceInputPitch], 57.);
}

TEST_F(AllocatorTest, DefaultPitchIsOctavesFromA440)
{
  AddVoices(1);
  NoteOn(81);
  Process();
  EXPECT_DOUBLE_EQ(Voice(0).Input(kVoiceInputPitch), 1.);
}

// ---- Voice choice ------------------------------------------------------------------------------

TEST(VoiceChoice, FreeVoicesAreTakenCyclicallyFromTheNextVoiceIndex)
{
  struct Case
  {
    bool mRotation;
    std::vector<int> mKeys;  // of the four voices after 60, 61, 62 on, 61 off, 63 on, 64 on
  };
  const Case cases[] = {
      // The search starts after the last chosen voice and wraps around to the free voice 1.
      {true, {60, 64, 62, 63}},
      // Without rotation every search starts at voice 0.
      {false, {60, 63, 62, 64}},
  };
  for (const Case& c : cases)
  {
    VoiceAllocator allocator;
    RecordingVoice voices[4];
    for (RecordingVoice& v : voices)
      allocator.RegisterVoice(&v, 0);
    allocator.SetVoiceRotation(c.mRotation);
    int64_t time = 0;
    for (const auto& [action, key] : {std::pair{kVoiceNoteOn, 60},
                                      {kVoiceNoteOn, 61},
                                      {kVoiceNoteOn, 62},
                                      {kVoiceNoteOff, 61},
                                      {kVoiceNoteOn, 63},
                                      {kVoiceNoteOn, 64}})
    {
      allocator.PushCommand({{0, 0, static_cast<uint8_t>(key), 0}, action, 0, 1.f, 0});
      allocator.ProcessCommands(64, time);
      time += 64;
    }
    std::vector<int> keys;
    for (const RecordingVoice& v : voices)
      keys.push_back(v.mKey);
    EXPECT_EQ(keys, c.mKeys) << "rotation " << c.mRotation;
  }
}

TEST_F(AllocatorTest, AllBusyStealsTheOldestVoiceStartedBeforeTheNote)
{
  AddVoices(3);
  NoteOn(60);  // voice 0 at 0
  Process();
  NoteOn(61);  // voice 1 at 64
  Process();
  NoteOn(62, 1.f, 0, 10);  // voice 2 at 138
  Process();
  NoteOn(63);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{63, 61, 62}));
  ASSERT_EQ(Voice(0).mStarts.size(), 2u);
  EXPECT_FALSE(Voice(0).mStarts[0].mRetrigger);
  EXPECT_TRUE(Voice(0).mStarts[1].mRetrigger);
  EXPECT_EQ(Voice(0).mStartTime, 192);
  // Next oldest is voice 1.
  NoteOn(64);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{63, 64, 62}));
}

TEST_F(AllocatorTest, StealingTiesKeepTheLowerIndexAndNothingOlderFallsBackToVoiceZero)
{
  AddVoices(3);
  mAllocator.SetVoiceRotation(false);
  NoteOn(60, 1.f, 0, 5);
  NoteOn(61, 1.f, 0, 5);
  Process();  // voices 0 and 1 both at time 5
  NoteOn(62, 1.f, 0, 9);
  Process();              // voice 2 at 73
  NoteOn(63, 1.f, 0, 7);  // all busy: voices 0 and 1 tie as oldest
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{63, 61, 62}));

  // Three notes at one instant on two voices: nothing started before the third, so voice 0.
  VoiceAllocator allocator;
  RecordingVoice a, b;
  allocator.RegisterVoice(&a, 0);
  allocator.RegisterVoice(&b, 0);
  for (uint8_t key : {70, 71, 72})
    allocator.PushCommand({{0, 0, key, 0}, kVoiceNoteOn, 0, 1.f, 3});
  allocator.ProcessCommands(64, 1000);
  EXPECT_EQ(a.mKey, 72);
  EXPECT_EQ(b.mKey, 71);
}

// A note keeps to the voices of its zone, stealing among them rather than taking another zone's
// free voice; a zone without voices of its own plays on any.
TEST_F(AllocatorTest, NotesKeepToTheVoicesOfTheirZoneWhenItHasAny)
{
  AddVoices(2, 0);
  AddVoices(1, 1);
  NoteOn(60);
  NoteOn(61);
  Process();  // voices 0 and 1 at 0
  NoteOn(62);
  Process();  // zone 0 is full: voice 0 is stolen at 64
  EXPECT_EQ(Keys(), (std::vector<int>{62, 61, kAny}));
  NoteOn(70, 1.f, 0, 0, 1);
  Process();  // voice 2 at 128
  NoteOn(71, 1.f, 0, 0, 2);
  Process();  // zone 2 has no voices: the oldest of all is stolen
  EXPECT_EQ(Keys(), (std::vector<int>{62, 71, 70}));
  // The note-off needs no zone to find its voice.
  NoteOff(71, 0, 0, 0);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{62, kAny, 70}));
}

// ---- Targets -----------------------------------------------------------------------------------

TEST_F(AllocatorTest, TargetsSelectVoicesByZoneChannelKeyAndFlags)
{
  // v0: zone 0 ch 0 key 60 (t 0); v1: zone 0 ch 1 key 61 (t 64); v2: zone 1 ch 0 key 62 (t 128);
  // v3: zone 0 ch 0, started at 192 and stopped (inactive, no key).
  AddVoices(2, 0);
  AddVoices(1, 1);
  AddVoices(1, 0);
  mAllocator.SetVoiceRotation(false);
  NoteOn(60, 1.f, 0);
  Process();
  NoteOn(61, 1.f, 1);
  Process();
  NoteOn(62, 1.f, 0, 0, 1);
  Process();
  NoteOn(63, 1.f, 0);
  Process();
  NoteOff(63, 0);
  Process();
  ASSERT_EQ(Keys(), (std::vector<int>{60, 61, 62, 255}));

  struct Case
  {
    IVoiceTarget mTarget;
    std::vector<int> mReached;
  };
  const Case cases[] = {
      {{kAny, kAny, kAny, 0}, {0, 1, 2, 3}},
      {{0, kAny, kAny, 0}, {0, 1, 3}},
      {{kAny, 0, kAny, 0}, {0, 2, 3}},
      {{kAny, 0, 60, 0}, {0}},
      {{0, 0, kAny, kVoiceActiveOnly}, {0}},
      {{kAny, kAny, kAny, kVoiceNewestOnly}, {3}},
      {{kAny, kAny, kAny, kVoiceNewestOnly | kVoiceActiveOnly}, {2}},
      {{0, 5, 99, kVoiceZoneOnly}, {0, 1, 3}},  // the zone alone: channel and key are ignored
      {{2, kAny, kAny, 0}, {}},
  };
  int controller = 0;
  for (const Case& c : cases)
  {
    ++controller;
    Push(kVoiceControlChange, c.mTarget, 0.5f, 0, controller);
    Process();
    std::vector<int> reached;
    for (int v = 0; v < 4; ++v)
    {
      const auto& controls = Voice(v).mControls;
      if (!controls.empty() && controls.back().first == controller)
        reached.push_back(v);
    }
    EXPECT_EQ(reached, c.mReached) << "case " << controller;
  }

  // Program changes go the same way.
  Push(kVoiceProgramChange, {kAny, 1, kAny, 0}, 0.f, 0, 9);
  Process();
  EXPECT_EQ(Voice(1).mPrograms, std::vector<int>{9});
  EXPECT_TRUE(Voice(0).mPrograms.empty());
}

// ---- Ramps -------------------------------------------------------------------------------------

// A ramp of any length starting anywhere in a block runs sample-exactly across block boundaries:
// the value the voice reads at every sample is the straight line from the old value to the target.
TEST_F(AllocatorTest, RampsRunSampleExactlyAcrossBlocks)
{
  struct Case
  {
    int mOffset;
    int mLength;
    int mBlock;
  };
  const Case cases[] = {
      {500, 480, 512},  // starts late, ends in the next block
      {0, 512, 512},    // exactly one block
      {10, 100, 512},   // inside one block
      {0, 1000, 256},   // over four blocks
      {255, 1, 256},    // the last sample of a block
      {3, 2000, 7},     // blocks shorter than the ramp by far
  };
  for (const Case& c : cases)
  {
    VoiceAllocator allocator;
    RecordingVoice voice;
    allocator.RegisterVoice(&voice, 0);
    allocator.SetKeyToPitchFn([](int key) { return key * 1.0; });
    // At one sample per second the glide length is the glide time.
    ASSERT_TRUE(allocator.UpdateRampLengths(1.));
    ASSERT_TRUE(allocator.SetGlideTime(c.mLength));
    allocator.PushCommand({{0, 0, 60, 0}, kVoiceNoteOn, 0, 0.75f, c.mOffset});

    const int end = c.mOffset + c.mLength + 2 * c.mBlock;
    bool reached = false;
    for (int64_t time = 0; time < end; time += c.mBlock)
    {
      allocator.ProcessCommands(c.mBlock, time);
      const VoiceInput pitch = voice.mInputs[kVoiceInputPitch];
      const VoiceInput gate = voice.mInputs[kVoiceInputGate];
      for (int i = 0; i < c.mBlock; ++i)
      {
        const int64_t t = time + i;
        const double expected =
            t <= c.mOffset ? 0. : std::min(1., double(t - c.mOffset) / c.mLength) * 60.;
        ASSERT_NEAR(InputAt(pitch, i), expected, 1e-9)
            << "offset " << c.mOffset << " length " << c.mLength << " sample " << t;
        ASSERT_EQ(InputAt(gate, i), t < c.mOffset ? 0. : 0.75) << t;
      }
      // The target is reported reached in the block that holds the ramp's last sample, not sooner.
      const bool endsHere = c.mOffset + c.mLength <= time + c.mBlock;
      EXPECT_EQ(pitch.mEndValue == 60., endsHere) << "block at " << time;
      reached = reached || endsHere;
    }
    EXPECT_TRUE(reached);
  }
}

TEST_F(AllocatorTest, OffsetsOutsideTheBlockApplyAtItsNearestSample)
{
  AddVoices(2);
  NoteOn(60, 1.f, 0, -40);
  NoteOn(61, 1.f, 0, 5000);
  Process(64);
  EXPECT_EQ(Voice(0).mInputs[kVoiceInputGate].mFirstSample, 0);
  EXPECT_EQ(Voice(1).mInputs[kVoiceInputGate].mFirstSample, 63);
  EXPECT_EQ(Voice(1).mStartTime, 63);
  // An empty block moves nothing and breaks nothing.
  NoteOff(60, 0, 12);
  Process(0);
  EXPECT_EQ(Keys(), (std::vector<int>{255, 61}));
}

TEST_F(AllocatorTest, ControlRampsLastTenMillisecondsAndNonFiniteValuesAreDropped)
{
  AddVoices(1);
  ASSERT_TRUE(mAllocator.UpdateRampLengths(1000.));
  EXPECT_FALSE(mAllocator.UpdateRampLengths(0.));
  EXPECT_FALSE(mAllocator.UpdateRampLengths(std::nan("")));
  EXPECT_FALSE(mAllocator.SetGlideTime(-1.));
  NoteOn(60);
  Push(kVoicePitchBend, {0, 0, kAny, 0}, 0.5f, 4);
  Push(kVoicePressure, {0, 0, kAny, 0}, std::nanf(""), 4);
  Process(64);
  const VoiceInput& bend = Voice(0).mInputs[kVoiceInputPitchBend];
  EXPECT_EQ(bend.mFirstSample, 4);
  EXPECT_EQ(bend.mLastSample, 14);  // 10 samples at 1000 Hz
  EXPECT_EQ(bend.mEndValue, 0.5);
  EXPECT_EQ(Voice(0).Input(kVoiceInputPressure), 0.);
  // Timbre is the fifth input.
  Push(kVoiceTimbre, {0, 0, kAny, 0}, 0.25f);
  Process(64);
  EXPECT_EQ(Voice(0).Input(kVoiceInputTimbre), 0.25);
}

// ---- Note off, sustain, mono -------------------------------------------------------------------

TEST_F(AllocatorTest, NoteOffStopsTheVoicesOfThatChannelAndKey)
{
  AddVoices(3);
  NoteOn(60, 1.f, 0);
  NoteOn(60, 1.f, 1);
  NoteOn(61, 1.f, 0);
  Process();
  NoteOff(60, 0, 17);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{255, 60, 61}));
  EXPECT_EQ(Voice(0).mStops, 1);
  EXPECT_EQ(Voice(0).mGain, 0.);
  const VoiceInput& gate = Voice(0).mInputs[kVoiceInputGate];
  EXPECT_EQ(InputAt(gate, 16), 1.);
  EXPECT_EQ(InputAt(gate, 17), 0.);
}

TEST_F(AllocatorTest, AllNotesOffSilencesEveryVoiceAndReleasesThePedal)
{
  AddVoices(3);
  NoteOn(60);
  NoteOn(61, 1.f, 4);
  Sustain(1.f);
  Process();
  Push(kVoiceNoteOff, {0, 0, kAny, kVoiceZoneOnly}, 0.f, 3);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{255, 255, 255}));
  for (int v = 0; v < 3; ++v)
    EXPECT_EQ(Voice(v).mStops, 1) << v;
  // The pedal is up again: a new note stops on its note-off.
  NoteOn(62);
  Process();
  NoteOff(62);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{255, 255, 255}));
}

TEST_F(AllocatorTest, SustainHoldsReleasedKeysUntilThePedalGoesUp)
{
  AddVoices(3);
  NoteOn(60);
  Sustain(0.5f);  // down from 0.5
  NoteOn(62);
  Process();
  NoteOff(60);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{60, 62, 255}));
  Sustain(0.49f);  // up: 60 is no longer held and stops, 62 is still held and sounds on
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{255, 62, 255}));
  EXPECT_EQ(Voice(0).mStops, 1);
  EXPECT_EQ(Voice(1).mStops, 0);
  NoteOff(62);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{255, 255, 255}));
}

class MonoAllocatorTest : public AllocatorTest
{
protected:
  void SetUp() override
  {
    mAllocator.SetMode(VoiceAllocator::kModeMonoLegato);
    mAllocator.SetKeyToPitchFn([](int key) { return key * 1.0; });
    ASSERT_TRUE(mAllocator.UpdateRampLengths(1.));
    ASSERT_TRUE(mAllocator.SetGlideTime(32.));
    AddVoices(2, 0);  // zone 0: voices 0 and 1 play together
    AddVoices(1, 1);  // zone 1 is left alone
  }
};

TEST_F(MonoAllocatorTest, LegatoNotesMoveTheZonesVoicesAndGlideBack)
{
  NoteOn(60, 0.5f);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{60, 60, 255}));
  EXPECT_FALSE(Voice(0).mStarts.at(0).mRetrigger);

  NoteOn(64, 0.9f);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{64, 64, 255}));
  EXPECT_TRUE(Voice(0).mStarts.at(1).mRetrigger);
  // The pitch glides from 60 over 32 samples.
  const VoiceInput& pitch = Voice(1).mInputs[kVoiceInputPitch];
  EXPECT_EQ(InputAt(pitch, 0), 60.);
  EXPECT_EQ(InputAt(pitch, 16), 62.);
  EXPECT_EQ(InputAt(pitch, 32), 64.);

  // Releasing 64 goes back to 60 at the softest held velocity, without a new start.
  NoteOff(64, 0, 8);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{60, 60, 255}));
  EXPECT_EQ(Voice(0).mStarts.size(), 2u);
  EXPECT_EQ(Voice(0).mStops, 0);
  EXPECT_EQ(InputAt(Voice(0).mInputs[kVoiceInputGate], 8), 0.5);
  EXPECT_EQ(InputAt(Voice(0).mInputs[kVoiceInputPitch], 8 + 16), 62.);

  // The last note-off stops the zone.
  NoteOff(60);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(Voice(0).mStops, 1);
  EXPECT_EQ(Voice(1).mStops, 1);
  EXPECT_EQ(Voice(2).mStops, 0);
  EXPECT_TRUE(Voice(2).mStarts.empty());
}

TEST_F(MonoAllocatorTest, WithThePedalDownTheLastSoundingKeyPlaysOnUntilRelease)
{
  NoteOn(60);
  NoteOn(64);
  Process();
  Sustain(1.f);
  NoteOff(64);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{60, 60, 255}));  // back to the held key
  NoteOff(60);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{60, 60, 255}));  // held by the pedal
  EXPECT_EQ(Voice(0).mStops, 0);
  Sustain(0.f);
  Process();
  EXPECT_EQ(Keys(), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(Voice(0).mStops, 1);
}

// ---- Rendering and the debug printer -----------------------------------------------------------

TEST_F(AllocatorTest, RenderVoicesRendersOnlyActiveVoices)
{
  AddVoices(3);
  NoteOn(60);
  NoteOn(61);
  Process();
  NoteOff(60);
  Process();
  mAllocator.RenderVoices(nullptr, nullptr, 0, 0, 16, 48);
  EXPECT_TRUE(Voice(0).mRenders.empty());
  ASSERT_EQ(Voice(1).mRenders.size(), 1u);
  EXPECT_EQ(Voice(1).mRenders[0].mStartIdx, 16);
  EXPECT_EQ(Voice(1).mRenders[0].mFrames, 48);
  EXPECT_TRUE(mAllocator.AnyVoiceActive());
}

TEST(VoiceCommandPrinter, WritesOneLinePerCommand)
{
  testing::internal::CaptureStdout();
  PrintVoiceCommand({{1, 9, 60, 0}, kVoiceNoteOn, 0, 0.5f, 12});
  PrintVoiceCommand({{0, 15, kVoiceAny, kVoiceZoneOnly}, kVoiceNoteOff, 123, 0.f, 0});
  PrintVoiceCommand({{0, 2, kVoiceAny, 0}, kVoicePitchBend, 0, -0.125f, 511});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[z1 c9 k60 f0][action:1 ctl:0 val:0.5 off:12]\n"
            "[z0 c15 k255 f4][action:2 ctl:123 val:0 off:0]\n"
            "[z0 c2 k255 f0][action:3 ctl:0 val:-0.125 off:511]\n");
}

}  // namespace
