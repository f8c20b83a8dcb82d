#pragma once
// The named values every graphics-side file shares: colours, blend records, text styles, the
// default palette and the default vector style. They are constexpr, so they are ready before any
// code of any file runs and nothing depends on the order of start-up; nothing changes them.

#include "IGraphicsStructs.h"

namespace iplug::igraphics
{

// ---- Named colours (alpha, red, green, blue) ----------------------------------------------

inline constexpr IColor kColorClear{0, 0, 0, 0};
inline constexpr IColor kColorFaint{10, 0, 0, 0};
inline constexpr IColor kColorBlack{255, 0, 0, 0};
inline constexpr IColor kColorHalfBlack{128, 0, 0, 0};
inline constexpr IColor kColorGrey{255, 127, 127, 127};
inline constexpr IColor kColorPaleGrey{255, 240, 240, 240};
inline constexpr IColor kColorSilver{255, 200, 200, 200};
inline constexpr IColor kColorCharcoal{255, 70, 70, 70};
inline constexpr IColor kColorWhite{255, 255, 255, 255};
inline constexpr IColor kColorRed{255, 255, 0, 0};
inline constexpr IColor kColorGreen{255, 0, 255, 0};
inline constexpr IColor kColorBlue{255, 0, 0, 255};
inline constexpr IColor kColorYellow{255, 255, 255, 0};
inline constexpr IColor kColorOrange{255, 255, 127, 0};
inline constexpr IColor kColorIndigo{255, 75, 0, 130};
inline constexpr IColor kColorViolet{255, 148, 0, 211};
inline constexpr IColor kColorShadow{60, 0, 0, 0};  // also the shadow role's default

// ---- Defaults of the palette roles (kColorShadow serves the shadow role) ------------------

inline constexpr IColor kColorDefaultBackground = kColorClear;
inline constexpr IColor kColorDefaultFill = kColorSilver;
inline constexpr IColor kColorDefaultPressed = kColorPaleGrey;
inline constexpr IColor kColorDefaultFrame = kColorCharcoal;
inline constexpr IColor kColorDefaultHighlight = kColorFaint;
inline constexpr IColor kColorDefaultExtra1 = kColorBlack;
inline constexpr IColor kColorDefaultExtra2 = kColorGreen;
inline constexpr IColor kColorDefaultExtra3 = kColorBlue;

// ---- Ramp colours (green to orange) -------------------------------------------------------

inline constexpr IColor kRampGreen{255, 36, 157, 16};
inline constexpr IColor kRampLime{255, 153, 191, 28};
inline constexpr IColor kRampYellow{255, 215, 222, 37};
inline constexpr IColor kRampOrange{255, 247, 153, 33};

// ---- Blend records ------------------------------------------------------------------------

inline constexpr IBlendSpec kBlendOpacity75{kSourceOver, 0.75f};
inline constexpr IBlendSpec kBlendOpacity50{kSourceOver, 0.5f};
inline constexpr IBlendSpec kBlendOpacity25{kSourceOver, 0.25f};
inline constexpr IBlendSpec kBlendOpacity10{kSourceOver, 0.1f};
inline constexpr IBlendSpec kBlendOpacity05{kSourceOver, 0.05f};
inline constexpr IBlendSpec kBlendOpacity01{kSourceOver, 0.01f};
inline constexpr IBlendSpec kBlendMaskIn{kDestinationIn, 1.f};
inline constexpr IBlendSpec kBlendUnder{kDestinationOver, 1.f};

// ---- Text colours and styles --------------------------------------------------------------

inline constexpr IColor kColorDefaultText = kColorBlack;
inline constexpr IColor kColorDefaultEntryBack = kColorWhite;
inline constexpr IColor kColorDefaultEntryText = kColorBlack;

inline constexpr IText kTextDefault{
    14.f, kColorDefaultText,      "Roboto-Regular",      kAlignCenter, kVAlignMiddle,
    0.f,  kColorDefaultEntryBack, kColorDefaultEntryText};
inline constexpr IText kTextLabel = kTextDefault.WithSize(19.f).WithVAlign(kVAlignTop);
inline constexpr IText kTextValue = kTextDefault.WithVAlign(kVAlignBottom);

constexpr IText::IText() : IText(kTextDefault) {}

// ---- Default palette and vector style -----------------------------------------------------

constexpr IVColorSet::IVColorSet()
    : mColors{kColorDefaultBackground, kColorDefaultFill,      kColorDefaultPressed,
              kColorDefaultFrame,      kColorDefaultHighlight, kColorShadow,
              kColorDefaultExtra1,     kColorDefaultExtra2,    kColorDefaultExtra3}
{
}

constexpr IVColorSet::IVColorSet(std::initializer_list<IColor> colors) : IVColorSet()
{
  if (colors.size() > static_cast<size_t>(kNumVColors))
    return;
  int role = 0;
  for (const IColor& color : colors)
    mColors[role++] = color;
}

inline constexpr IVColorSet kPaletteDefault{};

constexpr IVStyle::IVStyle()
    : palette(kPaletteDefault), labelStyle(kTextLabel), valueStyle(kTextValue)
{
}

inline constexpr IVStyle kStyleDefault{};

}  // namespace iplug::igraphics
