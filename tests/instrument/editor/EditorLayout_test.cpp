// The editor's layout, its information area, the lock toggles and an idle editor.
#include "EditorTest.h"
#include "ICaptionControl2.h"
#include "IVMeterControl2.h"
#include "IVScopeControl2.h"
#include "IVSlideSwitchControl2.h"

using namespace editortest;

namespace
{
using Layout = EditorTest;

// Controls as (class, bounds, bound parameters), comparable across two editors.
std::vector<std::string> Describe(IGraphics& g)
{
  std::vector<std::string> out;
  for (int i = 0; i < g.NControls(); ++i)
  {
    IControl* c = g.GetControl(i);
    std::string d = std::string(typeid(*c).name()) + ' ' + iplug::igraphics::test::Rect(c->mBounds);
    for (int v = 0; v < c->NValues(); ++v)
      d += ' ' + std::to_string(c->LinkedParamIdx(v));
    out.push_back(d);
  }
  return out;
}
}  // namespace

TEST_F(Layout, PlacesTheGroupPanelsMetersKnobsAndScope)
{
  // Meters by tag, one per group, in the group's panel; the SYMMETRY panel comes first.
  const float meterLeft[6] = {774 - 6, 158 - 6, -2, 312 - 6, 466 - 6, 620 - 6};
  for (int group = 0; group < kNumParamGroups; ++group)
  {
    auto* meter =
        dynamic_cast<IVMeterControl2<5>*>(g.ControlWithTag(kFirstMeterControlTag + group));
    ASSERT_NE(meter, nullptr) << group;
    EXPECT_EQ(meter->mBounds, IRECT(meterLeft[group], 295, meterLeft[group] + 96, 679));
    const int h = GetGroupFirstParam(group);
    EXPECT_EQ(meter->LinkedParamIdx(3), h + kPosSustainLevel);
    EXPECT_EQ(meter->LinkedParamIdx(2), group == kGroupAmp ? -1 : h + kPosPeakLevel);
    EXPECT_EQ(meter->LinkedParamIdx(4), group == kGroupAmp ? -1 : h + kPosIdleLevel);
  }
  using Scope = IVScopeControl2<2, 512>;
  EXPECT_NE(dynamic_cast<Scope*>(g.ControlWithTag(kScopeControlTag)), nullptr);

  // 8 pitch and reverb row cells hold 6 + 5 single knobs; each group 3 or 4 double knobs; AMP
  // adds "Master" and "Drive", FILTER "Reso".
  EXPECT_EQ(All<IRingCenterControl>().size(), 6u + 5u + 5 * 4u + 3u + 2u + 1u);
  auto* attack = Of<IRingCenterControl>(kParamSymmetryAttackTime);
  EXPECT_EQ(attack->mBounds, IRECT(79, 313, 154, 388));
  EXPECT_EQ(attack->LinkedParamIdx(1), kParamSymmetryAttackCurve);
  EXPECT_EQ(Of<IRingCenterControl>(kParamPitchFine)->mBounds, IRECT(80.5, 113, 157, 188));
  EXPECT_EQ(Of<IRingCenterControl>(kParamReverbDecayDiffusion)->mBounds,
            IRECT(310, 202, 386.5, 277));  // "Color"
  EXPECT_EQ(Of<IRingCenterControl>(kParamAmpDrive)->mBounds, IRECT(849, 523, 924, 598));

  // Captions: Semi, Bend, Voices, Env Len and the FM ratio; slide switches in three panels.
  EXPECT_EQ(All<ICaptionControl2>().size(), 6u);
  EXPECT_EQ(Of<ICaptionControl2>(kParamNumVoices)->mBounds, IRECT(554, 185, 606, 205));
  EXPECT_EQ(Of<ICaptionControl2>(kParamFmDivider)->mBounds, IRECT(556, 639, 604, 659));
  EXPECT_EQ(std::string(Of<ICaptionControl2>(kParamFmMultiplier)->mGroupName.Get()), "MULTI");
  EXPECT_EQ(TextOf("Ratio")->mBounds, IRECT(546, 597, 614, 614));
  EXPECT_EQ(All<IVSlideSwitchControl2>().size(), 3u);
  EXPECT_EQ(Of<IVSlideSwitchControl2>(kParamSymmetryWaveform)->mBounds, IRECT(94, 616, 142, 664));
}

TEST_F(Layout, OpeningTwiceGivesTheSameControlsAndWritesThePresetsOnce)
{
  ControlTestGraphics second{plug, 928, 683};
  plug.LayoutEditor(&second);
  EXPECT_EQ(Describe(g), Describe(second));
  EXPECT_STREQ(plug.PresetNameAt(7), "Oriental");
  EXPECT_STREQ(plug.PresetNameAt(8), "EMPTY");
  for (int i = 0; i < plug.NPresets(); ++i)
    EXPECT_EQ(std::string(plug.PresetNameAt(i)) == "INIT", i == 0) << i;
}

TEST_F(Layout, AnIdleEditorDrawsOneFrameThenNothing)
{
  EXPECT_TRUE(Frame());
  // Captions set their text while drawing; setting it must not ask for another frame.
  EXPECT_FALSE(Frame(20));
  EXPECT_FALSE(Frame(1000));
}

TEST_F(Layout, InformationAreaShowsTheHoveredParameter)
{
  ASSERT_TRUE(plug.mVersionText && plug.mCreditText && plug.mValueCaption);
  EXPECT_STREQ(plug.mVersionText->mText.Get(), "Version 1.0.0");
  EXPECT_FALSE(plug.mVersionText->mIsHidden);

  // A double parameter: name, help text and value.
  plug.GetParam(kParamVibratoAmount)->Set(0.25);
  plug.ShowParamInfo(kParamVibratoAmount);
  EXPECT_STREQ(plug.mVersionText->mText.Get(), GetParamDisplayName(kParamVibratoAmount));
  EXPECT_STREQ(plug.mCreditText->mText.Get(), GetParamHelpText(kParamVibratoAmount));
  EXPECT_STREQ(plug.mValueCaption->mText.Get(), "0.250");
  EXPECT_FALSE(plug.mValueCaption->mIsHidden);

  // An enumerated one ("Semi" through its caption) leaves the value caption as it was.
  ICaptionControl2* semi = Of<ICaptionControl2>(kParamPitchSemi);
  Hover(semi->mBounds.MW(), semi->mBounds.MH());
  EXPECT_STREQ(plug.mVersionText->mText.Get(), GetParamDisplayName(kParamPitchSemi));
  EXPECT_STREQ(plug.mValueCaption->mText.Get(), "0.250");

  // Leaving hides all three for good; a drag shows the value again.
  Hover(900, 670);
  EXPECT_TRUE(plug.mVersionText->mIsHidden);
  EXPECT_TRUE(plug.mCreditText->mIsHidden);
  EXPECT_TRUE(plug.mValueCaption->mIsHidden);
  plug.ShowValueText(0.5f);
  EXPECT_STREQ(plug.mValueCaption->mText.Get(), "0.500");
  EXPECT_FALSE(plug.mValueCaption->mIsHidden);
  EXPECT_TRUE(plug.mVersionText->mIsHidden);

  // Out-of-range parameters and a closed editor change nothing and do not crash.
  plug.ShowParamInfo(-1);
  plug.ShowParamInfo(kNumInstrumentParams);
  plug.CloseEditorView();
  EXPECT_EQ(plug.mVersionText, nullptr);
  plug.ShowParamInfo(kParamVibratoAmount);
  plug.HideParamInfo();
}

TEST_F(Layout, SlideSwitchReportsItsParameterWithoutTheHoverLook)
{
  auto* wave = Of<IVSlideSwitchControl2>(kParamSymmetryWaveform);
  Hover(wave->mWidgetRect.MW(), wave->mWidgetRect.MH());
  EXPECT_STREQ(plug.mVersionText->mText.Get(), GetParamDisplayName(kParamSymmetryWaveform));
  EXPECT_FALSE(wave->mHovered);
  // A click flips the parameter at once and glides the handle.
  const double before = plug.GetParam(kParamSymmetryWaveform)->Value();
  plug.mGestures.clear();
  Click(wave->mWidgetRect.MW(), wave->mWidgetRect.MH());
  EXPECT_NE(plug.GetParam(kParamSymmetryWaveform)->Value(), before);
  EXPECT_TRUE(Balanced(plug.mGestures));
  EXPECT_TRUE(wave->mAnimationStep != nullptr);
  Frame(120);
  EXPECT_TRUE(wave->mAnimationStep == nullptr);
}

TEST_F(Layout, CaptionMenuChangesItsParameter)
{
  ICaptionControl2* voices = Of<ICaptionControl2>(kParamNumVoices);
  EXPECT_GT(voices->mMarkRect.W(), 0.f);  // an enumeration: the drop-down mark
  g.mMenuChoice = 2;
  plug.mGestures.clear();
  Click(voices->mBounds.MW(), voices->mBounds.MH());
  EXPECT_EQ(plug.GetParam(kParamNumVoices)->Value(), 2.0);
  EXPECT_TRUE(Balanced(plug.mGestures));
}

// Each lock toggle shows the glyph of its flag when the editor opens, and a click flips both.
TEST(LayoutLocks, TogglesShowAndChangeTheLockFlags)
{
  for (bool locked : {true, false})
  {
    ScriptedClock clock;
    EditorPlug plug;
    plug.mPeakMarkerLocked = locked;
    plug.mIdleMarkerLocked = !locked;
    ControlTestGraphics g{plug, 928, 683};
    plug.LayoutEditor(&g);
    std::vector<ITextToggleControl*> toggles;
    g.ForAllControlsInGroup("misccontrols", [&](IControl* c)
                            { toggles.push_back(dynamic_cast<ITextToggleControl*>(c)); });
    ASSERT_EQ(toggles.size(), 2u);
    const char* kOn = "\xEF\x85\x8A";
    const char* kOff = "\xEF\x82\x96";
    EXPECT_STREQ(toggles[0]->mText.Get(), locked ? kOn : kOff);
    EXPECT_STREQ(toggles[1]->mText.Get(), locked ? kOff : kOn);

    IMouseInfo left{toggles[0]->mBounds.MW(), toggles[0]->mBounds.MH(), 0.f, 0.f, IMouseMod()};
    left.ms.L = true;
    g.DispatchMouseDown({left});
    g.DispatchMouseUp({left});
    EXPECT_EQ(plug.mPeakMarkerLocked, !locked);
    EXPECT_STREQ(toggles[0]->mText.Get(), locked ? kOff : kOn);
  }
}
