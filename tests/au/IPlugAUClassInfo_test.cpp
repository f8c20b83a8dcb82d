// The saved state a host keeps with its project (the ClassInfo dictionary) and the preset slots as
// the host sees them, on a plug-in object made without a host.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TestEffect.h"

namespace
{
using namespace iplug;

// Everything a restore may touch: the values, the current slot and every slot's name and flag.
struct Snapshot
{
  std::vector<double> values;
  int activePreset = 0;
  std::vector<std::string> slotNames;
  std::vector<bool> slotStored;

  explicit Snapshot(const IPluginBase& plug)
  {
    for (int i = 0; i < plug.NParams(); i++)
      values.push_back(plug.GetParam(i)->Value());
    activePreset = plug.mActivePreset;
    for (int i = 0; i < plug.NPresets(); i++)
    {
      slotNames.emplace_back(plug.PresetNameAt(i));
      slotStored.push_back(plug.mPresetSlots.Get(i)->mStored);
    }
  }
  bool operator==(const Snapshot&) const = default;
};

// The dictionary SaveClassInfo made is mutable: the damaged states below are edits of it.
CFMutableDictionaryRef SavedState(TestEffect& plug)
{
  CFPropertyListRef state = nullptr;
  EXPECT_EQ(plug.SaveClassInfo(&state), noErr);
  return const_cast<CFMutableDictionaryRef>(state);
}

std::vector<UInt8> DataOf(CFDictionaryRef state)
{
  auto data = static_cast<CFDataRef>(CFDictionaryGetValue(state, CFSTR("data")));
  if (!data)
    return {};
  return std::vector<UInt8>(CFDataGetBytePtr(data), CFDataGetBytePtr(data) + CFDataGetLength(data));
}

void Put(CFMutableDictionaryRef state, const char* key, CFTypeRef value)
{
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFDictionarySetValue(state, k, value);
  CFRelease(k);
  CFRelease(value);
}

void PutNumber(CFMutableDictionaryRef state, const char* key, SInt32 n)
{
  Put(state, key, CFNumberCreate(nullptr, kCFNumberSInt32Type, &n));
}

void PutData(CFMutableDictionaryRef state, std::vector<UInt8> bytes)
{
  Put(state, "data", CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
}

void PutDouble(CFMutableDictionaryRef state, int paramIdx, double value)
{
  std::vector<UInt8> bytes = DataOf(state);
  std::memcpy(bytes.data() + sizeof(double) * paramIdx, &value, sizeof(value));
  PutData(state, bytes);
}

// Slot 1 holds a preset with other values than the current ones; the plug-in is on slot 0.
void StoreOtherPreset(TestEffect& plug)
{
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); i++)
    values.push_back(plug.GetParam(i)->Default());
  values[TestEffect::kGain] = 9.0;
  ASSERT_TRUE(plug.AddPresetFromValues("First", values));
  ASSERT_TRUE(plug.AddPresetFromValues("Stored", values));
  plug.GetParam(TestEffect::kGain)->Set(-6.0);
  plug.GetParam(TestEffect::kMode)->Set(2.0);
  plug.mActivePreset = 0;
}

TEST(IPlugAUClassInfo, SavingAndRestoringAtOnceChangesNothing)
{
  TestEffect plug{InstanceInfo{}};
  StoreOtherPreset(plug);
  const Snapshot before(plug);
  CFMutableDictionaryRef state = SavedState(plug);
  EXPECT_EQ(CFDictionaryGetCount(state), 6);
  EXPECT_EQ(DataOf(state).size(), sizeof(double) * TestEffect::kNumParams);
  ASSERT_EQ(plug.RestoreClassInfo(state), noErr);
  EXPECT_EQ(Snapshot(plug), before);

  // Restored into another object, the state saves byte for byte the same.
  TestEffect other{InstanceInfo{}};
  ASSERT_EQ(other.RestoreClassInfo(state), noErr);
  CFMutableDictionaryRef again = SavedState(other);
  EXPECT_EQ(DataOf(again), DataOf(state));
  EXPECT_DOUBLE_EQ(other.GetParam(TestEffect::kGain)->Value(), -6.0);
  CFRelease(again);
  CFRelease(state);
}

// The named slot becomes current, but the saved values win over the slot's own.
TEST(IPlugAUClassInfo, ANamedStoredSlotBecomesCurrentWithTheSavedValues)
{
  TestEffect plug{InstanceInfo{}};
  StoreOtherPreset(plug);
  CFMutableDictionaryRef state = SavedState(plug);
  Put(state, "name", CFSTR("Stored"));
  ASSERT_EQ(plug.RestoreClassInfo(state), noErr);
  CFRelease(state);
  EXPECT_EQ(plug.mActivePreset, 1);
  EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kGain)->Value(), -6.0);
}

// A slot may hold a longer name than a short fixed buffer: its state still comes back, on its slot.
TEST(IPlugAUClassInfo, LongPresetNamesStillRestore)
{
  TestEffect plug{InstanceInfo{}};
  StoreOtherPreset(plug);
  const std::string longName(200, 'n');
  plug.mActivePreset = 1;
  plug.StoreCurrentPreset(longName.c_str());
  plug.mActivePreset = 0;
  CFMutableDictionaryRef state = SavedState(plug);
  Put(state, "name", CFStringCreateWithCString(nullptr, longName.c_str(), kCFStringEncodingUTF8));
  ASSERT_EQ(plug.RestoreClassInfo(state), noErr);
  EXPECT_EQ(plug.mActivePreset, 1);

  // A name longer than any slot's matches none and is no reason to refuse.
  const std::string tooLong(300, 'n');
  Put(state, "name", CFStringCreateWithCString(nullptr, tooLong.c_str(), kCFStringEncodingUTF8));
  plug.mActivePreset = 0;
  ASSERT_EQ(plug.RestoreClassInfo(state), noErr);
  EXPECT_EQ(plug.mActivePreset, 0);
  CFRelease(state);
}

// Every damaged or foreign state is refused before anything changes. Each names a stored slot
// with other values, so a restore that selected the slot before checking would show.
TEST(IPlugAUClassInfo, DamagedOrForeignStatesAreRefusedAndChangeNothing)
{
  using Damage = std::function<void(CFMutableDictionaryRef)>;
  auto without = [](const char* key)
  {
    return [key](CFMutableDictionaryRef d)
    {
      CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
      CFDictionaryRemoveValue(d, k);
      CFRelease(k);
    };
  };
  auto text = [](const char* key)
  { return [key](CFMutableDictionaryRef d) { Put(d, key, CFSTR("seven")); }; };
  const struct
  {
    const char* what;
    Damage damage;
  } cases[] = {
      {"no version", without("version")},
      {"no type", without("type")},
      {"no subtype", without("subtype")},
      {"no manufacturer", without("manufacturer")},
      {"no name", without("name")},
      {"no data", without("data")},
      {"a text version", text("version")},
      {"a text type", text("type")},
      {"a text subtype", text("subtype")},
      {"a text manufacturer", text("manufacturer")},
      {"text data", text("data")},
      {"a numeric name", [](CFMutableDictionaryRef d) { PutNumber(d, "name", 7); }},
      {"an instrument's type",
       [](CFMutableDictionaryRef d) { PutNumber(d, "type", FourCC("aumu")); }},
      {"another subtype",
       [](CFMutableDictionaryRef d) { PutNumber(d, "subtype", FourCC("Qlot")); }},
      {"another maker",
       [](CFMutableDictionaryRef d) { PutNumber(d, "manufacturer", FourCC("Xmkr")); }},
      {"empty data", [](CFMutableDictionaryRef d) { PutData(d, {}); }},
      {"one value short",
       [](CFMutableDictionaryRef d)
       {
         std::vector<UInt8> bytes = DataOf(d);
         bytes.resize(bytes.size() - sizeof(double));
         PutData(d, bytes);
       }},
      {"a NaN value",
       [](CFMutableDictionaryRef d) { PutDouble(d, 0, std::numeric_limits<double>::quiet_NaN()); }},
      {"an infinite last value", [](CFMutableDictionaryRef d)
       { PutDouble(d, TestEffect::kNumParams - 1, std::numeric_limits<double>::infinity()); }},
  };
  for (const auto& c : cases)
  {
    TestEffect plug{InstanceInfo{}};
    StoreOtherPreset(plug);
    CFMutableDictionaryRef state = SavedState(plug);
    Put(state, "name", CFSTR("Stored"));
    PutDouble(state, TestEffect::kGain, 3.0);
    c.damage(state);
    const Snapshot before(plug);
    const CFPropertyListRef plist = state;
    EXPECT_EQ(plug.DoSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &plist,
                                 sizeof(plist)),
              kAudioUnitErr_InvalidPropertyValue)
        << c.what;
    EXPECT_TRUE(Snapshot(plug) == before) << c.what;
    CFRelease(state);
  }

  TestEffect plug{InstanceInfo{}};
  const Snapshot before(plug);
  const CFPropertyListRef none = nullptr;
  EXPECT_EQ(plug.DoSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &none,
                               sizeof(none)),
            kAudioUnitErr_InvalidPropertyValue);
  const auto notADictionary = reinterpret_cast<CFPropertyListRef>(CFSTR("state"));
  EXPECT_EQ(plug.RestoreClassInfo(notADictionary), kAudioUnitErr_InvalidPropertyValue);
  EXPECT_EQ(plug.DoSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                               &notADictionary, 4),
            kAudioUnitErr_InvalidPropertyValue);  // shorter than a pointer
  EXPECT_EQ(plug.DoSetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, nullptr, 8),
            kAUParamError);
  EXPECT_TRUE(Snapshot(plug) == before);
}

// ---- presets as the host sees them ----------------------------------------------------------------

TEST(IPlugAUClassInfo, FactoryPresetsListEverySlotAsPresetRecords)
{
  TestEffect plug{InstanceInfo{}};
  std::vector<double> values;
  for (int i = 0; i < plug.NParams(); i++)
    values.push_back(plug.GetParam(i)->Default());
  for (const char* name : {"A", "B", "C", "INIT"})
    ASSERT_TRUE(plug.AddPresetFromValues(name, values));
  const CFIndex live = CFCompatLiveObjectCount();
  auto list = [&]
  {
    CFArrayRef presets = nullptr;
    UInt32 size = sizeof(presets);
    EXPECT_EQ(plug.DoGetProperty(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                                 &presets, &size),
              noErr);
    return presets;
  };
  CFArrayRef presets = list();
  ASSERT_TRUE(presets);
  ASSERT_EQ(CFArrayGetCount(presets), 4);
  for (CFIndex i = 0; i < 4; i++)
  {
    const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
    EXPECT_EQ(preset->presetNumber, i);
    EXPECT_STREQ(CFStringGetCStringPtr(preset->presetName, kCFStringEncodingUTF8),
                 plug.PresetNameAt(static_cast<int>(i)));
  }

  CFStringRef description = CFCopyDescription(presets);
  const std::string text = CFStringGetCStringPtr(description, kCFStringEncodingUTF8);
  CFRelease(description);
  EXPECT_NE(text.find("AUPreset:\npreset number = 3\npreset name = INIT,"), std::string::npos)
      << text;

  // Records of two arrays are equal by number and name.
  CFArrayRef second = list();
  EXPECT_EQ(
      CFArrayGetFirstIndexOfValue(second, CFRangeMake(0, 4), CFArrayGetValueAtIndex(presets, 2)),
      2);
  CFRelease(second);
  CFRelease(presets);
  EXPECT_EQ(CFCompatLiveObjectCount(), live);  // records and their names went with the arrays
}

TEST(IPlugAUClassInfo, CurrentAndPresentPresetNameTheSelectedSlot)
{
  TestEffect plug{InstanceInfo{}};
  StoreOtherPreset(plug);
  for (AudioUnitPropertyID id :
       {kAudioUnitProperty_CurrentPreset, kAudioUnitProperty_PresentPreset})
  {
    const AUPreset select = {1, nullptr};  // the name is not used
    ASSERT_EQ(plug.DoSetProperty(id, kAudioUnitScope_Global, 0, &select, sizeof(select)), noErr);
    AUPreset current = {};
    UInt32 size = sizeof(current);
    ASSERT_EQ(plug.DoGetProperty(id, kAudioUnitScope_Global, 0, &current, &size), noErr);
    EXPECT_EQ(current.presetNumber, 1);
    EXPECT_STREQ(CFStringGetCStringPtr(current.presetName, kCFStringEncodingUTF8), "Stored");
    CFRelease(current.presetName);
    EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kGain)->Value(), 9.0);
    plug.mActivePreset = 0;
  }

  // A slot that holds no preset yet takes the current values and becomes a user preset.
  plug.GetParam(TestEffect::kGain)->Set(-3.0);
  const AUPreset empty = {3, nullptr};
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &empty,
                               sizeof(empty)),
            noErr);
  EXPECT_EQ(plug.mActivePreset, 3);
  EXPECT_TRUE(plug.mPresetSlots.Get(3)->mStored);
  EXPECT_STRNE(plug.PresetNameAt(3), "empty");
  EXPECT_DOUBLE_EQ(plug.GetParam(TestEffect::kGain)->Value(), -3.0);
}

}  // namespace
