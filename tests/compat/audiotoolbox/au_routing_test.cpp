/*
 * The same tests run twice, once per route, to show that a call arrives at a fake unit unchanged
 * whichever way the unit was registered. The fixture's Open and Close pick the functions that
 * belong to the route, and the tests then use the ordinary AudioUnit calls on the instance. SetUp
 * resets the static state of FakeUnit and opens mUnit; TearDown closes it. A separate test at the
 * end covers searching the registry and needs no instance.
 */
#include <gtest/gtest.h>

#include "FakeUnit.h"

namespace
{

enum class ERoute
{
  kFactory,
  kEntry
};

// Opens a fake unit by one route; closes it at the end.
class AURouting : public ::testing::TestWithParam<ERoute>
{
protected:
  void SetUp() override
  {
    // These are shared by the whole process, and the failed-open test leaves an error status
    // behind, so they are reset before the unit is opened.
    FakeUnit::sClosed = 0;
    FakeUnit::sNextOpenStatus = noErr;
    ASSERT_EQ(Open(mUnit), noErr);
  }
  void TearDown() override { Close(mUnit); }

  OSStatus Open(AudioUnit& unit)
  {
    const AudioComponentDescription description = {kAudioUnitType_MusicDevice, FourCC("Fake"),
                                                   FourCC("Test"), 0, 0};
    if (GetParam() == ERoute::kFactory)
    {
      // Static, since the fixture is set up anew for each test but one registration per process is
      // enough. The instance is made from the returned handle, so no search is involved.
      static AudioComponent component =
          AudioComponentRegister(&description, CFSTR("Test: Fake"), 0x00010000, fake::Factory);
      return AudioComponentInstanceNew(component, &unit);
    }
    ComponentDescription cd = {description.componentType, description.componentSubType,
                               description.componentManufacturer, 0, 0};
    static Component component = RegisterComponent(&cd, fake::Entry, 0, nullptr, nullptr, nullptr);
    return OpenAComponent(component, &unit);
  }
  void Close(AudioUnit unit)
  {
    // TearDown also runs when SetUp could not open the unit.
    if (!unit)
      return;
    if (GetParam() == ERoute::kFactory)
    {
      AudioComponentInstanceDispose(unit);
    }
    else
    {
      CloseComponent(unit);
    }
  }

  AudioUnit mUnit = nullptr;
};

TEST_P(AURouting, CallsReachTheUnitWithTheirArguments)
{
  FakeUnit& unit = fake::UnitBehind(mUnit);
  // The unit was told its own instance while opening, which also confirms that UnitBehind found
  // the right unit.
  EXPECT_EQ(unit.instance, mUnit);

  Float64 rate = 0;
  UInt32 size = sizeof rate;
  EXPECT_EQ(AudioUnitGetProperty(mUnit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 3,
                                 &rate, &size),
            noErr);
  // 44100 + 2 * 10 + 3: the output scope is 2 and the element is 3, so swapped or lost arguments
  // would give another rate.
  EXPECT_EQ(rate, 44123.0);
  EXPECT_EQ(AudioUnitGetProperty(mUnit, kAudioUnitProperty_Latency, 0, 0, &rate, &size),
            kAudioUnitErr_InvalidProperty);

  // -0.375 is exact in binary, so the comparison below can be strict, and a conversion to an
  // integer on the way would lose it.
  EXPECT_EQ(AudioUnitSetParameter(mUnit, 2, kAudioUnitScope_Global, 0, -0.375f, 17), noErr);
  AudioUnitParameterValue value = 0;
  EXPECT_EQ(AudioUnitGetParameter(mUnit, 2, kAudioUnitScope_Global, 0, &value), noErr);
  EXPECT_EQ(value, -0.375f);  // a float argument survives both routes bit for bit

  EXPECT_EQ(MusicDeviceMIDIEvent(mUnit, 0x90, 60, 100, 5), noErr);
  // The refused latency request is listed because the unit records before it checks. The parameter
  // read is absent because reads are not recorded.
  EXPECT_EQ(unit.calls, (std::vector<std::string>{"GetProperty 2", "GetProperty 12",
                                                  "SetParameter 2 at 17", "MIDI 144 60 100 at 5"}));
}

TEST_P(AURouting, UnservedSelectorsAreRefused)
{
  EXPECT_EQ(AudioUnitInitialize(mUnit), badComponentSelector);
  EXPECT_EQ(MusicDeviceSysEx(mUnit, nullptr, 0), badComponentSelector);
  // A missing instance is told apart from an instance that lacks the selector.
  EXPECT_EQ(AudioUnitInitialize(nullptr), badComponentInstance);
  // Only Entry answers the can-do and version selectors; the factory interface has no counterpart
  // in this fake.
  if (GetParam() == ERoute::kEntry)
  {
    EXPECT_EQ(CallComponentCanDo(mUnit, kAudioUnitRenderSelect), 1);
    EXPECT_EQ(CallComponentCanDo(mUnit, kAudioUnitInitializeSelect), 0);
    EXPECT_EQ(CallComponentVersion(mUnit), 0x00010203);
  }
}

TEST_P(AURouting, RenderIsRoutedToAnUpstreamUnit)
{
  AudioUnit upstream = nullptr;
  ASSERT_EQ(Open(upstream), noErr);
  fake::UnitBehind(mUnit).upstream = upstream;

  Float32 left[8] = {}, right[8] = {};
  // AudioBufferList declares a single buffer, so a list of two needs raw storage of computed size.
  // The alignas is needed because a Byte array alone guarantees no alignment.
  alignas(AudioBufferList) Byte storage[AudioBufferListSize(2)];
  auto* list = reinterpret_cast<AudioBufferList*>(storage);
  list->mNumberBuffers = 2;
  list->mBuffers[0] = {1, sizeof left, left};
  list->mBuffers[1] = {1, sizeof right, right};
  AudioTimeStamp time{};
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  EXPECT_EQ(AudioUnitRender(mUnit, &flags, &time, 0, 8, list), noErr);
  // The first unit is asked for bus 0 and passes on bus 1, so each sample is 1 * 1000 + 8. Without
  // the upstream unit it would be 8.
  EXPECT_EQ(left[7], 1008.0f);  // the upstream unit rendered its bus 1
  EXPECT_EQ(right[0], 1008.0f);
  // The fixture closes only mUnit, so the second unit must be closed here. mUnit still points to
  // it and must not render again.
  Close(upstream);
}

TEST_P(AURouting, AFailedOpenIsClosedAndReported)
{
  const int closedBefore = FakeUnit::sClosed;
  FakeUnit::sNextOpenStatus = -1234;
  // Starts as a non-null value, so that the null checked below must have been written by the
  // failing open.
  AudioUnit unit = reinterpret_cast<AudioUnit>(&unit);
  EXPECT_EQ(Open(unit), -1234);
  EXPECT_EQ(unit, nullptr);
  // mUnit is still open at this point, so the one extra close belongs to the unit whose open
  // failed.
  EXPECT_EQ(FakeUnit::sClosed, closedBefore + 1);  // the plug-in could free what it made
}

// GoogleTest builds the test names from these suffixes, which must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothRoutes, AURouting, ::testing::Values(ERoute::kFactory, ERoute::kEntry),
                         [](const auto& info) {
                           return info.param == ERoute::kFactory ? "Factory" : "ComponentManager";
                         });

TEST(AudioComponentRegistry, FindsComponentsByDescriptionWithWildcards)
{
  const AudioComponentDescription synth = {kAudioUnitType_MusicDevice, FourCC("Syn1"),
                                           FourCC("Mkr1"), 0, 0};
  const AudioComponentDescription effect = {kAudioUnitType_Effect, FourCC("Eff1"), FourCC("Mkr1"),
                                            0, 0};
  AudioComponent a = AudioComponentRegister(&synth, CFSTR("Mkr1: Syn1"), 7, fake::Factory);
  AudioComponent b = AudioComponentRegister(&effect, CFSTR("Mkr1: Eff1"), 8, fake::Factory);
  // Zero in a field matches anything, so only the manufacturer counts. No other test here
  // registers under it, which keeps the results independent of test order.
  const AudioComponentDescription anyFromMaker = {0, 0, FourCC("Mkr1"), 0, 0};
  EXPECT_EQ(AudioComponentFindNext(nullptr, &anyFromMaker), a);
  // The search resumes after the component passed in, so handing back each result walks the
  // matches in registration order until null.
  EXPECT_EQ(AudioComponentFindNext(a, &anyFromMaker), b);
  EXPECT_EQ(AudioComponentFindNext(b, &anyFromMaker), nullptr);
  EXPECT_EQ(AudioComponentFindNext(nullptr, &effect), b);
  UInt32 version = 0;
  EXPECT_EQ(AudioComponentGetVersion(b, &version), noErr);
  EXPECT_EQ(version, 8u);
  // Without a factory there is nothing to make instances with, so registration returns null.
  EXPECT_EQ(AudioComponentRegister(&synth, nullptr, 1, nullptr), nullptr);
}

}  // namespace
