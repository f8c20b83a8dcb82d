#include "MidiVoiceDriver.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestVoices.h"

namespace
{

using namespace iplug;
using synth_test::InputAt;
using synth_test::RecordingVoice;

// Chunks of 16 samples, blocks of 64, 1000 Hz so that control ramps take 10 samples.
class DriverTest : public testing::Test
{
protected:
  explicit DriverTest(VoiceAllocator::EVoiceMode mode = VoiceAllocator::kModePolyphonic)
      : mDriver(mode, 16)
  {
  }

  void SetUp() override
  {
    for (int i = 0; i < 4; ++i)
      mDriver.Allocator().RegisterVoice(&mVoices[i], 0);
    mDriver.Allocator().SetVoiceRotation(false);
    ASSERT_TRUE(mDriver.Reset(64, 1000.));
    for (RecordingVoice& v : mVoices)
      v.mStops = 0;  // the reset stopped each once
  }

  void Send(uint8_t status, uint8_t data1, uint8_t data2, int offset = 0)
  {
    ASSERT_TRUE(mDriver.AddMidiMsgToQueue({offset, status, data1, data2}));
  }
  bool Process(int frames = 64) { return mDriver.ProcessBlock(nullptr, nullptr, 0, 0, frames); }
  // Sends the messages and processes one block with them, standard output captured.
  std::string SendAndCapture(const std::vector<IMidiMsg>& msgs)
  {
    for (const IMidiMsg& m : msgs)
      mDriver.AddMidiMsgToQueue(m);
    testing::internal::CaptureStdout();
    Process();
    return testing::internal::GetCapturedStdout();
  }

  MidiVoiceDriver mDriver;
  RecordingVoice mVoices[4];
};

// ---- Conversion --------------------------------------------------------------------------------

TEST_F(DriverTest, ChannelMessagesBecomeVoiceCommands)
{
  struct Case
  {
    const char* mName;
    IMidiMsg mMsg;
    EVoiceInput mInput;
    double mExpected;
  };
  const Case cases[] = {
      {"bend centre", {0, 0xE2, 0x00, 0x40}, kVoiceInputPitchBend, 0.},
      {"bend down", {0, 0xE2, 0x00, 0x00}, kVoiceInputPitchBend, -1.},
      {"bend up", {0, 0xE2, 0x7F, 0x7F}, kVoiceInputPitchBend, 8191. / 8192.},
      {"poly pressure", {0, 0xA2, 60, 127}, kVoiceInputPressure, 1.},
      {"channel pressure", {0, 0xD2, 64, 0}, kVoiceInputPressure, 64. / 127.},
      {"timbre", {0, 0xB2, 74, 127}, kVoiceInputTimbre, 1.},
      // Malformed data bytes are read as 127 and never index past a table.
      {"poly pressure 200", {0, 0xA2, 60, 200}, kVoiceInputPressure, 1.},
      {"channel pressure 255", {0, 0xD2, 255, 0}, kVoiceInputPressure, 1.},
      {"bend 255", {0, 0xE2, 255, 255}, kVoiceInputPitchBend, 8191. / 8192.},
  };
  Send(0x92, 60, 100);
  Process();
  for (const Case& c : cases)
  {
    mDriver.AddMidiMsgToQueue(c.mMsg);
    Process();
    EXPECT_NEAR(mVoices[0].Input(c.mInput), c.mExpected, 1e-6) << c.mName;
  }
  // Other channels are not reached.
  Send(0xE3, 0, 0);
  Process();
  EXPECT_NEAR(mVoices[0].Input(kVoiceInputPitchBend), 8191. / 8192., 1e-6);
}

TEST_F(DriverTest, NotesUseTheVelocityTableAndVelocityZeroIsANoteOff)
{
  Send(0x90, 60, 127);
  Send(0x90, 61, 200, 4);  // malformed velocity: read as 127
  Send(0x90, 62, 0, 8);    // stray note-off
  Process();
  EXPECT_EQ(mVoices[0].mKey, 60);
  EXPECT_EQ(mVoices[1].mKey, 61);
  EXPECT_EQ(mVoices[0].Input(kVoiceInputGate), 1.);
  EXPECT_EQ(mVoices[1].Input(kVoiceInputGate), 1.);
  EXPECT_TRUE(mVoices[2].mStarts.empty());

  Send(0x90, 60, 0);
  Send(0x80, 61, 64);
  Send(0x90, 63, 64);
  Process();
  EXPECT_EQ(mVoices[0].mKey, 63);
  EXPECT_EQ(mVoices[1].mKey, kVoiceAny);
  EXPECT_NEAR(mVoices[0].Input(kVoiceInputGate), 64. / 127., 1e-7);
}

TEST_F(DriverTest, ControllersProgramsAndAllNotesOff)
{
  Send(0x95, 60, 100);
  Send(0xB5, 7, 127, 1);
  Send(0xB5, 64, 127, 2);  // the pedal reaches voices as a controller
  Send(0xC5, 12, 0, 3);
  Process();
  EXPECT_EQ(mVoices[0].mControls, (std::vector<std::pair<int, double>>{{7, 1.}, {64, 1.}}));
  EXPECT_EQ(mVoices[0].mPrograms, std::vector<int>{12});
  Send(0xB5, 123, 0);
  Process();
  EXPECT_EQ(mVoices[0].mKey, kVoiceAny);
  EXPECT_EQ(mVoices[0].mStops, 1);
}

TEST_F(DriverTest, StatusesThatAreNotChannelMessagesAreIgnored)
{
  for (uint8_t status : {0x00, 0x3C, 0x7F, 0xF0, 0xF8, 0xFF})
    Send(status, 60, 100);
  EXPECT_FALSE(Process());  // messages were queued, so the block was processed
  for (const RecordingVoice& v : mVoices)
    EXPECT_TRUE(v.mStarts.empty());
  EXPECT_TRUE(Process());  // and consumed
}

// ---- Blocks, chunks and offsets ----------------------------------------------------------------

TEST_F(DriverTest, BlocksRenderInChunksAndTheLastChunkUsesItsOwnLength)
{
  Send(0x90, 60, 127, 20);
  EXPECT_FALSE(Process(40));
  const auto& renders = mVoices[0].mRenders;
  // Started in the second chunk: rendered from there on, the last chunk 8 samples long.
  ASSERT_EQ(renders.size(), 2u);
  EXPECT_EQ(renders[0].mStartIdx, 16);
  EXPECT_EQ(renders[0].mFrames, 16);
  EXPECT_EQ(renders[1].mStartIdx, 32);
  EXPECT_EQ(renders[1].mFrames, 8);
  // The note's offset is relative to its chunk; its start time counts from the reset.
  EXPECT_EQ(renders[0].mInputs[kVoiceInputGate].mFirstSample, 4);
  EXPECT_EQ(mVoices[0].mStartTime, 20);
  EXPECT_EQ(renders[1].mInputs[kVoiceInputGate].mStartValue, 1.);
  // The sample time moved by 40: the next block's note starts at 40 + offset.
  Send(0x90, 61, 127, 3);
  Process(40);
  EXPECT_EQ(mVoices[1].mStartTime, 43);
}

TEST_F(DriverTest, MessagesBeyondTheBlockWaitAndNegativeOffsetsCountAsZero)
{
  Send(0x90, 61, 127, 70);
  Send(0x90, 60, 127, -30);
  Process(64);
  EXPECT_EQ(mVoices[0].mKey, 60);
  EXPECT_EQ(mVoices[0].mStartTime, 0);
  EXPECT_EQ(mVoices[0].mRenders.at(0).mInputs[kVoiceInputGate].mFirstSample, 0);
  EXPECT_EQ(mVoices[1].mKey, kVoiceAny);
  Process(64);
  EXPECT_EQ(mVoices[1].mKey, 61);
  EXPECT_EQ(mVoices[1].mStartTime, 70);
}

TEST_F(DriverTest, MessagesQueuedOutOfOrderApplyInOffsetOrder)
{
  Send(0x90, 60, 127, 40);
  Send(0x80, 60, 0, 30);  // before the note-on: a stray note-off
  Send(0x90, 60, 127, 30);
  Send(0x80, 60, 0, 50);
  Process();
  EXPECT_EQ(mVoices[0].mStartTime, 30);
  EXPECT_EQ(mVoices[1].mStartTime, 40);
  EXPECT_EQ(mVoices[0].mKey, kVoiceAny);
  EXPECT_EQ(mVoices[1].mKey, kVoiceAny);
}

TEST_F(DriverTest, IdleBlocksReportNothingToDo)
{
  EXPECT_TRUE(Process());
  Send(0x90, 60, 127);
  EXPECT_FALSE(Process());
  EXPECT_FALSE(Process());  // a voice is still active
  Send(0x80, 60, 0);
  EXPECT_FALSE(Process());
  EXPECT_TRUE(Process());
  EXPECT_TRUE(Process(0));
}

TEST_F(DriverTest, ResetDropsQueuedMessagesSilencesAndPreparesTheVoices)
{
  Send(0x90, 60, 127);
  Process();
  Send(0x90, 61, 127, 100);
  EXPECT_FALSE(mDriver.Reset(0, 1000.));
  EXPECT_FALSE(mDriver.Reset(64, -1.));
  ASSERT_TRUE(mDriver.Reset(128, 2000.));
  EXPECT_EQ(mVoices[0].mStops, 1);
  EXPECT_EQ(mVoices[3].mPrepared, (std::pair<int, double>{128, 2000.}));
  Process(128);
  EXPECT_EQ(mVoices[1].mKey, kVoiceAny);  // the queued note belonged to the old stream
  Send(0x90, 62, 127, 3);
  Process(128);
  EXPECT_EQ(mVoices[0].mKey, 62);
  // 2000 Hz: a control ramp takes 20 samples, from offset 5 into the second chunk.
  Send(0xE0, 0, 0, 5);
  Process(128);
  const auto& renders = mVoices[0].mRenders;
  ASSERT_GE(renders.size(), 8u);
  const RecordingVoice::Rendered& second = renders[renders.size() - 7];
  EXPECT_EQ(second.mStartIdx, 16);
  EXPECT_EQ(second.mInputs[kVoiceInputPitchBend].mLastSample, 5 + 20 - 16);
  EXPECT_EQ(second.mInputs[kVoiceInputPitchBend].mEndValue, -1.);
}

// The queue holds one block's worth of 8-byte messages, rounded up to whole 4096-byte pages (512
// messages); a reset resizes it, dropping what was queued, and a full queue refuses.
TEST(DriverQueue, ResetSizesTheQueueForOneBlockRoundedUpToWholePages)
{
  MidiVoiceDriver driver(VoiceAllocator::kModePolyphonic, 16);
  // Messages accepted before the first refusal; the queue is left full.
  const auto fill = [&driver]
  {
    int accepted = 0;
    while (accepted < 100000 && driver.AddMidiMsgToQueue({accepted % 7, 0x90, 60, 100}))
      ++accepted;
    return accepted;
  };
  EXPECT_EQ(fill(), 512) << "at construction";
  struct Case
  {
    int mBlockSize;
    int mCapacity;
  };
  const Case cases[] = {{64, 512}, {512, 512}, {513, 1024}, {4096, 4096}, {4097, 4608}, {1, 512}};
  for (const Case& c : cases)
  {
    ASSERT_TRUE(driver.Reset(c.mBlockSize, 48000.));
    EXPECT_EQ(fill(), c.mCapacity) << "block " << c.mBlockSize;
  }
  // A refused reset keeps the queue and what it holds.
  EXPECT_FALSE(driver.Reset(0, 48000.));
  EXPECT_EQ(fill(), 0);
}

// ---- Registered parameters ---------------------------------------------------------------------

// The bend range after a sequence of controller messages on channel 4, read from a full-down bend.
// Without MPE there are no zones: channel 5 keeps the default range whatever channel 4 is given.
TEST_F(DriverTest, BendRangeComesFromTheDataEntryMSBWhateverTheOrder)
{
  struct Case
  {
    const char* mName;
    std::vector<std::pair<uint8_t, uint8_t>> mControllers;
    int mRange;
  };
  const Case cases[] = {
      {"common sequence, then a new MSB", {{101, 0}, {100, 0}, {6, 2}, {38, 0}, {6, 12}}, 12},
      {"LSB before MSB", {{101, 0}, {100, 0}, {38, 5}, {6, 7}}, 7},
      {"LSB then MSB in swapped selection", {{100, 0}, {101, 0}, {38, 127}, {6, 24}}, 24},
      {"above 96", {{101, 0}, {100, 0}, {6, 127}}, 96},
      {"data entry before any selection", {{6, 3}, {38, 3}}, 12},
      {"another parameter (fine tuning)", {{101, 0}, {100, 1}, {6, 5}}, 12},
      {"selection reset drops the data bytes", {{101, 0}, {100, 0}, {6, 2}, {101, 0}}, 2},
  };
  for (const Case& c : cases)
  {
    MidiVoiceDriver driver(VoiceAllocator::kModePolyphonic, 16);
    RecordingVoice voice, other;
    driver.Allocator().RegisterVoice(&voice, 0);
    driver.Allocator().RegisterVoice(&other, 0);
    driver.Allocator().SetVoiceRotation(false);
    driver.Reset(64, 1000.);
    driver.AddMidiMsgToQueue({0, 0x94, 60, 100});
    driver.AddMidiMsgToQueue({0, 0x95, 62, 100});
    for (const auto& [controller, value] : c.mControllers)
      driver.AddMidiMsgToQueue({0, 0xB4, controller, value});
    driver.AddMidiMsgToQueue({1, 0xE4, 0, 0});
    driver.AddMidiMsgToQueue({1, 0xE5, 0, 0});
    testing::internal::CaptureStdout();
    driver.ProcessBlock(nullptr, nullptr, 0, 0, 64);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(voice.mChannel, 4);
    ASSERT_EQ(other.mChannel, 5);
    EXPECT_NEAR(voice.Input(kVoiceInputPitchBend), -c.mRange / 12., 1e-6) << c.mName;
    EXPECT_NEAR(other.Input(kVoiceInputPitchBend), -1., 1e-6) << c.mName << ": channel 5";
    EXPECT_TRUE(voice.mControls.empty()) << c.mName << ": RPN controllers reached a voice";
  }
}

TEST_F(DriverTest, RPNLinesShowTheChannelParameterAndCombinedValue)
{
  EXPECT_EQ(SendAndCapture({{0, 0xB4, 101, 0},
                            {0, 0xB4, 100, 0},
                            {0, 0xB4, 6, 2},
                            {0, 0xB4, 38, 0},
                            {0, 0xB4, 6, 12},
                            {0, 0xB9, 6, 1}}),
            "RPN received: channel 4, param 0, value 2\n"
            "RPN received: channel 4, param 0, value 1536\n"
            "RPN received: channel 9, param 32895, value 1\n");
}

// ---- MPE ---------------------------------------------------------------------------------------

TEST_F(DriverTest, ZoneSetUpPrintsTheModeAndSharesSixteenChannels)
{
  struct Case
  {
    int mChannel;
    int mCount;
    const char* mLines;
  };
  const Case cases[] = {
      {0, 7, "MPE mode: ON\nMPE channels: \n    lo: 7 hi 0\n"},
      {15, 10, "MPE mode: ON\nMPE channels: \n    lo: 4 hi 10\n"},  // 5 + 11 channels
      {0, 14, "MPE mode: ON\nMPE channels: \n    lo: 14 hi 0\n"},   // no room left above
      {15, 99, "MPE mode: ON\nMPE channels: \n    lo: 0 hi 15\n"},  // clamped to 15
      {15, 0, "MPE mode: OFF\nMPE channels: \n    lo: 0 hi 0\n"},
  };
  for (const Case& c : cases)
  {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(mDriver.SetMPEZone(c.mChannel, c.mCount));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.mLines) << c.mChannel << " " << c.mCount;
  }
  testing::internal::CaptureStdout();
  EXPECT_FALSE(mDriver.SetMPEZone(3, 4));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // The member count also arrives as registered parameter 6 on a master channel, taken from the
  // data-entry MSB alone; each sequence starts from the zones the one before left.
  struct RPNCase
  {
    const char* mName;
    std::vector<IMidiMsg> mMsgs;
    const char* mLines;
  };
  const RPNCase rpnCases[] = {
      {"lower master",
       {{0, 0xB0, 101, 0}, {0, 0xB0, 100, 6}, {0, 0xB0, 6, 15}},
       "RPN received: channel 0, param 6, value 15\n"
       "MPE mode: ON\nMPE channels: \n    lo: 15 hi 0\n"},
      {"any other channel configures nothing",
       {{0, 0xB3, 101, 0}, {0, 0xB3, 100, 6}, {0, 0xB3, 6, 15}},
       "RPN received: channel 3, param 6, value 15\n"},
      {"upper master, then a new MSB after a stale LSB",
       {{0, 0xBF, 101, 0}, {0, 0xBF, 100, 6}, {0, 0xBF, 6, 2}, {0, 0xBF, 38, 0}, {0, 0xBF, 6, 3}},
       "RPN received: channel 15, param 6, value 2\n"
       "MPE mode: ON\nMPE channels: \n    lo: 12 hi 2\n"
       "RPN received: channel 15, param 6, value 384\n"
       "MPE mode: ON\nMPE channels: \n    lo: 11 hi 3\n"},
      {"LSB before MSB",
       {{0, 0xB0, 101, 0}, {0, 0xB0, 100, 6}, {0, 0xB0, 38, 5}, {0, 0xB0, 6, 4}},
       "RPN received: channel 0, param 6, value 517\n"
       "MPE mode: ON\nMPE channels: \n    lo: 4 hi 3\n"},
  };
  for (const RPNCase& c : rpnCases)
    EXPECT_EQ(SendAndCapture(c.mMsgs), c.mLines) << c.mName;
}

TEST_F(DriverTest, TurningMPEOffRestoresTheDefaultBendRange)
{
  testing::internal::CaptureStdout();
  mDriver.SetMPEZone(0, 15);
  mDriver.SetMPEZone(0, 0);
  testing::internal::GetCapturedStdout();
  Send(0x93, 60, 100);
  Send(0xE3, 0, 0, 1);
  Process();
  EXPECT_NEAR(mVoices[0].Input(kVoiceInputPitchBend), -1., 1e-6);
}

// In monophonic mode a note moves every voice of its zone, which shows the zone a channel maps to.
class MPEDriverTest : public DriverTest
{
protected:
  MPEDriverTest() : DriverTest(VoiceAllocator::kModeMonoLegato) {}
  void SetUp() override
  {
    mDriver.Allocator().RegisterVoice(&mVoices[0], 0);
    mDriver.Allocator().RegisterVoice(&mVoices[1], 1);
    ASSERT_TRUE(mDriver.Reset(64, 1000.));
    testing::internal::CaptureStdout();
    mDriver.SetMPEZone(0, 7);   // lower: master 0, members 1..7
    mDriver.SetMPEZone(15, 4);  // upper: master 15, members 11..14
    testing::internal::GetCapturedStdout();
  }
  RecordingVoice& Lower() { return mVoices[0]; }
  RecordingVoice& Upper() { return mVoices[1]; }
};

TEST_F(MPEDriverTest, UpperZoneMembersAddressZoneOneAndEveryOtherChannelZoneZero)
{
  Send(0x9C, 64, 100);  // channel 12: an upper member
  Process();
  EXPECT_EQ(Upper().mKey, 64);
  EXPECT_EQ(Upper().mChannel, 12);
  EXPECT_EQ(Lower().mKey, kVoiceAny);
  for (uint8_t channel : {3, 0, 15, 9})
  {
    Send(0x90 | channel, 50 + channel, 100);
    Process();
    EXPECT_EQ(Lower().mKey, 50 + channel) << int(channel);
    EXPECT_EQ(Upper().mKey, 64) << int(channel);
  }
}

TEST_F(MPEDriverTest, MembersAddTheirMastersValueAndMastersProduceNoCommand)
{
  Send(0x9C, 64, 100);
  Send(0x93, 60, 100);
  Process();
  // Member bend range 48 semitones, master 2.
  Send(0xEC, 0x00, 0x60);  // +0.5 of 48 semitones: 2 octaves
  Send(0xE3, 0x00, 0x20);  // -0.5
  Process();
  EXPECT_NEAR(Upper().Input(kVoiceInputPitchBend), 2., 1e-6);
  EXPECT_NEAR(Lower().Input(kVoiceInputPitchBend), -2., 1e-6);

  Send(0xEF, 0x00, 0x00);  // upper master full down: -2 semitones, stored only
  Send(0xD0, 100, 0);      // lower master pressure, stored only
  Send(0xBF, 74, 127);     // upper master timbre, stored only
  Process();
  EXPECT_NEAR(Upper().Input(kVoiceInputPitchBend), 2., 1e-6);
  EXPECT_EQ(Lower().Input(kVoiceInputPressure), 0.);
  EXPECT_EQ(Upper().Input(kVoiceInputTimbre), 0.);

  Send(0xEC, 0x00, 0x60);
  Send(0xD3, 27, 0);
  Send(0xBC, 74, 0);
  Process();
  EXPECT_NEAR(Upper().Input(kVoiceInputPitchBend), 2. - 2. / 12., 1e-6);
  EXPECT_NEAR(Lower().Input(kVoiceInputPressure), 127. / 127., 1e-6);
  EXPECT_NEAR(Upper().Input(kVoiceInputTimbre), 1., 1e-6);
}

TEST_F(MPEDriverTest, ProgramChangesComeFromMastersOnly)
{
  Send(0x9C, 64, 100);
  Send(0x93, 60, 100);
  Process();
  Send(0xCC, 5, 0);  // member: nothing
  Send(0xC3, 6, 0);  // member: nothing
  Send(0xC0, 7, 0);  // lower master: reaches zone 0 voices on channel 0, and none is there
  Send(0xC9, 8, 0);  // channel 9 is in no zone: likewise
  Process();
  EXPECT_TRUE(Upper().mPrograms.empty());
  EXPECT_TRUE(Lower().mPrograms.empty());
  Send(0x90, 61, 100);  // the lower voice moves to the master channel
  Send(0xC0, 7, 0, 1);
  Process();
  EXPECT_EQ(Lower().mPrograms, std::vector<int>{7});
}

TEST_F(MPEDriverTest, BendRangeFromAMemberSetsItsWholeZoneAndFromAMasterOnlyTheMaster)
{
  testing::internal::CaptureStdout();
  Send(0xBC, 101, 0);
  Send(0xBC, 100, 0);
  Send(0xBC, 6, 24);  // from member 12: members 11..14 get 24
  Send(0xBF, 101, 0);
  Send(0xBF, 100, 0);
  Send(0xBF, 6, 12);  // from master 15: the master alone
  Process();
  testing::internal::GetCapturedStdout();

  Send(0x9D, 64, 100);     // channel 13, another member of the upper zone
  Send(0xED, 0, 0, 1);     // -24 semitones
  Send(0x93, 60, 100, 1);  // lower member 3 keeps 48
  Send(0xE3, 0, 0, 2);
  Process();
  EXPECT_NEAR(Upper().Input(kVoiceInputPitchBend), -2., 1e-6);
  EXPECT_NEAR(Lower().Input(kVoiceInputPitchBend), -4., 1e-6);
  Send(0xEF, 0, 0);        // master, now 12 semitones: -1 octave stored
  Send(0xED, 0, 0x40, 1);  // member centred
  Process();
  EXPECT_NEAR(Upper().Input(kVoiceInputPitchBend), -1., 1e-6);
}

// ---- Zones -------------------------------------------------------------------------------------

// Whatever zones the voices are registered in, each note's note-off silences its voice and its
// bend reaches it. Notes follow one another, each bent to its own value so that a bend left on a
// reused voice cannot pass for the new one.
TEST(DriverZones, EveryNoteOffSilencesItsVoiceAndEveryBendReachesIt)
{
  struct Case
  {
    const char* mName;
    int mLowerMembers;
    int mUpperMembers;
    std::array<uint8_t, 4> mZones;   // of the four voices
    std::vector<uint8_t> mChannels;  // of the notes
    int mBendRange;                  // semitones on those channels
  };
  const Case cases[] = {
      {"MPE upper zone, every voice in zone 0", 0, 4, {0, 0, 0, 0}, {12, 13, 14, 11, 12}, 48},
      {"MPE in both zones, voices in both", 7, 4, {0, 0, 1, 1}, {1, 12, 2, 13, 14, 3, 11, 4}, 48},
      {"no MPE, voices in zones 0, 0, 1, 1", 0, 0, {0, 0, 1, 1}, {0, 1, 2, 3, 4, 5}, 12},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    MidiVoiceDriver driver(VoiceAllocator::kModePolyphonic, 16);
    RecordingVoice voices[4];
    for (int i = 0; i < 4; ++i)
      driver.Allocator().RegisterVoice(&voices[i], c.mZones[i]);
    ASSERT_TRUE(driver.Reset(64, 1000.));
    testing::internal::CaptureStdout();
    driver.SetMPEZone(0, c.mLowerMembers);
    driver.SetMPEZone(15, c.mUpperMembers);
    testing::internal::GetCapturedStdout();
    const auto process = [&driver] { driver.ProcessBlock(nullptr, nullptr, 0, 0, 64); };

    for (int note = 0; note < static_cast<int>(c.mChannels.size()); ++note)
    {
      const uint8_t channel = c.mChannels[note];
      const uint8_t key = static_cast<uint8_t>(60 + note);
      const uint8_t bendMSB = static_cast<uint8_t>(8 * note);
      driver.AddMidiMsgToQueue({0, static_cast<uint8_t>(0x90 | channel), key, 100});
      driver.AddMidiMsgToQueue({1, static_cast<uint8_t>(0xE0 | channel), 0, bendMSB});
      process();
      RecordingVoice* played = nullptr;
      for (RecordingVoice& v : voices)
      {
        if (v.mKey == key)
          played = &v;
      }
      ASSERT_NE(played, nullptr) << "note " << note;
      EXPECT_EQ(played->mChannel, channel);
      EXPECT_NEAR(played->Input(kVoiceInputPitchBend),
                  (bendMSB * 128 - 8192) / 8192. * c.mBendRange / 12., 1e-6)
          << "note " << note << " on channel " << int(channel);

      driver.AddMidiMsgToQueue({0, static_cast<uint8_t>(0x80 | channel), key, 0});
      process();
      EXPECT_FALSE(played->mActive) << "note " << note << " on channel " << int(channel);
      EXPECT_EQ(played->mKey, kVoiceAny) << "note " << note;
      EXPECT_EQ(played->Input(kVoiceInputGate), 0.) << "note " << note;
    }
  }
}

TEST(DriverSetUp, ChunkLengthBelowOneIsRefused)
{
  EXPECT_THROW(MidiVoiceDriver(VoiceAllocator::kModePolyphonic, 0), std::invalid_argument);
  EXPECT_NO_THROW(MidiVoiceDriver(VoiceAllocator::kModePolyphonic, 1));
}

}  // namespace

namespace
{

// Rising zero crossings per second of what a sine voice renders over half a second.
double MeasuredFrequency(iplug::MidiVoiceDriver& driver, double sampleRate)
{
  constexpr int kBlock = 500;
  std::vector<double> out(kBlock);
  double* outputs[1] = {out.data()};
  double previous = 0.;
  int crossings = 0;
  const int blocks = static_cast<int>(sampleRate / 2) / kBlock;
  for (int b = 0; b < blocks; ++b)
  {
    std::fill(out.begin(), out.end(), 0.);
    driver.ProcessBlock(nullptr, outputs, 0, 1, kBlock);
    for (double s : out)
    {
      crossings += previous < 0. && s >= 0.;
      previous = s;
    }
  }
  return crossings / (blocks * kBlock / sampleRate);
}

TEST(DriverSine, ASineVoicePlaysTheNotesPitchAndFollowsTheBend)
{
  iplug::MidiVoiceDriver driver(iplug::VoiceAllocator::kModePolyphonic, 32);
  synth_test::SineVoice voice;
  driver.Allocator().RegisterVoice(&voice, 0);
  ASSERT_TRUE(driver.Reset(500, 48000.));
  driver.AddMidiMsgToQueue({0, 0x90, 69, 127});
  EXPECT_NEAR(MeasuredFrequency(driver, 48000.), 440., 3.);
  driver.AddMidiMsgToQueue({0, 0xE0, 0, 0});  // one octave down at the default range
  EXPECT_NEAR(MeasuredFrequency(driver, 48000.), 220., 3.);
  driver.AddMidiMsgToQueue({0, 0x80, 69, 0});
  EXPECT_EQ(MeasuredFrequency(driver, 48000.), 0.);
}

}  // namespace
