/*
 * Checks IPlugProcessor from the text that declares its channel layouts to the blocks it renders,
 * delays and emits. The text given to the constructor fixes the layouts and the channels, so the
 * first cases vary that text and query the result. The rendering cases follow the order a host
 * block needs: a block size that allocates scratch, channels marked connected, host buffers bound,
 * then a render or pass-through call. TestProcessor makes the effects observable by recording MIDI
 * and counting renders. The delay line cases share a fixture whose input keeps counting from block
 * to block, so an expected output names the exact samples that went in.
 */
#include "IPlugProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace iplug
{
namespace
{

// Concrete processor for the cases below. It builds its setup from three arguments, keeps the
// status byte of each emitted message, and renders either a known ramp or whatever the base class
// does by default.
class TestProcessor : public IPlugProcessor
{
public:
  explicit TestProcessor(const char* channelIO, EPluginKind kind = kPluginKindEffect,
                         bool acceptsMidi = false)
      : IPlugProcessor(MakeSetup(channelIO, kind, acceptsMidi))
  {
  }

  static IPluginSetup MakeSetup(const char* channelIO, EPluginKind kind, bool acceptsMidi)
  {
    IPluginSetup setup;
    setup.mChannelIOText = channelIO;
    setup.mPluginKind = kind;
    setup.mAcceptsMidi = acceptsMidi;
    return setup;
  }

  // Replaces the output end of the MIDI path, so what the base class forwards ends up in mEmitted
  // in the order it was sent. Returning true reports the message as delivered.
  bool EmitMidiMsg(const IMidiMsg& msg) override
  {
    mEmitted.push_back(msg.mStatusByte);
    return true;
  }

  void RenderBlock(double** inputs, double** outputs, int frames) override
  {
    // Counted before the ramp is chosen, so both ways of rendering are seen and a refused block
    // shows as a count of 0.
    ++mRenderCalls;
    if (mRenderRamp)
    {
      // Each sample tells its channel and frame: channel 1, frame 2 gives 0.25 * 2 + 2 = 2.5. The
      // quarters are exact in a float, so the cases can compare converted buffers with ==.
      for (int c = 0; c < NChannels(kOutput); ++c)
        for (int f = 0; f < frames; ++f)
          outputs[c][f] = 0.25 * (c + 1) + f;
      return;
    }
    IPlugProcessor::RenderBlock(inputs, outputs, frames);
  }

  std::vector<int> mEmitted;
  int mRenderCalls = 0;
  bool mRenderRamp = false;
};

// ---- Channel I/O text --------------------------------------------------------------------------

struct ChannelIOCase
{
  const char* text;
  // Number of layouts the text yields, which is also the expected return value. For -1 the totals
  // that follow are not compared.
  int layouts;  // -1: refused
  // Totals are the largest over all layouts of the text, not their sum: "1-1 2-2" expects 2 inputs
  // and 2 outputs.
  int inputs, outputs, inputBuses, outputBuses;
};

class ChannelIOText : public testing::TestWithParam<ChannelIOCase>
{
};

TEST_P(ChannelIOText, ParsesLayoutsAndTotals)
{
  const ChannelIOCase& c = GetParam();
  WDL_PointerList<IIOLayout> layouts;
  // 7 is no expected total in the table, so a total the parser left untouched can be told from one
  // it set to 0.
  int inputs = 7, outputs = 7, inputBuses = 7, outputBuses = 7;
  const int result =
      IPlugProcessor::ParseChannelIOText(c.text, layouts, inputs, outputs, inputBuses, outputBuses);
  EXPECT_EQ(result, c.layouts);
  if (c.layouts < 0)
  {
    // A text that goes wrong late, such as "1-1 2", must also drop the layouts read before the
    // error.
    EXPECT_EQ(layouts.GetSize(), 0);
    EXPECT_EQ(inputs, 7) << "a refused text leaves the totals alone";
  }
  else
  {
    EXPECT_EQ(layouts.GetSize(), c.layouts);
    EXPECT_EQ(inputs, c.inputs);
    EXPECT_EQ(outputs, c.outputs);
    EXPECT_EQ(inputBuses, c.inputBuses);
    EXPECT_EQ(outputBuses, c.outputBuses);
  }
  // The list holds plain pointers, so passing true deletes the parsed layouts along with the
  // entries.
  layouts.DeleteAllItems(true);
}

// Columns are text, layouts, inputs, outputs, input buses, output buses. "2.2-2" has two input
// buses of 2, so 4 inputs. In "1.0.1-2" the bus of 0 channels is not counted, which leaves 2
// inputs on 2 buses. A wildcard counts as a bus but adds no channels. Repeated or leading dashes
// collapse, and a third part, as in "1-2-3", is ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChannelIOText,
    testing::Values(ChannelIOCase{"0-2", 1, 0, 2, 0, 1}, ChannelIOCase{"1-1 2-2", 2, 2, 2, 1, 1},
                    ChannelIOCase{"  1-1   2-2 ", 2, 2, 2, 1, 1},
                    ChannelIOCase{"2.2-2", 1, 4, 2, 2, 1}, ChannelIOCase{"1.0.1-2", 1, 2, 2, 2, 1},
                    ChannelIOCase{"*-*", 1, 0, 0, 1, 1}, ChannelIOCase{"1--2", 1, 1, 2, 1, 1},
                    ChannelIOCase{"--1-2", 1, 1, 2, 1, 1}, ChannelIOCase{"1-2-3", 1, 1, 2, 1, 1},
                    ChannelIOCase{"", 0, 0, 0, 0, 0},
                    // malformed: a missing side, a bad bus, a count too large
                    ChannelIOCase{"2", -1, 0, 0, 0, 0}, ChannelIOCase{"-2", -1, 0, 0, 0, 0},
                    ChannelIOCase{"2-", -1, 0, 0, 0, 0}, ChannelIOCase{".-2", -1, 0, 0, 0, 0},
                    ChannelIOCase{"1-1 2", -1, 0, 0, 0, 0}, ChannelIOCase{"a-2", -1, 0, 0, 0, 0},
                    ChannelIOCase{"2x-2", -1, 0, 0, 0, 0}, ChannelIOCase{"1-**", -1, 0, 0, 0, 0},
                    ChannelIOCase{"99999999999-2", -1, 0, 0, 0, 0}));

// The first layout, "1-1", is well formed, yet it must not survive the bad word after it: the
// constructor ends up with no layouts at all.
TEST(IPlugProcessorConstruction, MalformedTextGivesNoLayoutsAndNoChannels)
{
  TestProcessor processor("1-1 stereo");
  EXPECT_EQ(processor.NIOLayouts(), 0);
  EXPECT_EQ(processor.NChannels(kInput), 0);
  EXPECT_EQ(processor.NChannels(kOutput), 0);
  // -1 accepts any count on its side, but there is still no layout for it to match.
  EXPECT_FALSE(processor.IsChannelPairSupported(-1, -1));
}

// ---- Layout queries -------------------------------------------------------------------------------

TEST(IPlugProcessorLayouts, ChannelPairsOfAnInstrument)
{
  TestProcessor processor("0-2");
  EXPECT_TRUE(processor.IsChannelPairSupported(0, 2));
  EXPECT_FALSE(processor.IsChannelPairSupported(0, 1));
  // With -1 for the inputs only the output count has to match.
  EXPECT_TRUE(processor.IsChannelPairSupported(-1, 2));
  EXPECT_FALSE(processor.IsChannelPairSupported(2, 2));
}

TEST(IPlugProcessorLayouts, MaxBusCountPrefersTheLaterLayoutOnATie)
{
  // Layout 0 is "1-1" and layout 1 is "2.2-2". Both have one output bus, so the output query is a
  // tie and reports index 1. The inputs have a clear winner with two buses.
  TestProcessor processor("1-1 2.2-2");
  int layout = -1;
  EXPECT_EQ(processor.FindMaxBusCount(kOutput, &layout), 1);
  EXPECT_EQ(layout, 1);
  EXPECT_EQ(processor.FindMaxBusCount(kInput, &layout), 2);
  EXPECT_EQ(layout, 1);
  EXPECT_EQ(processor.FindMaxBusChannels(kInput, 0), 2);
  EXPECT_EQ(processor.FindMaxBusChannels(kInput, 1), 2);
  // A bus index that no layout has, above or below the range, gives 0 channels and not an error
  // value, since -1 is taken by wildcards.
  EXPECT_EQ(processor.FindMaxBusChannels(kInput, 5), 0);
  EXPECT_EQ(processor.FindMaxBusChannels(kInput, -1), 0);
}

TEST(IPlugProcessorLayouts, WildcardBusesReportMinusOneChannels)
{
  TestProcessor processor("*-*");
  EXPECT_EQ(processor.FindMaxBusChannels(kInput, 0), -1);
  EXPECT_EQ(processor.FindMaxBusChannels(kOutput, 0), -1);
  // The wildcard is only a marker in the layout; it creates no actual channels.
  EXPECT_EQ(processor.NChannels(kOutput), 0);
}

TEST(IPlugProcessorLayouts, FindsTheLayoutMatchingBusLists)
{
  TestProcessor processor("1-1 2-2 2.2-2");
  const std::array<int, 2> sideChain{2, 2};
  const std::array<int, 1> stereo{2};
  // The lists hold channels per bus, inputs first. {2, 2} against {2} fits only "2.2-2", index 2.
  // One stereo bus each way fits "2-2", index 1. Swapped, the request needs two output buses,
  // which no layout offers.
  EXPECT_EQ(processor.FindLayoutForBuses(sideChain, stereo), 2);
  EXPECT_EQ(processor.FindLayoutForBuses(std::span<const int>(stereo), stereo), 1);
  EXPECT_EQ(processor.FindLayoutForBuses(stereo, sideChain), -1);
}

TEST(IPlugProcessorLayouts, ComponentTypeFollowsKindAndMidi)
{
  struct Case
  {
    EPluginKind kind;
    bool midi;
    const char* type;
  };
  // MIDI input matters only for the effect kind, where it turns "aufx" into "aumf". The last row
  // casts a number outside the kinds listed here and must fall back to the plain effect type even
  // with MIDI on.
  for (const Case& c :
       {Case{kPluginKindEffect, false, "aufx"}, Case{kPluginKindEffect, true, "aumf"},
        Case{kPluginKindInstrument, false, "aumu"}, Case{kPluginKindMidiEffect, true, "aumi"},
        Case{static_cast<EPluginKind>(7), true, "aufx"}})
  {
    TestProcessor processor("1-1", c.kind, c.midi);
    const uint32_t type = processor.GetAUComponentType();
    // The type packs four characters with the first in the highest byte, so the shifts unpack them
    // in reading order. The closing 0 makes the array a C string.
    const char text[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                          static_cast<char>(type >> 8), static_cast<char>(type), 0};
    EXPECT_STREQ(text, c.type) << "kind " << c.kind;
  }
}

TEST(IPlugProcessorLayouts, BusNames)
{
  struct Case
  {
    int side, bus, buses;
    const char* name;
  };
  TestProcessor processor("0-2");
  // The name depends on the bus count as well as the index. A single bus has no number, two inputs
  // are "Main" and "Aux", and otherwise the zero-based index is appended, so bus 3 of 4 is "Output
  // 3".
  for (const Case& c :
       {Case{kOutput, 0, 1, "Output"}, Case{kOutput, 3, 4, "Output 3"}, Case{kInput, 0, 2, "Main"},
        Case{kInput, 1, 2, "Aux"}, Case{kInput, 0, 1, "Input"}, Case{kInput, 2, 3, "Input 2"}})
  {
    WDL_StringBuf name;
    processor.MakeBusName(c.side, c.bus, c.buses, name);
    EXPECT_STREQ(name.Get(), c.name);
  }
}

TEST(IPlugProcessorLayouts, SamplesPerBeat)
{
  TestProcessor processor("0-2");
  // Samples per beat is sample rate * 60 / tempo; 48000 Hz at 120 beats per minute, for one, gives
  // 24000. A tempo of 0 has to give 0 and not a division by zero.
  EXPECT_DOUBLE_EQ(processor.SamplesPerBeat(), 24000.0);
  processor.mTransport.mBeatsPerMinute = 0.0;
  EXPECT_DOUBLE_EQ(processor.SamplesPerBeat(), 0.0);
}

// ---- Channels and rendering -------------------------------------------------------------------------

TEST(IPlugProcessorChannels, ConnectedChannelsTakeHostBuffersInOrder)
{
  TestProcessor processor("0-2");
  processor.mRenderRamp = true;
  ASSERT_TRUE(processor.ApplyBlockSize(4));
  // Channel 0 stays unconnected on purpose: host buffers are handed out by connected channel and
  // not by channel index.
  processor.MarkChannelsConnected(kOutput, 1, 1, true);
  EXPECT_EQ(processor.CountConnectedChannels(kOutput), 1);

  std::array<float, 4> first{}, second{};
  float* buffers[] = {first.data(), second.data()};
  ASSERT_TRUE(processor.BindHostBuffers(kOutput, 0, 2, buffers, 4));
  ASSERT_TRUE(processor.RenderToHostBuffers(4));
  // Channel 1 is the only connected one, so it consumed the first host buffer.
  EXPECT_EQ(first, (std::array<float, 4>{0.5f, 1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(second, (std::array<float, 4>{}));

  ASSERT_TRUE(processor.RenderAddingToHostBuffers(4));
  // The ramp is added to what the previous render left there: 0.5 + 0.5 = 1 and 3.5 + 3.5 = 7.
  EXPECT_EQ(first, (std::array<float, 4>{1.f, 3.f, 5.f, 7.f}));
}

TEST(IPlugProcessorChannels, AHostBufferOfAnEarlierBlockIsNeverWrittenAgain)
{
  TestProcessor processor("0-4");
  processor.mRenderRamp = true;
  ASSERT_TRUE(processor.ApplyBlockSize(2));
  processor.MarkChannelsConnected(kOutput, 0, 4, true);
  std::array<float, 2> front{}, back{}, earlier{};
  // Channels 2 and 3 share one buffer, so a single array shows whether either of them is written
  // again later.
  float* all[] = {front.data(), back.data(), earlier.data(), earlier.data()};
  ASSERT_TRUE(processor.BindHostBuffers(kOutput, 0, 4, all, 2));
  ASSERT_TRUE(processor.RenderToHostBuffers(2));

  // The next block the host connects only the first pair; the rest are connected again without a
  // buffer of this block.
  earlier.fill(-7.f);
  processor.MarkChannelsConnected(kOutput, 0, 2, true);
  processor.MarkChannelsConnected(kOutput, 2, 2, false);
  float* pair[] = {front.data(), back.data()};
  ASSERT_TRUE(processor.BindHostBuffers(kOutput, 0, 2, pair, 2));
  // The ramp still writes all four channels, so channels 2 and 3 need valid memory that is not the
  // previous block's buffer. The call comes after the pair is bound and before the render.
  processor.ResetChannelsBeyondPair();
  ASSERT_TRUE(processor.RenderToHostBuffers(2));
  EXPECT_EQ(front, (std::array<float, 2>{0.25f, 1.25f}));
  // The marker value must survive; a stale pointer for channel 2 would have left 0.75 and 1.75
  // here.
  EXPECT_EQ(earlier, (std::array<float, 2>{-7.f, -7.f}));
}

TEST(IPlugProcessorChannels, DefaultRenderSilencesOutputsWithoutInputs)
{
  TestProcessor processor("0-2");
  ASSERT_TRUE(processor.ApplyBlockSize(3));
  processor.MarkChannelsConnected(kOutput, 0, 2, true);
  // Filled with 9 so that the zeros below prove the buffers were written, not merely left alone.
  std::array<float, 3> left{9, 9, 9}, right{9, 9, 9};
  float* buffers[] = {left.data(), right.data()};
  ASSERT_TRUE(processor.BindHostBuffers(kOutput, 0, 2, buffers, 3));
  ASSERT_TRUE(processor.RenderToHostBuffers(3));
  EXPECT_EQ(left, (std::array<float, 3>{}));
  EXPECT_EQ(right, (std::array<float, 3>{}));
}

TEST(IPlugProcessorChannels, InputsAreConvertedAndPassedThrough)
{
  TestProcessor processor("1-1");
  ASSERT_TRUE(processor.ApplyBlockSize(3));
  processor.MarkChannelsConnected(kInput, 0, 1, true);
  processor.MarkChannelsConnected(kOutput, 0, 1, true);
  std::array<float, 3> in{0.5f, -1.f, 2.f}, out{};
  float* inputs[] = {in.data()};
  float* outputs[] = {out.data()};
  ASSERT_TRUE(processor.BindHostBuffers(kInput, 0, 1, inputs, 3));
  ASSERT_TRUE(processor.BindHostBuffers(kOutput, 0, 1, outputs, 3));
  ASSERT_TRUE(processor.BypassToHostBuffers(3));
  // Exact comparison holds because a float survives the trip through double and back unchanged.
  EXPECT_EQ(out, in);
}

TEST(IPlugProcessorChannels, RangesAreCutToTheChannels)
{
  TestProcessor processor("2-2");
  processor.MarkChannelsConnected(kOutput, -1, 2, true);  // only channel 0 lies in the range
  EXPECT_TRUE(processor.IsChannelConnected(kOutput, 0));
  EXPECT_FALSE(processor.IsChannelConnected(kOutput, 1));
  // The count runs far past the end and is cut to channel 1, which joins channel 0. The next call
  // starts beyond the last channel and must change nothing.
  processor.MarkChannelsConnected(kOutput, 1, 1000, true);
  EXPECT_EQ(processor.CountConnectedChannels(kOutput), 2);
  processor.MarkChannelsConnected(kOutput, 5, 1, false);
  EXPECT_EQ(processor.CountConnectedChannels(kOutput), 2);

  // With false as the last argument the number in the label is the index plus one, so channel 1
  // reads "In 2". Channel 2 does not exist and its label is dropped.
  processor.SetChannelLabel(kInput, 1, "In %d", false);
  processor.SetChannelLabel(kInput, 2, "In %d", false);
  EXPECT_STREQ(processor.mInputChannels.Get(1)->mChannelLabel.Get(), "In 2");
}

TEST(IPlugProcessorChannels, NothingRendersBeforeTheFirstBlockSize)
{
  TestProcessor processor("1-1");
  // No scratch exists yet: a block of frames would be written through null pointers.
  EXPECT_FALSE(processor.RenderToDoubleBuffers(1));
  EXPECT_FALSE(processor.PassThroughBlock(1));
  EXPECT_EQ(processor.mRenderCalls, 0);
  // A block of no frames touches no memory, so it succeeds even without scratch.
  EXPECT_TRUE(processor.RenderToDoubleBuffers(0));
}

TEST(IPlugProcessorChannels, BindingMoreFramesThanTheBlockIsRefused)
{
  TestProcessor processor("1-1");
  ASSERT_TRUE(processor.ApplyBlockSize(4));
  processor.MarkChannelsConnected(kInput, 0, 1, true);
  // Much longer than the 5 frames requested, so the refusal can only come from the block size of
  // 4.
  std::vector<float> big(64, 1.f);
  float* buffers[] = {big.data()};
  EXPECT_FALSE(processor.BindHostBuffers(kInput, 0, 1, buffers, 5));
  EXPECT_FALSE(processor.RenderToHostBuffers(5));
  // A refused size has to leave the previous one in force, which the next check reads back.
  EXPECT_FALSE(processor.ApplyBlockSize(-1));
  EXPECT_EQ(processor.mMaxBlockFrames, 4);
}

TEST(IPlugProcessorChannels, ResizedScratchKeepsEveryChannelPointingAtLiveMemory)
{
  TestProcessor processor("2-2");
  ASSERT_TRUE(processor.ApplyBlockSize(8));
  processor.MarkChannelsConnected(kOutput, 0, 1, true);
  std::array<float, 8> host{};
  float* buffers[] = {host.data()};
  // Output 0 now points at host memory while the other three channels point at their scratch. The
  // resize must redirect this one too, because the check below expects scratch for every channel.
  ASSERT_TRUE(processor.BindHostBuffers(kOutput, 0, 1, buffers, 8));

  // Large enough that every block moves; the old blocks are freed.
  ASSERT_TRUE(processor.ApplyBlockSize(100000));
  for (int side : {kInput, kOutput})
  {
    for (int i = 0; i < 2; ++i)
    {
      const IChannelSlot& channel =
          *(side == kInput ? processor.mInputChannels : processor.mOutputChannels).Get(i);
      EXPECT_EQ(*channel.mPointerSlot, channel.mScratch.Get())
          << "side " << side << " channel " << i;
      EXPECT_EQ(channel.mScratch.GetSize(), 100000);
    }
  }
  // Would write into freed memory if any entry still pointed at an old block.
  EXPECT_TRUE(processor.RenderToDoubleBuffers(100000));
  // With two channels a side nothing lies beyond the pair, and the call has to cope with that.
  processor.ResetChannelsBeyondPair();
}

// ---- Latency delay line ------------------------------------------------------------------------------

class DelayLineTest : public testing::Test
{
protected:
  // Leaves one connected input and one connected output, with no latency and no delay line set by
  // the fixture; each case chooses its own.
  void SetUp() override
  {
    ASSERT_TRUE(processor.ApplyBlockSize(kFrames));
    processor.MarkChannelsConnected(kInput, 0, 1, true);
    processor.MarkChannelsConnected(kOutput, 0, 1, true);
  }

  // Runs one block of input 1, 2, 3, ... (continuing from the last block) and returns the output.
  std::vector<double> Pass(double* inPlace = nullptr)
  {
    std::vector<double> in(kFrames), out(kFrames);
    for (double& sample : in)
      sample = ++mCounter;
    double* input = in.data();
    double* output = out.data();
    // In place means input and output are the same memory, so the samples are first copied into
    // the caller's buffer and both pointers are aimed at it.
    if (inPlace)
    {
      std::copy(in.begin(), in.end(), inPlace);
      input = output = inPlace;
    }
    processor.BindHostDoubleBuffers(kInput, 0, 1, &input);
    processor.BindHostDoubleBuffers(kOutput, 0, 1, &output);
    EXPECT_TRUE(processor.PassThroughBlock(kFrames));
    // Copied out before the local buffers go away; output points at either the local vector or the
    // caller's buffer.
    return std::vector<double>(output, output + kFrames);
  }

  // Longer than the latencies the cases put through the line, so one block shows both the delayed
  // start and samples of the same block.
  static constexpr int kFrames = 6;
  TestProcessor processor{"1-1"};
  double mCounter = 0;
};

TEST_F(DelayLineTest, DelaysByTheLatencyAndFollowsAChange)
{
  // The latency is set before the delay line is installed, so the ring is created with a length of
  // 4.
  processor.ChangeLatency(4);
  ASSERT_TRUE(processor.InstallDelayCompensation(2));
  EXPECT_EQ(processor.mDelayCompensation->mActiveChannels, 1)
      << "cut to the channels the processor has";
  EXPECT_EQ(Pass(), (std::vector<double>{0, 0, 0, 0, 1, 2}));
  // Samples 3 to 6 come out of the ring filled by the first block; 7 and 8 belong to this one.
  EXPECT_EQ(Pass(), (std::vector<double>{3, 4, 5, 6, 7, 8}));

  // A shorter latency must shorten the ring too: reading with the old length runs past its end.
  processor.ChangeLatency(2);
  EXPECT_EQ(processor.mDelayCompensation->mLength, 2);
  // The input is now 13 to 18. The two leading zeros show that the ring was cleared by the change:
  // 11 and 12, still held at the time, are gone.
  EXPECT_EQ(Pass(), (std::vector<double>{0, 0, 13, 14, 15, 16}));

  // A latency the ring cannot hold leaves the latency and the delay as they were.
  processor.ChangeLatency(INT32_MAX);
  EXPECT_EQ(processor.mLatencySamples, 2);
  // The input is 19 to 24, and 17 and 18 come first, so the refused change did not clear the ring
  // either.
  EXPECT_EQ(Pass(), (std::vector<double>{17, 18, 19, 20, 21, 22}));

  processor.ChangeLatency(0);
  EXPECT_EQ(Pass(), (std::vector<double>{25, 26, 27, 28, 29, 30})) << "no latency: a plain copy";
}

TEST_F(DelayLineTest, InPlaceBuffersAreReadBeforeTheyAreWritten)
{
  processor.ChangeLatency(1);
  ASSERT_TRUE(processor.InstallDelayCompensation(1));
  std::vector<double> shared(kFrames);
  // Each input sample must enter the ring before its place is overwritten. Writing first would
  // store the output 0 in place of sample 1, and the count would be lost.
  EXPECT_EQ(Pass(shared.data()), (std::vector<double>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Pass(shared.data()), (std::vector<double>{6, 7, 8, 9, 10, 11}));
}

TEST(IPlugProcessorMidi, DefaultsPassMidiThrough)
{
  TestProcessor processor("0-2");
  processor.ReceiveMidiMsg(IMidiMsg{0, 0x90, 60, 100});
  WDL_TypedBuf<IMidiMsg> msgs;
  msgs.Resize(2);
  msgs.Get()[0] = IMidiMsg{0, 0x80, 60, 0};
  msgs.Get()[1] = IMidiMsg{1, 0xB0, 1, 64};
  EXPECT_TRUE(processor.EmitMidiMsgs(msgs));
  // The received message is forwarded by the default handler, then the list is emitted one by one
  // in order. Sysex has no override here, so the base class reports it as not sent.
  EXPECT_EQ(processor.mEmitted, (std::vector<int>{0x90, 0x80, 0xB0}));
  EXPECT_FALSE(processor.EmitSysexMsg(IMidiSysex{}));
}

}  // namespace
}  // namespace iplug
