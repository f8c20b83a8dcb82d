// The property selectors on a plug-in object made without a host: which IDs, scopes and elements
// are served with which size, writability and status, and which settings reset the audio.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostedUnit.h"
#include "Quillotron.h"
#include "TestEffect.h"

namespace
{
using namespace iplug;

// Gives TestEffect a default constructor, so a test gets a fresh effect with one declaration. Each
// test and each text case makes its own, because several of them rename parameters or change
// settings that would show in the next.
class Effect : public TestEffect
{
public:
  Effect() : TestEffect(InstanceInfo{}) {}
};

// Turns a string the caller owns into a std::string and releases it, so the argument must not be
// used again. Null gives "", which lets an absent name be compared with an empty label. Some
// callers drop the result and use it only to release. The buffer holds 255 bytes and a terminator,
// far more than the names read here.
std::string Take(CFStringRef s)
{
  char text[256] = "";
  if (s)
  {
    CFStringGetCString(s, text, sizeof(text), kCFStringEncodingUTF8);
    CFRelease(s);
  }
  return text;
}

// Walks a table of requests through DoGetPropertyInfo, then follows one property, the tail time,
// from its info through a read to a refused write.
TEST(IPlugAUProperties, InfoAnswersForEachPropertyScopeAndElement)
{
  Effect plug;
  // One request and the full answer expected for it. The size counts for refusals as well:
  // ParameterInfo one past the last parameter is an invalid element but still reports 104 bytes.
  struct Row
  {
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    AudioUnitElement element;
    OSStatus status;
    UInt32 size;
    bool writable;
  };
  const UInt32 params = TestEffect::kNumParams;
  // Success with size 0 differs from a refusal: the parameter list in the input scope exists and
  // is empty, while a property asked for in a scope it does not serve is
  // kAudioUnitErr_InvalidProperty. The global list takes four bytes, one ID, for each parameter.
  const Row rows[] = {
      {kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, noErr, 8, false},
      {kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, noErr, 8, true},
      {kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, noErr, 4 * params, false},
      {kAudioUnitProperty_ParameterList, kAudioUnitScope_Input, 0, noErr, 0, false},
      {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, params - 1, noErr, 104, false},
      {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, params,
       kAudioUnitErr_InvalidElement, 104, false},
      {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidProperty,
       0, false},
      {kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, 14, kAudioUnitErr_InvalidElement, 0,
       false},
      {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, noErr, 40, true},
      {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 1, kAudioUnitErr_InvalidProperty, 0,
       false},
      {kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, noErr, 4, false},
      {kAudioUnitProperty_Latency, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidProperty, 0,
       false},
      {kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, noErr, 8, false},
      {kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, noErr, 4, true},
      {kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, TestEffect::kMode, noErr,
       8, false},
      {kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, TestEffect::kGain,
       kAudioUnitErr_InvalidProperty, 0, false},
      {kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Output, 0,
       kAudioUnitErr_InvalidPropertyValue, 0, false},
      {kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, noErr, 8, false},
      {kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, noErr, 4, true},
      {kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, noErr, 16, true},
      {kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 1,
       kAudioUnitErr_InvalidProperty, 0, false},
      {kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, noErr, 40, true},
      {kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, noErr, 16, true},
      {kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidProperty, 8,
       false},
      {kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty, 0,
       false},  // no editor
      {kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Output, 0, noErr, 8, false},
      {kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Global, 0, noErr, 0, false},
      {kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 0, noErr, 16, false},
      {kAudioUnitProperty_MIDIOutputCallbackInfo, kAudioUnitScope_Global, 0, noErr, 8, false},
      {kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, noErr, 16, true},
      {kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0,
       kAudioUnitErr_InvalidProperty, 0, false},
      {9999, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty, 0, false},
  };
  const CFIndex live = CFCompatLiveObjectCount();
  for (const Row& r : rows)
  {
    // Both outputs start with values that a read-only row does not expect, so a call that returns
    // early without writing them fails the row. 0xDEAD is no row's size.
    UInt32 size = 0xDEAD;
    Boolean writable = true;
    EXPECT_EQ(plug.DoGetPropertyInfo(r.id, r.scope, r.element, &size, &writable), r.status)
        << "property " << r.id << " scope " << r.scope << " element " << r.element;
    EXPECT_EQ(size, r.status == noErr || r.size ? r.size : 0u) << "property " << r.id;
    EXPECT_EQ(writable != 0, r.writable) << "property " << r.id;
  }
  EXPECT_EQ(CFCompatLiveObjectCount(), live);  // asking for sizes makes no objects

  // A tail is reported in seconds; offered as writable it would only be refused.
  plug.mTailSamples = 4800;
  UInt32 size = 0;
  Boolean writable = true;
  // This call fills in the size that the read and the write below pass on, so it has to come
  // before them.
  ASSERT_EQ(plug.DoGetPropertyInfo(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &size,
                                   &writable),
            noErr);
  EXPECT_FALSE(writable);
  Float64 tail = 0;
  ASSERT_EQ(
      plug.DoGetProperty(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &tail, &size),
      noErr);
  // 4800 samples lasting 0.1 s means 48000 samples per second, the rate the effect has before
  // anything sets one.
  EXPECT_DOUBLE_EQ(tail, 0.1);
  EXPECT_EQ(plug.DoSetProperty(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, &tail, size),
            kAudioUnitErr_InvalidProperty);
}

// What a host reads of one property: asked for in the global scope, element 0.
template <class Request>
OSStatus Get(Effect& plug, AudioUnitPropertyID id, Request& request)
{
  // The request goes both ways: the caller fills in an ID, a length or a text, and the answer
  // comes back in the same struct. Its size follows from the type, so a case cannot pass the wrong
  // one.
  UInt32 size = sizeof(request);
  return plug.DoGetProperty(id, kAudioUnitScope_Global, 0, &request, &size);
}

// The names and texts a host reads, one case per property, each on an effect of its own.
struct HostTextCase
{
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* property;
  // A plain function pointer, so the lambdas in the table cannot capture anything. They return
  // void because a failing ASSERT leaves its function with a bare return; that ends the case, as
  // the test does nothing after the call.
  void (*check)(Effect& plug);
};

const HostTextCase kHostTextCases[] = {
    {"ParameterIDName",
     [](Effect& plug)
     {
       // A length of 3 cuts "Cutoff" to "Cut", the full-name constant and a length beyond the end
       // give the whole name, and 0 gives an empty one.
       for (const auto& [length, expected] : std::vector<std::pair<SInt32, std::string>>{
                {3, "Cut"}, {kAudioUnitParameterName_Full, "Cutoff"}, {40, "Cutoff"}, {0, ""}})
       {
         AudioUnitParameterIDName request = {TestEffect::kCutoff, length, nullptr};
         ASSERT_EQ(Get(plug, kAudioUnitProperty_ParameterIDName, request), noErr);
         EXPECT_EQ(Take(request.outName), expected) << length;
       }
       // Cut by characters, not bytes: a short name never ends inside a character.
       ASSERT_TRUE(plug.GetParam(TestEffect::kCurve)
                       ->SetupDouble("Gr\xC3\xB6\xC3\x9F"
                                     "e",
                                     0.5, 0.0, 1.0, 0.01));
       // The name set above is split before its final e because that letter is a hex digit and
       // would be read as part of the \x9F escape.
       AudioUnitParameterIDName shortName = {TestEffect::kCurve, 3, nullptr};
       ASSERT_EQ(Get(plug, kAudioUnitProperty_ParameterIDName, shortName), noErr);
       // These three characters take four bytes, one each for G and r and two for the last. A cut
       // after three bytes would leave half a character.
       EXPECT_EQ(Take(shortName.outName), "Gr\xC3\xB6");
     }},
    {"ParameterInfo",
     [](Effect& plug)
     {
       // The struct is reused for three parameters, and each read overwrites its string pointers.
       // The strings of one answer have to be taken before the next read, or they would leak and
       // upset counts of live objects.
       AudioUnitParameterInfo info;
       UInt32 size = sizeof(info);
       ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                    TestEffect::kMode, &info, &size),
                 noErr);
       // The first group asked about gets ID 1; 0 is left for parameters without a group.
       EXPECT_EQ(info.clumpID, 1u);
       EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Indexed);
       EXPECT_TRUE(info.flags & kAudioUnitParameterFlag_ValuesHaveStrings);
       EXPECT_EQ(Take(info.cfNameString), "Mode");
       ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                    TestEffect::kCurve, &info, &size),
                 noErr);
       EXPECT_EQ(info.unit, kAudioUnitParameterUnit_CustomUnit);
       EXPECT_EQ(Take(info.unitName), "amt");
       // Only the display bits are compared here; ParameterInfoCarriesUnitsCurvesAndFlags checks
       // whole flag words.
       EXPECT_EQ(info.flags & kAudioUnitParameterFlag_DisplayMask,
                 kAudioUnitParameterFlag_DisplayCubeRoot);
       Take(info.cfNameString);
       ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                    TestEffect::kLink, &info, &size),
                 noErr);
       // The top byte of a plain parameter is 0xC8; meta adds 0x20 and not automatable adds 0x01,
       // which makes 0xE9.
       EXPECT_EQ(info.flags & 0xFF000000u, 0xE9000000u);  // meta and not automatable
       Take(info.cfNameString);
     }},
    {"ParameterClumpName",
     [](Effect& plug)
     {
       // Clump IDs follow the order in which groups are first asked for.
       AudioUnitParameterInfo info;
       UInt32 size = sizeof(info);
       // This read is made for its side effect: it gives Mode's group the ID 1 that the next
       // request names. The info itself is not needed, only its name released.
       ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global,
                                    TestEffect::kMode, &info, &size),
                 noErr);
       Take(info.cfNameString);
       AudioUnitParameterNameInfo clump = {1, kAudioUnitParameterName_Full, nullptr};
       ASSERT_EQ(Get(plug, kAudioUnitProperty_ParameterClumpName, clump), noErr);
       EXPECT_EQ(Take(clump.outName), "Tone");
       // ID 0 stands for no group, so there is no name to give. clump.outName still points to the
       // string released above and must not be taken again.
       clump.inID = 0;
       EXPECT_EQ(Get(plug, kAudioUnitProperty_ParameterClumpName, clump),
                 kAudioUnitErr_PropertyNotInUse);
     }},
    {"ParameterStringFromValue",
     [](Effect& plug)
     {
       // The request holds a pointer to the value, so the value needs a variable that outlives the
       // call.
       const AudioUnitParameterValue hot = 2.0f;
       AudioUnitParameterStringFromValue toText = {TestEffect::kMode, &hot, nullptr};
       ASSERT_EQ(Get(plug, kAudioUnitProperty_ParameterStringFromValue, toText), noErr);
       EXPECT_EQ(Take(toText.outString), "Hot");
     }},
    {"ParameterValueFromString",
     [](Effect& plug)
     {
       // The CFSTR texts are constants and are not released; the long text made further down is
       // created and so needs its own release.
       AudioUnitParameterValueFromString fromText = {TestEffect::kMode, CFSTR("Warm"), 0.0f};
       ASSERT_EQ(Get(plug, kAudioUnitProperty_ParameterValueFromString, fromText), noErr);
       EXPECT_EQ(fromText.outValue, 1.0f);
       fromText = {TestEffect::kGain, CFSTR("-100"), 0.0f};
       ASSERT_EQ(Get(plug, kAudioUnitProperty_ParameterValueFromString, fromText), noErr);
       EXPECT_EQ(fromText.outValue, -70.0f);  // clamped
       // A text of 200 digits is refused, not clamped. The 5.0 put in outValue beforehand shows
       // that a refusal leaves the field alone.
       const std::string longText(200, '1');
       fromText = {TestEffect::kGain,
                   CFStringCreateWithCString(nullptr, longText.c_str(), kCFStringEncodingUTF8),
                   5.0f};
       EXPECT_EQ(Get(plug, kAudioUnitProperty_ParameterValueFromString, fromText),
                 kAudioUnitErr_InvalidPropertyValue);
       EXPECT_EQ(fromText.outValue, 5.0f);
       CFRelease(fromText.inString);
     }},
    {"ElementName",
     [](Effect& plug)
     {
       CFStringRef name = nullptr;
       UInt32 size = sizeof(name);
       ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 0, &name,
                                    &size),
                 noErr);
       EXPECT_EQ(Take(name), "Input");
       // The two refusals tell a host what was wrong: the input scope has no element 1, while the
       // global scope has no element names at all.
       EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 1, &name,
                                    &size),
                 kAudioUnitErr_InvalidElement);
       EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Global, 0,
                                    &name, &size),
                 kAudioUnitErr_InvalidScope);
     }},
    {"SupportedChannelLayoutTags",
     [](Effect& plug)
     {
       // There is room for four tags, and the size comes back as the bytes written: 8 for two tags
       // of four bytes.
       UInt32 tags[4] = {};
       UInt32 size = sizeof(tags);
       ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_SupportedChannelLayoutTags,
                                    kAudioUnitScope_Output, 0, tags, &size),
                 noErr);
       ASSERT_EQ(size, 8u);
       // A Core Audio layout tag keeps the layout's number in the upper 16 bits and its channel
       // count in the lower 16: 0x0064 is 100 with 1 channel, 0x0065 is 101 with 2.
       EXPECT_EQ(tags[0], 0x00640001u);  // mono, from "1-1"
       EXPECT_EQ(tags[1], 0x00650002u);  // stereo, from "2-2"
     }},
    {"SupportedNumChannels",
     [](Effect& plug)
     {
       // The records come in the same order as the layout tags, mono before stereo. Each takes
       // four bytes, which gives the 8 in the info table.
       AUChannelInfo channels[2] = {};
       UInt32 size = sizeof(channels);
       ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global,
                                    0, channels, &size),
                 noErr);
       EXPECT_EQ(channels[0].inChannels, 1);
       EXPECT_EQ(channels[1].outChannels, 2);
     }},
};

class HostTexts : public ::testing::TestWithParam<HostTextCase>
{
};

TEST_P(HostTexts, AnswerAsHostsExpect)
{
  // Made anew for each case: one case renames Curve and another relies on Mode's group being the
  // first asked about, so a shared effect would make results depend on order.
  Effect plug;
  GetParam().check(plug);
}

// Names each test after its property, so a failure reads AnswerAsHostsExpect/ParameterClumpName
// instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(IPlugAUProperties, HostTexts, ::testing::ValuesIn(kHostTextCases),
                         [](const ::testing::TestParamInfo<HostTextCase>& info)
                         { return std::string(info.param.property); });

// A shape that only tells hosts which curve it draws.
class DisplayedAs : public IParam::Shape
{
public:
  explicit DisplayedAs(IParam::EDisplayKind kind) : mKind(kind) {}
  // The copy carries mKind, so whoever holds it reports the same curve as the original.
  std::unique_ptr<Shape> Duplicate() const override { return std::make_unique<DisplayedAs>(mKind); }
  IParam::EDisplayKind CurveDisplayKind() const override { return mKind; }
  // Straight line from Min at position 0 to Max at position 1, whatever curve mKind announces. The
  // kind therefore changes the reported flags and not the values.
  double ValueAt(const IParam& p, double position) const override
  {
    return p.Min() + (p.Max() - p.Min()) * position;
  }
  // The inverse of ValueAt. It divides by the range, so Min and Max must differ; the test uses 0
  // to 1.
  double PositionOf(const IParam& p, double value) const override
  {
    return (value - p.Min()) / (p.Max() - p.Min());
  }

private:
  IParam::EDisplayKind mKind;
};

// Reads one parameter's info. The caller owns the name and unit strings in it and must take them.
// The struct starts zeroed, so a failed read yields null strings, which Take accepts. The check is
// an EXPECT because an ASSERT cannot be used in a function that returns a value.
AudioUnitParameterInfo InfoOf(IPlugAU& plug, int paramIdx)
{
  AudioUnitParameterInfo info = {};
  UInt32 size = sizeof(info);
  EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, paramIdx,
                               &info, &size),
            noErr);
  return info;
}

// Sets up the one parameter Curve again for each row and reads its info back, varying first the
// unit, then the display curve, then the option flags.
TEST(IPlugAUProperties, ParameterInfoCarriesUnitsCurvesAndFlags)
{
  Effect plug;
  const int p = TestEffect::kCurve;
  struct UnitRow
  {
    IParam::EUnitCode code;
    const char* label;
    UInt32 unit;
  };
  // The last two rows differ only in the label: a custom unit with one is reported as 26, the
  // custom unit, and without one as 0, the generic unit.
  const UnitRow units[] = {
      {IParam::kUnitPercent, "", 3},
      {IParam::kUnitSeconds, "", 4},
      {IParam::kUnitMilliseconds, "", 24},
      {IParam::kUnitSamples, "", 5},
      {IParam::kUnitDecibels, "", 13},
      {IParam::kUnitLinearGain, "", 14},
      {IParam::kUnitPan, "", 18},
      {IParam::kUnitPhase, "", 6},
      {IParam::kUnitDegrees, "", 15},
      {IParam::kUnitMeters, "", 19},
      {IParam::kUnitRate, "", 7},
      {IParam::kUnitRatio, "", 25},
      {IParam::kUnitFrequency, "", 8},
      {IParam::kUnitOctaves, "", 21},
      {IParam::kUnitCents, "", 9},
      {IParam::kUnitAbsoluteCents, "", 20},
      {IParam::kUnitSemitones, "", 10},
      {IParam::kUnitMidiNote, "", 11},
      {IParam::kUnitMidiController, "", 12},
      {IParam::kUnitBeatsPerMinute, "", 22},
      {IParam::kUnitBeats, "", 23},
      {IParam::kUnitCustom, "amt", 26},
      {IParam::kUnitCustom, "", 0},
  };
  for (const UnitRow& u : units)
  {
    ASSERT_TRUE(plug.GetParam(p)->SetupDouble("Curve", 0.5, 0.0, 1.0, 0.001, u.label, 0, "",
                                              IParam::ShapeLinear(), u.code));
    AudioUnitParameterInfo info = InfoOf(plug, p);
    EXPECT_EQ(info.unit, u.unit) << "unit code " << u.code;
    // A standard unit has an empty label in its row, so this also checks that no unit name comes
    // with it.
    EXPECT_EQ(Take(info.unitName), u.label)
        << "unit code " << u.code;  // only a custom unit is named
    Take(info.cfNameString);
  }

  // Bits each curve adds to the flags of a plain parameter. The logarithmic curve has a bit of its
  // own; the others are small numbers in the field that starts at bit 16, so the exponential curve
  // gives 0xC8800010 | 0x00050000 = 0xC8850010.
  const std::pair<IParam::EDisplayKind, UInt32> curves[] = {
      {IParam::kDisplayLinear, 0},
      {IParam::kDisplayLog, 0x00400000u},
      {IParam::kDisplayExp, 0x00050000u},
      {IParam::kDisplaySquared, 0x00020000u},
      {IParam::kDisplaySquareRoot, 0x00010000u},
      {IParam::kDisplayCubed, 0x00030000u},
      {IParam::kDisplayCubeRoot, 0x00040000u},
  };
  for (const auto& [kind, display] : curves)
  {
    ASSERT_TRUE(
        plug.GetParam(p)->SetupDouble("Curve", 0.5, 0.0, 1.0, 0.001, "", 0, "", DisplayedAs(kind)));
    AudioUnitParameterInfo info = InfoOf(plug, p);
    // The whole word is compared, so a stray bit fails as well as a missing one.
    EXPECT_EQ(info.flags, 0xC8800010u | display) << "display kind " << kind;
    Take(info.cfNameString);
  }

  // The base is 0xC8800010; not automatable adds 0x01000000, meta adds 0x20000000, and the last
  // row shows that they combine.
  const std::pair<int, UInt32> options[] = {
      {0, 0xC8800010u},
      {IParam::kFlagNotAutomatable, 0xC9800010u},
      {IParam::kFlagMeta, 0xE8800010u},
      {IParam::kFlagMeta | IParam::kFlagNotAutomatable, 0xE9800010u},
  };
  for (const auto& [bits, flags] : options)
  {
    // Minimum, default and maximum are all exact in binary, so they pass from double to float
    // unchanged and can be compared with ==.
    ASSERT_TRUE(plug.GetParam(p)->SetupDouble("Curve", -0.25, -1.0, 2.5, 0.001, "", bits));
    AudioUnitParameterInfo info = InfoOf(plug, p);
    EXPECT_EQ(info.flags, flags) << "option bits " << bits;
    EXPECT_EQ(info.clumpID, 0u);  // no group, no clump
    EXPECT_EQ(std::vector<float>({info.minValue, info.maxValue, info.defaultValue}),
              std::vector<float>({-1.0f, 2.5f, -0.25f}));
    Take(info.cfNameString);
  }
}

// The instrument: no inputs, one stereo output, an editor.
TEST(IPlugAUProperties, TheInstrumentAnswersForItsOwnShape)
{
  Quillotron plug{InstanceInfo{}};
  UInt32 tags[4] = {};
  UInt32 size = sizeof(tags);
  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_SupportedChannelLayoutTags,
                               kAudioUnitScope_Output, 0, tags, &size),
            noErr);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(tags[0], 0x00650002u);
  // The call before left 4 here; the size goes in as the room available, so it is set again before
  // each read.
  size = sizeof(tags);
  EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Input,
                               0, tags, &size),
            kAudioUnitErr_InvalidProperty);

  AUChannelInfo channels = {};
  size = sizeof(channels);
  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                               &channels, &size),
            noErr);
  EXPECT_EQ(channels.inChannels, 0);
  EXPECT_EQ(channels.outChannels, 2);

  // The info table shows an effect refusing this property. The instrument answers it, and only in
  // the global scope is it expected to.
  UInt32 count = 0;
  size = sizeof(count);
  ASSERT_EQ(plug.DoGetProperty(kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0,
                               &count, &size),
            noErr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(plug.DoGetProperty(kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Output, 0,
                               &count, &size),
            kAudioUnitErr_InvalidProperty);

  // Asking for the size of anything, in any scope and element, makes no object.
  const CFIndex live = CFCompatLiveObjectCount();
  // Two IDs outside the run from 0 to 60 added below. IDs are unsigned, so -101 becomes
  // 4294967195.
  std::vector<AudioUnitPropertyID> ids = {kMusicDeviceProperty_InstrumentCount,
                                          static_cast<AudioUnitPropertyID>(-101)};
  for (AudioUnitPropertyID id = 0; id <= 60; id++)
    ids.push_back(id);
  // 63 IDs in 5 scopes and 4 elements make 1260 combinations. The statuses are ignored, as only
  // the object count matters here.
  for (AudioUnitPropertyID id : ids)
    for (AudioUnitScope scope : {0u, 1u, 2u, 3u, 99u})
      for (AudioUnitElement element : {0u, 1u, 88u, 999u})
      {
        Boolean writable = false;
        plug.DoGetPropertyInfo(id, scope, element, &size, &writable);
        // Null for both outputs has to be accepted too, as a host may want only the status.
        plug.DoGetPropertyInfo(id, scope, element, nullptr, nullptr);
      }
  EXPECT_EQ(CFCompatLiveObjectCount(), live);
}

// An editor whose bundle cannot be found has no view to offer.
TEST(IPlugAUProperties, CocoaUIWithoutItsBundleIsRefused)
{
  Effect plug;
  // With an editor the property is offered, unlike in the info table, where the effect has none.
  // The info succeeds even though the bundle is nowhere; the read is what fails.
  plug.mHasEditor = true;
  plug.mBundleIdent.Set("com.fernwicket.audiounit.Nowhere");
  const CFIndex live = CFCompatLiveObjectCount();
  UInt32 size = 0;
  Boolean writable = true;
  ASSERT_EQ(plug.DoGetPropertyInfo(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size,
                                   &writable),
            noErr);
  EXPECT_EQ(size, sizeof(AudioUnitCocoaViewInfo));
  EXPECT_FALSE(writable);
  AudioUnitCocoaViewInfo info = {};
  size = sizeof(info);
  EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size),
            kAudioUnitErr_InvalidProperty);
  // The refused read leaves no bundle location or class name behind, and the object count below
  // shows that none was made and lost.
  EXPECT_EQ(info.mCocoaAUViewBundleLocation, nullptr);
  EXPECT_EQ(info.mCocoaAUViewClass[0], nullptr);
  EXPECT_EQ(CFCompatLiveObjectCount(), live);
}

TEST(IPlugAUProperties, TheHostIsIdentifiedOnceAndNamesItsContext)
{
  Effect plug;
  // The version's third byte packs the minor number and the bug fix as two hex digits, so 0x73 is
  // 7 and 3; the major number is the last byte.
  AUHostIdentifier host = {CFSTR("Some Host"), {0, 0, 0x73, 12}};  // version 12.7.3
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0,
                               &host, sizeof(host)),
            noErr);
  // One byte each for minor and fix below the major number: 12.7.3 becomes 0x000C0703, so releases
  // compare in order as plain integers.
  EXPECT_EQ(plug.mHostRelease, (12 << 16) | (7 << 8) | 3);
  EXPECT_EQ(plug.mHostKind, 0);  // not one the table knows
  host.hostVersion.majorRev = 13;
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0,
                               &host, sizeof(host)),
            noErr);
  EXPECT_EQ(plug.mHostRelease, (12 << 16) | (7 << 8) | 3);  // accepted and ignored

  // The property's value is the string reference itself, so the call passes the address of this
  // variable and the size of a pointer.
  const CFStringRef name = CFSTR("Track 3");
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, &name,
                               sizeof(name)),
            noErr);
  WDL_StringBuf context;
  plug.GetHostContextName(context);
  EXPECT_STREQ(context.Get(), "Track 3");
  const CFStringRef none = nullptr;
  EXPECT_EQ(plug.DoSetProperty(kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, &none,
                               sizeof(none)),
            kAudioUnitErr_InvalidPropertyValue);
  // Read again because context still holds the text of the first read; only a new read shows that
  // the refused null left the name in place.
  plug.GetHostContextName(context);
  EXPECT_STREQ(context.Get(), "Track 3");
}

// The settings that restart the audio reset it once each; a format without a new rate does not.
TEST(IPlugAUProperties, SettingsThatRestartTheAudioResetIt)
{
  Effect plug;
  const Float64 rate = 96000.0;
  const UInt32 frames = 1024, on = 1;
  AudioStreamBasicDescription format =
      host::FloatStreamFormat(rate, 2);  // the current format at the new rate
  struct Case
  {
    const char* what;
    AudioUnitPropertyID id;
    const void* data;
    UInt32 size;
    int resets;
  };
  // The order matters: the first case makes 96000 the current rate, so the format in the second
  // brings nothing new and must not reset. Run first, the format would change the rate itself.
  const Case cases[] = {
      {"sample rate", kAudioUnitProperty_SampleRate, &rate, 8, 1},
      {"the same format", kAudioUnitProperty_StreamFormat, &format, 40, 0},
      {"maximum frames", kAudioUnitProperty_MaximumFramesPerSlice, &frames, 4, 1},
      {"bypass", kAudioUnitProperty_BypassEffect, &on, 4, 1},
  };
  for (const Case& c : cases)
  {
    // Resets are counted as a difference, since making the effect and the earlier cases may
    // already have added some.
    const int before = plug.ResetCount();
    // Every case is sent in the output scope, where the rate and the format belong; the expected
    // noErr shows that maximum frames and bypass are accepted there too.
    ASSERT_EQ(plug.DoSetProperty(c.id, kAudioUnitScope_Output, 0, c.data, c.size), noErr) << c.what;
    EXPECT_EQ(plug.ResetCount() - before, c.resets) << c.what;
  }
  // Differs from the 96000 now in force, and must cause exactly one reset although rate and format
  // arrive together.
  format.mSampleRate = 44100.0;
  const int before = plug.ResetCount();
  ASSERT_EQ(
      plug.DoSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, 40),
      noErr);
  EXPECT_EQ(plug.ResetCount() - before, 1);  // a new rate in the format is a new rate
}

}  // namespace
