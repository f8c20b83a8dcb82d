// The built-in presets in the slots, compared through the state they load, and the preset strip.
#include "BuiltInPresets.h"
#include "EditorTest.h"
#include "IVBakedPresetManagerControl2.h"

using namespace editortest;

TEST(BuiltInPresetsTest, FreshSlotsGetTheEightPresetsThenEmptyOnes)
{
  EditorPlug plug;
  std::vector<double> current;
  for (int i = 0; i < plug.NParams(); ++i)
    current.push_back(plug.GetParam(i)->Value());
  AddBuiltInPresets(plug);
  for (int i = 0; i < plug.NParams(); ++i)
    EXPECT_EQ(plug.GetParam(i)->Value(), current[i]) << "writing presets changed " << i;

  const auto presets = BuiltInPresets();
  ASSERT_EQ(presets.size(), 8u);
  for (int slot = 0; slot < 8; ++slot)
  {
    EXPECT_STREQ(plug.PresetNameAt(slot), presets[slot].name);
    ASSERT_TRUE(plug.SelectPreset(slot));
    for (int p = 0; p < plug.NParams(); ++p)
    {
      double want = plug.GetParam(p)->Default();
      for (const BuiltInValue& v : presets[slot].values)
        if (v.paramIdx == p)
          want = v.value;
      EXPECT_NEAR(plug.GetParam(p)->Value(), want, 1e-12) << presets[slot].name << " " << p;
    }
  }
  // "EMPTY" slots hold the values current when they were written: the voice count stays at its
  // default, where "INIT" has 8 voices.
  ASSERT_TRUE(plug.SelectPreset(8));
  EXPECT_STREQ(plug.PresetNameAt(31), "EMPTY");
  EXPECT_EQ(plug.GetParam(kParamNumVoices)->Value(), current[kParamNumVoices]);
  ASSERT_TRUE(plug.SelectPreset(0));
  EXPECT_EQ(plug.GetParam(kParamNumVoices)->Value(), 7.0);
}

TEST(BuiltInPresetsTest, TakeOnlyTheFreeSlots)
{
  EditorPlug plug;
  ASSERT_TRUE(plug.SelectPreset(0));  // slot 0 becomes a user preset
  for (int i = 1; i < 27; ++i)
    ASSERT_TRUE(plug.AddPresetFromValues(
        "mine", std::vector<double>(plug.NParams(), 0.0)));  // slots 1..26 stored
  AddBuiltInPresets(plug);
  EXPECT_STRNE(plug.PresetNameAt(0), "INIT");
  const char* want[] = {"INIT", "BasicKeys", "Blip", "ResoBass", "DorkKeys"};
  for (int i = 0; i < 5; ++i)
    EXPECT_STREQ(plug.PresetNameAt(27 + i), want[i]);
  AddBuiltInPresets(plug);  // all stored: nothing changes
  EXPECT_STREQ(plug.PresetNameAt(31), "DorkKeys");
}

namespace
{
class PresetStrip : public EditorTest
{
protected:
  // The strip at (388, 186, 540, 216): "<" 388..418, "Preset..." 418..510, ">" 510..540.
  IVBakedPresetManagerControl2* strip = All<IVBakedPresetManagerControl2>().at(0);
  void Press(float x)
  {
    Click(x, 200.f);
    Frame(50);
    Frame(60);  // the action runs when the 100 ms ripple ends
  }
};
}  // namespace

TEST_F(PresetStrip, ArrowsWrapAtBothEnds)
{
  ASSERT_TRUE(plug.SelectPreset(0));
  Press(400.f);
  EXPECT_EQ(plug.mActivePreset, 31);
  EXPECT_STREQ(strip->mPresetButton->mLabelText.Get(), "EMPTY");
  Press(525.f);
  EXPECT_EQ(plug.mActivePreset, 0);
  EXPECT_STREQ(strip->mPresetButton->mLabelText.Get(), "INIT");
  Press(525.f);
  EXPECT_EQ(plug.mActivePreset, 1);
  EXPECT_EQ(plug.GetParam(kParamVibratoAmount)->Value(), 0.24);  // "BasicKeys" loaded
}

TEST_F(PresetStrip, MenuListsEverySlotWithTheCurrentOneChecked)
{
  ASSERT_TRUE(plug.SelectPreset(2));
  g.mMenuChoice = 5;
  Press(460.f);
  ASSERT_NE(g.mLastMenu, nullptr);
  EXPECT_EQ(g.mLastMenu->NEntries(), 32);
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(g.mLastMenu->GetEntry(i)->GetChecked(), i == 2) << i;
  EXPECT_EQ(plug.mActivePreset, 5);
  EXPECT_STREQ(strip->mPresetButton->mLabelText.Get(), "FMKeys");

  // A result that names no entry changes nothing.
  IPopupMenu bad;
  bad.AddItem("x");
  for (int chosen : {-1, 1, 40})
  {
    bad.SetChosenIndex(chosen);
    strip->OnMenuChoice(&bad, 0);
  }
  strip->OnMenuChoice(nullptr, 0);
  EXPECT_EQ(plug.mActivePreset, 5);
}

// A preset loaded while the editor is open reaches every control bound to its parameters.
TEST_F(PresetStrip, LoadedStateUpdatesTheOpenEditorsControls)
{
  plug.mEditorGraphics = &g;          // as the delegate holds an open editor (given back below)
  ASSERT_TRUE(plug.SelectPreset(1));  // "BasicKeys"
  int checked = 0;
  for (int i = 0; i < g.NControls(); ++i)
  {
    IControl* c = g.GetControl(i);
    for (int v = 0; v < c->NValues(); ++v)
      if (c->LinkedParamIdx(v) >= 0)
      {
        EXPECT_NEAR(c->NormalizedValue(v), plug.Normalized(c->LinkedParamIdx(v)), 1e-9)
            << "parameter " << c->LinkedParamIdx(v);
        ++checked;
      }
  }
  EXPECT_GT(checked, 80);
  plug.mEditorGraphics = nullptr;
}
