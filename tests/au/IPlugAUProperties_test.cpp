// The property selectors on a plug-in object made without a host: which IDs, scopes and elements
// are served with which size, writability and status, and which settings reset the audio.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quillotron.h"
#include "TestEffect.h"

namespace
{
using namespace iplug;

class Effect : public TestEffect
{
public:
  Effect()
    : TestEffect(InstanceInfo{})
  {
  }
};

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

TEST(IPlugAUProperties, InfoAnswersForEachPropertyScopeAndElement)
{
  Effect plug;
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
  const Row rows[] = {
    {kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, noErr, 8, false},
    {kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, noErr, 8, true},
    {kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, noErr, 4 * params, false},
    {kAudioUnitProperty_ParameterList, kAudioUnitScope_Input, 0, noErr, 0, false},
    {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, params - 1, noErr, 104, false},
    {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, params, kAudioUnitErr_InvalidElement, 104, false},
    {kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidProperty, 0, false},
    {kAudioUnitProperty_FastDispatch, kAudioUnitScope_Global, 14, kAudioUnitErr_InvalidElement, 0, false},
    {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, noErr, 40, true},
    {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 1, kAudioUnitErr_InvalidProperty, 0, false},
    {kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, noErr, 4, false},
    {kAudioUnitProperty_Latency, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidProperty, 0, false},
    {kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, noErr, 8, false},
    {kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, noErr, 4, true},
    {kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, TestEffect::kMode, noErr, 8, false},
    {kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, TestEffect::kGain, kAudioUnitErr_InvalidProperty,
     0, false},
    {kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidPropertyValue, 0, false},
    {kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, noErr, 8, false},
    {kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, noErr, 4, true},
    {kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, noErr, 16, true},
    {kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 1, kAudioUnitErr_InvalidProperty, 0, false},
    {kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, noErr, 40, true},
    {kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, noErr, 16, true},
    {kAudioUnitProperty_ElementName, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidProperty, 8, false},
    {kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty, 0, false}, // no editor
    {kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Output, 0, noErr, 8, false},
    {kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Global, 0, noErr, 0, false},
    {kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 0, noErr, 16, false},
    {kAudioUnitProperty_MIDIOutputCallbackInfo, kAudioUnitScope_Global, 0, noErr, 8, false},
    {kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, noErr, 16, true},
    {kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty, 0, false},
    {9999, kAudioUnitScope_Global, 0, kAudioUnitErr_InvalidProperty, 0, false},
  };
  const CFIndex live = CFCompatLiveObjectCount();
  for (const Row& r : rows)
  {
    UInt32 size = 0xDEAD;
    Boolean writable = true;
    EXPECT_EQ(plug.DoGetPropertyInfo(r.id, r.scope, r.element, &size, &writable), r.status)
      << "property " << r.id << " scope " << r.scope << " element " << r.element;
    EXPECT_EQ(size, r.status == noErr || r.size ? r.size : 0u) << "property " << r.id;
    EXPECT_EQ(writable != 0, r.writable) << "property " << r.id;
  }
  EXPECT_EQ(CFCompatLiveObjectCount(), live); // asking for sizes makes no objects
}

TEST(IPlugAUProperties, NamesAndTextsForHosts)
{
  Effect plug;
  auto get = [&](AudioUnitPropertyID id, auto& request) {
    UInt32 size = sizeof(request);
    return plug.DoGetProperty(id, kAudioUnitScope_Global, 0, &request, &size);
  };
  for (const auto& [length, expected] : std::vector<std::pair<SInt32, std::string>>{
         {3, "Cut"}, {kAudioUnitParameterName_Full, "Cutoff"}, {40, "Cutoff"}, {0, ""}})
  {
    AudioUnitParameterIDName request = {TestEffect::kCutoff, length, nullptr};
    ASSERT_EQ(get(kAudioUnitProperty_ParameterIDName, request), noErr);
    EXPECT_EQ(Take(request.outName), expected) << length;
  }

  // Clump IDs follow the order in which groups are first asked for.
  AudioUnitParameterInfo info;
  UInt32 size = sizeof(info);
  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, TestEffect::kMode, &info, &size),
            noErr);
  EXPECT_EQ(info.clumpID, 1u);
  EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Indexed);
  EXPECT_TRUE(info.flags & kAudioUnitParameterFlag_ValuesHaveStrings);
  EXPECT_EQ(Take(info.cfNameString), "Mode");
  AudioUnitParameterNameInfo clump = {1, kAudioUnitParameterName_Full, nullptr};
  ASSERT_EQ(get(kAudioUnitProperty_ParameterClumpName, clump), noErr);
  EXPECT_EQ(Take(clump.outName), "Tone");
  clump.inID = 0;
  EXPECT_EQ(get(kAudioUnitProperty_ParameterClumpName, clump), kAudioUnitErr_PropertyNotInUse);

  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, TestEffect::kCurve, &info, &size),
            noErr);
  EXPECT_EQ(info.unit, kAudioUnitParameterUnit_CustomUnit);
  EXPECT_EQ(Take(info.unitName), "amt");
  EXPECT_EQ(info.flags & kAudioUnitParameterFlag_DisplayMask, kAudioUnitParameterFlag_DisplayCubeRoot);
  Take(info.cfNameString);
  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, TestEffect::kLink, &info, &size),
            noErr);
  EXPECT_EQ(info.flags & 0xFF000000u, 0xE9000000u); // meta and not automatable
  Take(info.cfNameString);

  const AudioUnitParameterValue hot = 2.0f;
  AudioUnitParameterStringFromValue toText = {TestEffect::kMode, &hot, nullptr};
  ASSERT_EQ(get(kAudioUnitProperty_ParameterStringFromValue, toText), noErr);
  EXPECT_EQ(Take(toText.outString), "Hot");
  AudioUnitParameterValueFromString fromText = {TestEffect::kMode, CFSTR("Warm"), 0.0f};
  ASSERT_EQ(get(kAudioUnitProperty_ParameterValueFromString, fromText), noErr);
  EXPECT_EQ(fromText.outValue, 1.0f);
  fromText = {TestEffect::kGain, CFSTR("-100"), 0.0f};
  ASSERT_EQ(get(kAudioUnitProperty_ParameterValueFromString, fromText), noErr);
  EXPECT_EQ(fromText.outValue, -70.0f); // clamped

  CFStringRef name = nullptr;
  size = sizeof(name);
  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 0, &name, &size), noErr);
  EXPECT_EQ(Take(name), "Input");
  EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 1, &name, &size),
            kAudioUnitErr_InvalidElement);
  EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Global, 0, &name, &size),
            kAudioUnitErr_InvalidScope);

  UInt32 tags[4] = {};
  size = sizeof(tags);
  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_SupportedChannelLayoutTags, kAudioUnitScope_Output, 0, tags, &size),
            noErr);
  ASSERT_EQ(size, 8u);
  EXPECT_EQ(tags[0], 0x00640001u); // mono, from "1-1"
  EXPECT_EQ(tags[1], 0x00650002u); // stereo, from "2-2"

  AUChannelInfo channels[2] = {};
  size = sizeof(channels);
  ASSERT_EQ(plug.DoGetProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, channels, &size),
            noErr);
  EXPECT_EQ(channels[0].inChannels, 1);
  EXPECT_EQ(channels[1].outChannels, 2);
}

// The settings that restart the audio reset it once each; a format without a new rate does not.
TEST(IPlugAUProperties, SettingsThatRestartTheAudioResetIt)
{
  Effect plug;
  const Float64 rate = 96000.0;
  const UInt32 frames = 1024, on = 1;
  AudioStreamBasicDescription format = {}; // the current format at the new rate
  format.mSampleRate = rate;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  format.mBytesPerPacket = format.mBytesPerFrame = 4;
  format.mFramesPerPacket = 1;
  format.mChannelsPerFrame = 2;
  format.mBitsPerChannel = 32;
  struct Case
  {
    const char* what;
    AudioUnitPropertyID id;
    const void* data;
    UInt32 size;
    int resets;
  };
  const Case cases[] = {
    {"sample rate", kAudioUnitProperty_SampleRate, &rate, 8, 1},
    {"the same format", kAudioUnitProperty_StreamFormat, &format, 40, 0},
    {"maximum frames", kAudioUnitProperty_MaximumFramesPerSlice, &frames, 4, 1},
    {"bypass", kAudioUnitProperty_BypassEffect, &on, 4, 1},
  };
  for (const Case& c : cases)
  {
    const int before = plug.ResetCount();
    ASSERT_EQ(plug.DoSetProperty(c.id, kAudioUnitScope_Output, 0, c.data, c.size), noErr) << c.what;
    EXPECT_EQ(plug.ResetCount() - before, c.resets) << c.what;
  }
  format.mSampleRate = 44100.0;
  const int before = plug.ResetCount();
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, 40), noErr);
  EXPECT_EQ(plug.ResetCount() - before, 1); // a new rate in the format is a new rate
}

} // namespace
