// The instrument editor's layout: fonts, text styles, the about box, the pitch and reverb panels,
// the six modulation-group panels with their meters, the scope, and last the built-in presets.
// Attach order is drawing order; all coordinates are editor units of the 928 x 683 editor.

#include "BuiltInPresets.h"
#include "ICaptionControl2.h"
#include "IGraphics.h"
#include "IPictureControls.h"
#include "IRingCenterControl.h"
#include "ITextControls.h"
#include "IVBakedPresetManagerControl2.h"
#include "IVMeterControl2.h"
#include "IVScopeControl2.h"
#include "IVSlideSwitchControl2.h"
#include "ParamTable.h"
#include "Quillotron.h"

using namespace iplug::igraphics;

namespace
{
constexpr IColor kPanelFill(255, 170, 189, 140);
constexpr IColor kAboutFill(255, 4, 167, 119);
constexpr IColor kHeadingColor(255, 0, 39, 43);
constexpr IColor kCaptionBackground = kColorSilver;

// Each hover colour is its centre colour halved and rounded down per component, as 255, 186, 8
// gives 127, 93, 4; keep that ratio when adding a pair.
struct KnobColors
{
  IColor center, hover;
};
constexpr KnobColors kWarmKnob{IColor(255, 255, 186, 8), IColor(255, 127, 93, 4)};
constexpr KnobColors kEnvelopeKnob{IColor(255, 243, 66, 19), IColor(255, 121, 33, 9)};
constexpr KnobColors kLfoKnob{IColor(255, 104, 197, 219), IColor(255, 52, 98, 109)};

// Font name and file, in registration order. "LinearoStraight" and "Loce" are registered but no
// text uses them.
constexpr const char* kFonts[][2] = {
    {"Roboto-Regular", "Roboto-Regular.ttf"},
    {"ForkAwesome", "forkawesome-webfont.ttf"},
    {"Unispace", "unispace.italic.ttf"},
    {"Unispace-Regular", "unispace.regular.ttf"},
    {"Orbitron-Bold", "Orbitron-Bold.ttf"},
    {"LinearoStraight", "LinearoStraight.ttf"},
    {"Loce", "Loce.ttf"},
    {"Audiowide-Regular", "Audiowide-Regular.ttf"},
    {"Pitviper-Italic", "Pitviper-Italic.ttf"},
};

constexpr const char* kLockOff = "\xEF\x82\x96";  // U+F096, an empty square
constexpr const char* kLockOn = "\xEF\x85\x8A";   // U+F14A, a checked square

IText Style(const char* font, float size, const IColor& color, EAlign align, EVAlign valign)
{
  return IText(size, color, font, align, valign, 0.f, kColorDefaultEntryBack,
               kColorDefaultEntryText);
}

const IText kTitleStyle = Style("Pitviper-Italic", 35.f, kHeadingColor, kAlignCenter, kVAlignTop);
// Version and value share one rectangle in CreateAboutControls, so one has to stay near-aligned
// and the other far-aligned to keep them apart.
const IText kVersionStyle = Style("Unispace-Regular", 30.f, kColorBlack, kAlignNear, kVAlignTop);
const IText kValueStyle = Style("Unispace", 30.f, kColorBlack, kAlignFar, kVAlignTop);
const IText kCreditStyle = Style("Roboto-Regular", 24.f, kColorBlack, kAlignNear, kVAlignTop);
const IText kCaptionStyle = Style("Roboto-Regular", 24.f, kColorBlack, kAlignCenter, kVAlignMiddle);
// The lock glyphs are private-use code points, so the toggles depend on this icon font; an
// ordinary text font need not have them.
const IText kIconStyle = Style("ForkAwesome", 16.f, kColorBlack, kAlignNear, kVAlignMiddle);

// Fills in what the editor's own styles have in common, leaving callers to pass what differs
// between meter, scope and switches. Frames are on for all three, so a frame width is needed each
// time.
IVStyle MakeStyle(bool labelVisible, bool valueVisible, bool shadowed, float frameWidth,
                  const IVColorSet& palette, const IText& label)
{
  IVStyle style;
  style.hideCursorOnDrag = true;
  style.labelVisible = labelVisible;
  style.valueVisible = valueVisible;
  style.framed = true;
  style.shadowed = shadowed;
  style.layeredFill = false;
  style.cornerRounding = 0.f;
  style.frameWidth = frameWidth;
  style.shadowDistance = 3.f;
  style.widgetScale = 1.f;
  style.shapeAngle = 0.f;
  style.palette = palette;
  style.labelStyle = label;
  style.valueStyle = kTextValue;
  return style;
}

// Label and value are off here; CreateGroupControls writes each group's title as a separate text
// control after the meter.
IVStyle MeterStyle()
{
  return MakeStyle(false, false, false, 2.f,
                   IVColorSet({kColorClear, IColor(255, 243, 66, 19), kColorPaleGrey,
                               IColor(128, 0, 0, 0), IColor(255, 61, 38, 69), kColorShadow,
                               IColor(255, 255, 32, 110), kColorGreen, kColorBlue}),
                   kTextLabel);
}

// Works on a copy of the default palette and replaces two roles. The background has to be black
// because the scope adds its ribbon colours to what lies beneath, and another colour would tint
// them.
IVStyle ScopeStyle()
{
  IVColorSet palette = kPaletteDefault;
  palette.SetColor(kRoleBackground, IColor(255, 0, 0, 0));
  palette.SetColor(kRoleFrame, IColor(255, 175, 175, 175));
  return MakeStyle(false, true, true, 1.f, palette, kTextLabel);
}

// The about box keeps the returned pointers to change its texts later; other callers ignore them.
// The clear background lets the panel show through, so the panel must be attached first.
ITextControl* Text(IGraphics* g, const IRECT& r, const char* text, const IText& style)
{
  auto* control = new ITextControl(r, text, style, kColorClear, false);
  g->AddControl(control);
  return control;
}

void Panel(IGraphics* g, const IRECT& r, const IColor& fill = kPanelFill)
{
  g->AddControl(new IPanelControl(r, IFillPattern(fill), false));
}

// Cell i of 8 across the row (L, T + 20, R, T + 95) of area a.
IRECT RowCell(const IRECT& a, int i)
{
  // In the pitch row, L 4 and R 616 make w 76.5, so cell 1 runs from 80.5 to 157. The gaps between
  // panels are not counted.
  const float w = (a.R - a.L) / 8.f;
  return IRECT(a.L + i * w, a.T + 20.f, a.L + (i + 1) * w, a.T + 95.f);
}

ICaptionControl2* Caption(IGraphics* g, Quillotron* plug, int paramIdx, const IRECT& r,
                          const char* group = "")
{
  auto* caption = new ICaptionControl2(r, paramIdx, kCaptionStyle, kCaptionBackground, plug);
  caption->mNoValuePrompt = false;
  caption->mDoubleClickIsClick = true;
  caption->mMouseTransparent = false;
  g->AddControl(caption, -1, group);
  return caption;
}
}  // namespace

// ---- Rectangle arithmetic -------------------------------------------------------------------------

IRECT Quillotron::KnobRect(const IRECT& b, float d)
{
  // A 75-unit square in the right half of a 150-wide group panel, d below its top. The first panel
  // (4, 271, 154, 679) with d 42 gives (79, 313, 154, 388).
  return IRECT(b.L + 75.f, b.T + d, b.L + 150.f, b.T + d + 75.f);
}

IRECT Quillotron::LabelRectAbove(const IRECT& b)
{
  // A strip 17 high that is 10 wider than b on both sides and reaches 5 units into its top.
  return IRECT(b.L - 10.f, b.T - 12.f, b.R + 10.f, b.T + 5.f);
}

IRECT Quillotron::GridCellRect(const IRECT& b, int row, int column, int span)
{
  // Here b is not an ordinary rectangle: L and T are the grid's origin, R and B the cell width and
  // height. With b (10, 20, 30, 40), row 1, column 2 and span 1 the result is (64.5, 54.5, 105.5,
  // 105.5), including the 5.5 margin on each side.
  return IRECT(b.L + column * b.R - 5.5f, b.T + row * b.B - 5.5f,
               b.L + (column + span) * b.R + 5.5f, b.T + (row + span) * b.B + 5.5f);
}

IRECT Quillotron::GridSquareRect(const IRECT& b, int a, int c, int size)
{
  // Positions and size count in steps of 6 units from b's top left corner; b's right and bottom
  // are not used. With a 2, c 3 and size 4 the square runs from L + 12, T + 18 to L + 36, T + 42.
  return IRECT(b.L + 6.f * a, b.T + 6.f * c, b.L + 6.f * a + 6.f * size,
               b.T + 6.f * c + 6.f * size);
}

// ---- The layout -------------------------------------------------------------------------------------

void Quillotron::LayoutEditor(IGraphics* g)
{
  g->SetTooltipsEnabled(true);
  g->AddCornerResizer(0, false, kColorFaint, kColorBlack, kColorBlack, 20.f);
  g->AddBackgroundPanel(IFillPattern(IColor(255, 0, 0, 0)));
  g->mHoverEnabled = true;
  g->mMultiTouchEnabled = g->HasTouchInput();
  // A font that does not register leaves its texts to the backend's fallback font.
  for (const auto& font : kFonts)
    g->RegisterFontFile(font[0], font[1]);

  // Both styles must be set before the Create calls below, whose helpers pass them to the controls
  // they make.
  mHeadingStyle = Style("Orbitron-Bold", 24.f, kHeadingColor, kAlignCenter, kVAlignMiddle);
  mLabelStyle = Style("Audiowide-Regular", 19.f, kColorBlack, kAlignCenter, kVAlignMiddle);

  // The three bands are 85 high with gaps of 4, which puts the group panels at 271. Moving a band
  // means moving everything under it by hand.
  CreateAboutControls(g, IRECT(4, 4, 616, 89));
  CreatePitchControls(g, IRECT(4, 93, 616, 178));
  CreateReverbControls(g, IRECT(4, 182, 616, 267));
  // The position in this table is the panel's slot from left to right; the group constant chooses
  // its parameters and meter tag. Reordering rows therefore moves panels without changing what
  // they control.
  constexpr struct
  {
    int group;
    const char* title;
  } kGroups[] = {{kGroupSymmetry, "Symmetry"}, {kGroupSaturation, "Saturation"},
                 {kGroupShaping, "Shaping"},   {kGroupFm, "FM"},
                 {kGroupFilter, "Filter"},     {kGroupAmp, "Amp"}};
  for (int slot = 0; slot < 6; ++slot)
    CreateGroupControls(g, slot, kGroups[slot].group, kGroups[slot].title);
  // The left edge continues the 4-unit gap after the bands at 616, and the right edge, 924, is
  // also that of the last group panel. Message delivery relies on the tag.
  g->AddControl(new IVScopeControl2<2, 512>(IRECT(620, 4, 924, 267), "scope", ScopeStyle()),
                kScopeControlTag);
  AddBuiltInPresets(*this);
}

void Quillotron::CreateAboutControls(IGraphics* g, IRECT a)
{
  Panel(g, a, kAboutFill);
  // The pointers kept here are the ones ShowParamInfo and HideParamInfo work on. The opening
  // version and credit texts last until the first ShowParamInfo replaces them; hiding does not
  // bring them back.
  mTitleText = Text(g, IRECT(a.L, a.T + 4, a.R, a.B + 4), "Quillotron", kTitleStyle);
  // The rectangles are the whole box shifted down, so they end below it; with top-aligned text
  // only the top edge places the line.
  const IRECT line2(a.L + 10, a.T + 37, a.R - 10, a.B + 37);
  mVersionText = Text(g, line2, "Version 1.0.0", kVersionStyle);
  mValueCaption = Text(g, line2, "", kValueStyle);
  mCreditText = Text(g, IRECT(a.L + 10, a.T + 60, a.R - 10, a.B + 60), "Four voices by Fernwicket",
                     kCreditStyle);
}

void Quillotron::AddHeadingText(IGraphics* g, const char* text, IRECT a)
{
  Text(g, IRECT(a.L + 10, a.T + 4, a.R, a.T + 29), text, mHeadingStyle);
}

void Quillotron::CreatePitchControls(IGraphics* g, IRECT a)
{
  // c is three eighths of the width left after two gaps: (612 - 8) / 8 * 3 = 226.5. The panels run
  // 4 to 230.5, 234.5 to 461 and 465 to 616, holding three, three and two cells.
  const float c = (a.R - a.L - 8.f) * 0.125f * 3.f;
  const IRECT panels[3] = {IRECT(a.L, a.T, a.L + c, a.B),
                           IRECT(a.L + c + 4, a.T, a.L + 2 * c + 4, a.B),
                           IRECT(a.L + 2 * c + 8, a.T, a.R, a.B)};
  const char* headings[3] = {"Pitch", "Vibrato", "Velocity"};
  for (int i = 0; i < 3; ++i)
  {
    Panel(g, panels[i]);
    AddHeadingText(g, headings[i], panels[i]);
  }
  // Cell numbers run across the whole row, not within a panel: 0 to 2 are Pitch, 3 to 5 Vibrato, 6
  // and 7 Velocity. Since RowCell ignores the gaps, cell 3 starts at 233.5, one unit before its
  // panel.
  AddCaptionWithLabel(g, kParamPitchSemi, "Semi", RowCell(a, 0));
  auto knob = [&](int cell, int paramIdx, const char* label)
  {
    g->AddControl(new IRingCenterControl(RowCell(a, cell), label, paramIdx, -1, this, mLabelStyle,
                                         kWarmKnob.center, kWarmKnob.hover));
  };
  knob(1, kParamPitchFine, "Fine");
  AddCaptionWithLabel(g, kParamPitchBend, "Bend", RowCell(a, 2));
  knob(3, kParamVibratoAmount, "Amount");
  knob(4, kParamVibratoSpeed, "Speed");
  knob(5, kParamVibratoWheel, "Wheel");
  knob(6, kParamVelocityPeak, "Peak");
  knob(7, kParamVelocityAmp, "Amp");
}

// Made for a full 75-high cell: the caption takes 16 to 36 from the top and the label 44 to 62.
void Quillotron::AddCaptionWithLabel(IGraphics* g, int paramIdx, const char* label, IRECT c)
{
  Caption(g, this, paramIdx, IRECT(c.L + 10, c.T + 16, c.R - 10, c.T + 36));
  Text(g, IRECT(c.L, c.T + 44, c.R, c.T + 62), label, mLabelStyle);
}

// The compact form ends 40 below the cell's top, so two of them stack in the 85-high reverb row,
// where each gets 42.5.
void Quillotron::AddSmallCaptionWithLabel(IGraphics* g, int paramIdx, const char* label, IRECT c)
{
  Caption(g, this, paramIdx, IRECT(c.L + 10, c.T + 3, c.R - 10, c.T + 23));
  Text(g, IRECT(c.L, c.T + 22, c.R, c.T + 40), label, mLabelStyle);
}

void Quillotron::AddToggleWithLabel(IGraphics* g, IActionFunction action, const char* label,
                                    bool initial, IRECT a)
{
  // The toggle covers the row from 12 units in, while the label starts at 32 to leave room for the
  // glyph and runs 20 past the right edge.
  auto* toggle = new ITextToggleControl(IRECT(a.L + 12, a.T, a.R, a.B), std::move(action), kLockOff,
                                        kLockOn, kIconStyle, kColorClear);
  g->AddControl(toggle, -1, "misccontrols");
  toggle->StoreValue(initial ? 1.0 : 0.0, 0);
  // The toggle picks its glyph when marked: without this a lock that starts on shows "off".
  toggle->MarkDirty(false, -1);
  Text(g, IRECT(a.L + 32, a.T, a.R + 20, a.B), label, mLabelStyle.WithAlign(kAlignNear));
}

void Quillotron::CreateReverbControls(IGraphics* g, IRECT a)
{
  // w is (612 - 4) / 8 = 76, so Reverb runs from 4 to 384 and the preset panel from 388 to 540.
  // The last panel takes what remains, 544 to 616.
  const float w = (a.R - a.L - 4.f) * 0.125f;
  const IRECT reverb(a.L, a.T, a.L + 5 * w, a.B);
  Panel(g, reverb);
  AddHeadingText(g, "Reverb", reverb);
  const float l2 = a.L + 5 * w + 4, r2 = l2 + 2 * w;
  Panel(g, IRECT(l2, a.T, r2, a.B));
  g->AddControl(new IVBakedPresetManagerControl2(IRECT(l2, a.T + 4, r2, a.T + 34), kStyleDefault));
  // The flag supplies the toggle's starting state and the action writes it back, so a newly laid
  // out editor shows the current lock. The action captures this, so the plug-in must outlive the
  // control.
  AddToggleWithLabel(
      g, [this](IControl* c) { mPeakMarkerLocked = c->NormalizedValue(0) > 0.5; }, "Lock Peak",
      mPeakMarkerLocked, IRECT(l2, a.T + 39, r2, a.T + 59));
  AddToggleWithLabel(
      g, [this](IControl* c) { mIdleMarkerLocked = c->NormalizedValue(0) > 0.5; }, "Lock Idle",
      mIdleMarkerLocked, IRECT(l2, a.T + 59, r2, a.T + 79));
  Panel(g, IRECT(r2 + 4, a.T, a.R, a.B));
  const float h = (a.B - a.T) * 0.5f;
  AddSmallCaptionWithLabel(g, kParamNumVoices, "Voices", IRECT(r2 + 4, a.T, a.R, a.T + h));
  AddSmallCaptionWithLabel(g, kParamEnvelopeLength, "Env Len", IRECT(r2 + 4, a.T + h, a.R, a.B));
  // Row order is cell order. The loop below has its own count of 5, and the panel is five cells
  // wide, so adding a knob means changing all three.
  constexpr struct
  {
    const char* label;
    int paramIdx;
  } kKnobs[] = {{"Amount", kParamReverbAmount},
                {"PreDly", kParamReverbPreDelay},
                {"Decay", kParamReverbDecay},
                {"Damping", kParamReverbDamping},
                {"Color", kParamReverbDecayDiffusion}};
  for (int i = 0; i < 5; ++i)
    g->AddControl(new IRingCenterControl(RowCell(a, i), kKnobs[i].label, kKnobs[i].paramIdx, -1,
                                         this, mLabelStyle, kWarmKnob.center, kWarmKnob.hover));
}

void Quillotron::CreateGroupControls(IGraphics* g, int slot, int group, const char* title)
{
  // The step of 154 is a 150-wide panel plus a gap of 4; slot 5 starts at 774 and ends at 924.
  const float x0 = 154.f * slot + 4.f;
  // The kPos offsets are added to this index for whichever group is being built, so the groups
  // must keep these parameters in the same relative order.
  const int h = GetGroupFirstParam(group);
  const bool isAmp = group == kGroupAmp;
  const IRECT panel(x0, 271, x0 + 150, 679);
  Panel(g, panel);
  // The meter reaches 15 units into the knob column, which starts at x0 + 75, so it is attached
  // before the knobs and they draw over it. Its tag follows the group, not the slot.
  g->AddControl(new IVMeterControl2<5>(IRECT(x0 - 6, 295, x0 + 90, 679), "", this,
                                       h + kPosPeakLevel, h + kPosSustainLevel, h + kPosIdleLevel,
                                       isAmp, MeterStyle()),
                kFirstMeterControlTag + group);
  Text(g, IRECT(x0, 275, x0 + 150, 300), title, mHeadingStyle);
  auto knob = [&](float d, const char* label, int first, int second, const KnobColors& colors)
  {
    g->AddControl(new IRingCenterControl(KnobRect(panel, d), label, first, second, this,
                                         mLabelStyle, colors.center, colors.hover));
  };
  // The envelope knobs are 66 apart but 75 high, so neighbouring rectangles overlap by 9 units and
  // the later one draws on top.
  knob(42, "Attack", h + kPosAttackTime, h + kPosAttackCurve, kEnvelopeKnob);
  knob(108, "Decay", h + kPosDecayTime, h + kPosDecayCurve, kEnvelopeKnob);
  knob(174, "Release", h + kPosReleaseTime, h + kPosReleaseCurve, kEnvelopeKnob);
  // Amp gets no LFO knob; its Drive knob takes the same place, 252 down, further below.
  if (!isAmp)
    knob(252, "LFO", h + kPosLfoAmount, h + kPosLfoRate, kLfoKnob);

  const IVStyle switchStyle = MakeStyle(true, false, true, 1.f, kPaletteDefault, mLabelStyle);
  auto slideSwitch = [&](int paramIdx, const char* label)
  {
    g->AddControl(new IVSlideSwitchControl2(IRECT(x0 + 90, 616, x0 + 138, 664), this, paramIdx,
                                            label, switchStyle, true, kAlongX));
  };
  // Controls that one group alone has name their parameter directly instead of adding an offset to
  // h.
  switch (group)
  {
    case kGroupSaturation:
      slideSwitch(kParamSaturationFlip, "Alt");
      break;
    case kGroupSymmetry:
      slideSwitch(kParamSymmetryWaveform, "Wave");
      break;
    case kGroupShaping:
      slideSwitch(kParamShapingFlip, "Alt");
      break;
    case kGroupFm:
    {
      // In slot 3 x0 is 466, so this is (556, 615, 604, 635). LabelRectAbove gives (546, 603, 614,
      // 620), and the shift of 6 lifts the label's bottom to 614, just clear of the caption.
      const IRECT multi(x0 + 90, 615, x0 + 138, 635);
      Caption(g, this, kParamFmMultiplier, multi, "MULTI");
      Text(g, LabelRectAbove(multi).GetTranslated(0, -6), "Ratio", mLabelStyle);
      Caption(g, this, kParamFmDivider, IRECT(x0 + 90, 639, x0 + 138, 659), "DIV");
      break;
    }
    case kGroupFilter:
      knob(330, "Reso", kParamFilterResonance, -1, kWarmKnob);
      break;
    case kGroupAmp:
      knob(330, "Master", kParamAmpMasterVolume, -1, kWarmKnob);
      knob(252, "Drive", kParamAmpDrive, -1, kWarmKnob);
      break;
    default:
      break;
  }
}
