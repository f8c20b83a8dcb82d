// The binding with audio inputs, through the test effect's module: render callbacks, connections
// between units, buffer lists of every shape, refused settings, and a unit without MIDI.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "HostBuffers.h"
#include "HostedUnit.h"
#include "IPlugAU.h"

namespace
{
using host::EntryRoute;
using host::HostedUnit;

// kBlock serves both as the maximum the unit is configured for and as the size of a normal render,
// so kBlock + 1 is the smallest request over the limit.
constexpr double kRate = 48000.0;
constexpr UInt32 kBlock = 256;
// In frames, whereas the latency property is in seconds: 32 / 48000 is about 0.00067. The expected
// samples below are shifted by this count, so it has to match the effect exactly.
constexpr int kLatency = 32;  // the test effect's

std::string EffectPath()
{
  return std::string(QUILLOTRON_BUILD_DIR) + "/TestEffect.component/Contents/MacOS/TestEffect";
}

// A failed open is recorded as a non-fatal failure and null is returned, so callers must assert on
// the result before using it.
std::unique_ptr<HostedUnit> OpenEffect(EntryRoute route = EntryRoute::kFactory)
{
  std::string error;
  auto unit = HostedUnit::Open(EffectPath(), route, error);
  EXPECT_TRUE(unit) << error;
  return unit;
}

AudioStreamBasicDescription FloatFormat(UInt32 channels, double rate = kRate)
{
  return host::FloatStreamFormat(rate, channels);
}

// A source that writes a ramp (left) and its negative (right), counting its calls.
struct RampSource
{
  // Shows whether a repeated render pulled the input again.
  int calls = 0;
  // Samples depend on the timestamp rather than on a running counter, so a value tells which
  // moment it was asked for: frame 10 of the block at 256 is 266 * 1e-4 = 0.0266 on the left.
  static OSStatus Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* ts,
                         UInt32, UInt32 frames, AudioBufferList* list)
  {
    auto* self = static_cast<RampSource*>(refCon);
    self->calls++;
    for (UInt32 c = 0; c < list->mNumberBuffers; c++)
    {
      auto* data = static_cast<float*>(list->mBuffers[c].mData);
      for (UInt32 i = 0; i < frames; i++)
        data[i] = static_cast<float>((ts->mSampleTime + i) * (c == 0 ? 1e-4 : -1e-4));
    }
    return noErr;
  }
};

// Host buffers whose samples start at 7, a value the effect never writes.
struct Buffers : HostBuffers
{
  explicit Buffers(UInt32 count, UInt32 frames = kBlock) : HostBuffers(count, frames, 7.0f) {}
};

// Starts from cleared flags and a timestamp holding just the sample time. The status is returned
// unchecked, because some callers expect a refusal.
OSStatus RenderAt(HostedUnit& unit, double sampleTime, AudioBufferList* list,
                  UInt32 frames = kBlock, UInt32 bus = 0)
{
  const AudioTimeStamp ts = SampleTimeStamp(sampleTime);
  AudioUnitRenderActionFlags flags = 0;
  return unit.Render(&flags, &ts, bus, frames, list);
}

// An effect fed by a ramp through its render callback, stereo in and out, initialised.
std::unique_ptr<HostedUnit> FedEffect(RampSource& source, EntryRoute route = EntryRoute::kFactory)
{
  auto unit = OpenEffect(route);
  if (!unit)
    return nullptr;
  EXPECT_EQ(unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, FloatFormat(2)),
            noErr);
  EXPECT_EQ(unit->Configure(kRate, kBlock, 2), noErr);
  // The unit is given the address of source, so source must outlive it. The tests declare the
  // source before the unit, which destroys the two in the right order.
  const AURenderCallbackStruct callback = {&RampSource::Render, &source};
  EXPECT_EQ(unit->Set(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback),
            noErr);
  EXPECT_EQ(unit->Initialize(), noErr);
  return unit;
}

// The parameter is the entry route, so each TEST_P below runs once through the factory and once
// through the component entry.
class EffectModule : public ::testing::TestWithParam<EntryRoute>
{
};

TEST_P(EffectModule, InputFromTheRenderCallbackComesOutAfterTheLatency)
{
  RampSource source;
  auto unit = FedEffect(source, GetParam());
  ASSERT_TRUE(unit);
  Float64 latency = 0;
  ASSERT_EQ(unit->Get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, latency), noErr);
  EXPECT_DOUBLE_EQ(latency, kLatency / kRate);

  Buffers out(2);
  ASSERT_EQ(RenderAt(*unit, 0, out.list()), noErr);
  for (UInt32 i = 0; i < kBlock; i++)
  {
    // The ramp starts at time 0, delayed by 32 frames: frames 0 to 31 are silence, frame 32 is the
    // ramp's own zero and frame 33 is 0.0001.
    const float expected = i < kLatency ? 0.0f : static_cast<float>((i - kLatency) * 1e-4);
    ASSERT_FLOAT_EQ(out.data[0][i], expected) << i;
    ASSERT_FLOAT_EQ(out.data[1][i], -expected) << i;
  }
  // A second render of the same time (another output bus, or a repeat) pulls the input once.
  ASSERT_EQ(RenderAt(*unit, 0, out.list()), noErr);
  // Two renders at sample time 0 have succeeded by now, yet the source was asked once.
  EXPECT_EQ(source.calls, 1);
}

TEST_P(EffectModule, AConnectedUnitIsPulledForItsOutput)
{
  RampSource source;
  // The upstream unit uses the default factory route whatever the parameter is, so the component
  // run also covers a connection between units opened by different routes.
  auto upstream = FedEffect(source);
  ASSERT_TRUE(upstream);
  auto unit = OpenEffect(GetParam());
  ASSERT_TRUE(unit);
  ASSERT_EQ(unit->Configure(kRate, kBlock, 2), noErr);
  // The fields are the source unit, its output bus and the input bus of the unit receiving the
  // property.
  const AudioUnitConnection connection = {upstream->Unit(), 0, 0};
  ASSERT_EQ(unit->Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, connection),
            noErr);
  ASSERT_EQ(unit->Initialize(), noErr);

  Buffers out(2);
  ASSERT_EQ(RenderAt(*unit, 0, out.list()), noErr);
  for (UInt32 i = 0; i < kBlock; i++)
  {
    // Both units delay the signal, so the latencies add up: frames 0 to 63 are silent and frame 65
    // carries 0.0001.
    const float expected = i < 2 * kLatency ? 0.0f : static_cast<float>((i - 2 * kLatency) * 1e-4);
    ASSERT_FLOAT_EQ(out.data[0][i], expected) << i;
  }

  // A connection with a null source unit breaks the existing one, and this must succeed.
  const AudioUnitConnection none = {nullptr, 0, 0};
  ASSERT_EQ(unit->Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, none), noErr);
  // The input named inside the structure, 5, does not exist, although the element the property is
  // set on, 0, does. Both have to be checked.
  const AudioUnitConnection badInput = {upstream->Unit(), 0, 5};
  EXPECT_EQ(unit->Set(kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, badInput),
            kAudioUnitErr_InvalidProperty);
}

TEST_P(EffectModule, AUnitWithoutMidiRefusesMidi)
{
  auto unit = OpenEffect(GetParam());
  ASSERT_TRUE(unit);
  // A complete message, from the 0xF0 start byte to the 0xF7 end byte, so it is not refused for
  // being malformed.
  const UInt8 sysex[] = {0xF0, 0x7D, 0x01, 0xF7};
  EXPECT_EQ(unit->MIDIEvent(0x90, 60, 100, 0), static_cast<OSStatus>(badComponentSelector));
  EXPECT_EQ(unit->SysEx(sysex, sizeof(sysex)), static_cast<OSStatus>(badComponentSelector));
  UInt32 count = 0;
  EXPECT_EQ(unit->Get(kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0, count),
            kAudioUnitErr_InvalidProperty);
  // Asking which selectors are supported is a Component Manager call, so it is made only for the
  // component route.
  if (GetParam() == EntryRoute::kComponent)
  {
    EXPECT_EQ(CallComponentCanDo(unit->Unit(), kMusicDeviceMIDIEventSelect), 0);
    EXPECT_EQ(CallComponentCanDo(unit->Unit(), kAudioUnitRemovePropertyListenerWithUserDataSelect),
              1);
    EXPECT_EQ(CallComponentCanDo(unit->Unit(), 8), 0);
  }
}

// Whatever shape of buffer list the host hands over, nothing is touched outside it: what fits the
// bus is connected, what cannot be served is refused.
TEST_P(EffectModule, BufferListsOfEveryShapeAreServedOrRefused)
{
  RampSource source;
  auto unit = FedEffect(source, GetParam());
  ASSERT_TRUE(unit);
  // Every successful render below gets a new time, so none counts as a repeat of the last. The
  // increment happens inside the call, so the first block starts at 256 and afterwards t is the
  // start of the block just rendered.
  double t = 0;

  Buffers mono(1);
  ASSERT_EQ(RenderAt(*unit, t += kBlock, mono.list()), noErr);
  // Output frame 32 holds the input from the start of this block, at time 256: 256 * 1e-4 =
  // 0.0256.
  EXPECT_FLOAT_EQ(mono.data[0][kLatency], static_cast<float>(kBlock * 1e-4));

  Buffers three(3);
  ASSERT_EQ(RenderAt(*unit, t += kBlock, three.list()), noErr);
  EXPECT_EQ(three.data[2], std::vector<float>(kBlock, 0.0f));  // beyond the bus: silence

  Buffers null(2);
  // Null data pointers ask the unit to supply the memory itself.
  null.list()->mBuffers[0].mData = nullptr;
  null.list()->mBuffers[1].mData = nullptr;
  ASSERT_EQ(RenderAt(*unit, t += kBlock, null.list()), noErr);
  ASSERT_NE(null.list()->mBuffers[0].mData, nullptr);  // pointed at the unit's own memory
  // This is the third block, so t is 768. The last right sample is -(768 + 255 - 32) * 1e-4 =
  // -0.0991.
  EXPECT_FLOAT_EQ(static_cast<float*>(null.list()->mBuffers[1].mData)[kBlock - 1],
                  static_cast<float>(-(t + kBlock - 1 - kLatency) * 1e-4));

  // Each shape function receives a request that would be served and spoils one thing in it, so the
  // status can be traced to that one change.
  struct Refused
  {
    const char* what;
    std::function<void(Buffers&, UInt32& frames, UInt32& bus)> shape;
    OSStatus status;
  };
  // The short buffer claims 16 bytes, room for 4 floats, where a block of 256 needs 1024.
  const std::vector<Refused> refused = {
      {"interleaved buffer",
       [](Buffers& b, UInt32&, UInt32&) { b.list()->mBuffers[0].mNumberChannels = 2; },
       kAudioUnitErr_InvalidPropertyValue},
      {"buffer shorter than the block",
       [](Buffers& b, UInt32&, UInt32&) { b.list()->mBuffers[1].mDataByteSize = 16; },
       kAudioUnitErr_InvalidPropertyValue},
      {"more frames than the maximum",
       [](Buffers&, UInt32& frames, UInt32&) { frames = kBlock + 1; },
       kAudioUnitErr_InvalidPropertyValue},
      {"an output bus that does not exist", [](Buffers&, UInt32&, UInt32& bus) { bus = 1; },
       kAudioUnitErr_InvalidElement},
  };
  for (const Refused& r : refused)
  {
    // One frame more than a block, so the request for kBlock + 1 frames has enough memory and can
    // be refused only for exceeding the maximum.
    Buffers b(2, kBlock + 1);
    UInt32 frames = kBlock, bus = 0;
    r.shape(b, frames, bus);
    EXPECT_EQ(RenderAt(*unit, t += kBlock, b.list(), frames, bus), r.status) << r.what;
    // In the short-buffer case the first buffer is valid and the second is not. An untouched first
    // buffer shows that the whole list is checked before any output is written.
    EXPECT_EQ(b.data[0], std::vector<float>(kBlock + 1, 7.0f)) << r.what << ": nothing written";
  }
  // With its flags at zero the timestamp does not mark its sample time as valid, so there is no
  // time to render at.
  AudioTimeStamp noTime = {};
  AudioUnitRenderActionFlags flags = 0;
  Buffers b(2);
  EXPECT_EQ(unit->Render(&flags, &noTime, 0, kBlock, b.list()), kAudioUnitErr_InvalidPropertyValue);
}

TEST_P(EffectModule, UnusableSettingsAreRefusedAndChangeNothing)
{
  auto unit = OpenEffect(GetParam());
  ASSERT_TRUE(unit);
  ASSERT_EQ(unit->Configure(kRate, kBlock, 2), noErr);
  for (Float64 rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
  {
    EXPECT_EQ(unit->Set(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate),
              kAudioUnitErr_InvalidPropertyValue)
        << rate;
    // The same bad rate gets a different status here than through the rate property, and zero is
    // accepted because it leaves the rate unspecified.
    EXPECT_EQ(
        unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, FloatFormat(2, rate)),
        rate == 0.0 ? OSStatus{noErr} : OSStatus{kAudioUnitErr_InvalidProperty})
        << rate;  // a format without a rate keeps the rate
  }
  Float64 rate = 0;
  ASSERT_EQ(unit->Get(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, rate), noErr);
  // Reading the rate back shows that neither the refused values nor the accepted format with rate
  // 0 replaced it.
  EXPECT_EQ(rate, kRate);

  for (UInt32 frames : {0u, 1u << 24})
    EXPECT_EQ(
        unit->Set(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
        kAudioUnitErr_InvalidPropertyValue)
        << frames;
  UInt32 frames = 0;
  ASSERT_EQ(unit->Get(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
            noErr);
  EXPECT_EQ(frames, kBlock);

  // Formats the unit cannot produce.
  auto integer = FloatFormat(2);
  // Without the float flag these are integer samples.
  integer.mFormatFlags =
      kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  auto interleaved = FloatFormat(2);
  // Leaving out the non-interleaved flag puts both channels in one buffer.
  interleaved.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
  auto wide = FloatFormat(2);
  wide.mBitsPerChannel = 64;
  // Zero and three channels are the counts on either side of what this bus can take.
  for (const auto& format : {integer, interleaved, wide, FloatFormat(0), FloatFormat(3)})
    EXPECT_EQ(unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format),
              kAudioUnitErr_InvalidProperty);
  AudioStreamBasicDescription format = {};
  ASSERT_EQ(unit->Get(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format), noErr);
  EXPECT_EQ(format.mChannelsPerFrame, 2u);

  // IDs, scopes and elements from the host are checked before use.
  AudioUnitParameterValue value = 0;
  EXPECT_EQ(unit->GetParameter(8, &value), kAudioUnitErr_InvalidParameter);
  EXPECT_EQ(unit->SetParameter(1000, 1.0f), kAudioUnitErr_InvalidParameter);
  // NaN compares false with everything, so a plain range comparison can let it through. It needs
  // its own check.
  EXPECT_EQ(unit->SetParameter(0, std::numeric_limits<float>::quiet_NaN()),
            iplug::kAUInvalidParameterValue);
  // Called directly because the wrapper's GetParameter takes no scope.
  EXPECT_EQ(AudioUnitGetParameter(unit->Unit(), 0, kAudioUnitScope_Output, 0, &value),
            kAudioUnitErr_InvalidProperty);
  EXPECT_EQ(unit->Set(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 3, FloatFormat(2)),
            kAudioUnitErr_InvalidProperty);
  // The rate is a Float64 of 8 bytes. Reading into 2 bytes and writing from 4 must both be
  // refused, and a correct size with null data gives paramErr instead.
  UInt32 shortSize = 2;
  EXPECT_EQ(unit->GetProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, &rate,
                              &shortSize),
            kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(unit->SetProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, &rate, 4),
            kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(unit->SetProperty(kAudioUnitProperty_SampleRate, kAudioUnitScope_Global, 0, nullptr, 8),
            paramErr);
}

// A plug-in whose construction throws: the host gets an error, nothing leaks, nothing crashes.
TEST_P(EffectModule, AFailedOpenIsAnErrorForTheHost)
{
  // Taken before the open, so anything left behind by the half-built unit shows up as a
  // difference.
  const CFIndex baseline = CFCompatLiveObjectCount();
  setenv("QUILLOTRON_TEST_EFFECT_FAIL_OPEN", "1", 1);
  std::string error;
  auto unit = HostedUnit::Open(EffectPath(), GetParam(), error);
  // Cleared right after the attempt, before any expectation, since the variable belongs to the
  // whole process and would make the last open here, and later tests, fail too.
  unsetenv("QUILLOTRON_TEST_EFFECT_FAIL_OPEN");
  EXPECT_FALSE(unit);
  EXPECT_NE(error.find("refused to open"), std::string::npos) << error;
  EXPECT_EQ(CFCompatLiveObjectCount(), baseline);
  EXPECT_TRUE(OpenEffect(GetParam()));  // and the module still works
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, EffectModule,
                         ::testing::Values(EntryRoute::kFactory, EntryRoute::kComponent),
                         [](const auto& info)
                         { return info.param == EntryRoute::kFactory ? "Factory" : "Component"; });

}  // namespace
