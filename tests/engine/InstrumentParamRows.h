/*
 * Writes out 89 parameters, indices 0 to 88, as constant data that code can loop over without
 * building a plug-in. In a row, the setup kind decides how the value count and the default are to
 * be read, and whether the parameter name and group are filled in. The table is inline constexpr,
 * so several source files can include it, and it has no state that changes. The static_assert at
 * the end ties the number of rows to kNumInstrumentParams, so a parameter added or removed on one
 * side alone stops the build.
 */
#pragma once
#include <iterator>

#include "ParamIndex.h"

// The instrument's parameters as the host sees them once the plug-in has set them up, one row
// per index: the descriptor's name, the parameter's name and group, how it is set up, its number
// of values (enumerated and two-state), its default and its help text.

enum ESetup
{
  // Rows of this kind carry a valueCount of 0, because the range is continuous and there is
  // nothing to count. The default is a position in 0..1: 0.35 for a decay curve is step 3500 of
  // 10000.
  kSetupDouble,  // continuous, 0..1, step 0.0001
  // The default is the number of the chosen value, not a fraction of the range. Row 0 has 49
  // values, so they run 0..48 and its default 24 is the middle one; row 14 has 8 values, 0..7, and
  // starts at 3.
  kSetupEnum,    // 0..count-1, step 1, one text per value
  // Used by the two Flip rows, 39 and 51. Their count is written as 2 although the kind already
  // implies it, and their default 0 means "off".
  kSetupBool,    // 0..1, step 1, "off" and "on"
  // Rows 17, 23, 24, 25 and 63 are of this kind. They keep their place so that later indices do
  // not shift, with an empty parameter name and group, no values and a default of 0. The
  // descriptor's name is still given, and rows 24, 25 and 63 have a help text too.
  kSetupNone     // left as constructed
};

// A plain aggregate, filled by position in the table below, so the order of the fields is part of
// the format. Swapping two neighbouring text fields would still compile and would put the texts in
// the wrong places; a new field in the middle means editing every row.
struct InstrumentParamRow
{
  // Equal to the row's position in the array, counting from 0. The static_assert compares only the
  // number of rows, so this match has to be kept by hand when rows are inserted or moved.
  int index;
  // The short name without its group, so it does not identify a parameter by itself: "Attack time"
  // stands in rows 15, 28, 40, 52, 64 and 77. It is filled in even where the parameter was never
  // set up.
  const char* descriptorName;
  // For a grouped parameter this is a short form of the group, a space and the descriptor's name:
  // "SHAPING" and "Attack time" give "SHA Attack time". Without a group it equals the descriptor's
  // name, as in row 0, and for kSetupNone it is empty.
  const char* paramName;
  // Empty in two cases: for parameters that belong to no group, such as rows 0 to 7, and for the
  // kSetupNone rows, even where the neighbours have a group. Row 17 is blank between AMP rows.
  const char* paramGroup;
  // Read this before the two numbers that follow, since a 0 in them means something different for
  // each kind.
  ESetup setup;
  // The number of values, not the highest one: the top value is valueCount - 1. It is 0 for
  // kSetupDouble and kSetupNone, so a loop over the values or a division by the count has to leave
  // those kinds out.
  int valueCount;
  // In the parameter's own units, not normalized: 24 in row 0 is a value number, 0.5 in row 1 a
  // position in 0..1. Whole numbers in the table convert to double exactly.
  double defaultValue;
  // An empty string, not a null pointer, where there is no help, so the field can be compared as
  // text in every row. The same sentence may serve several groups.
  const char* helpText;
};

// One row a line, as check_params_json.py reads it too.
// clang-format off
inline constexpr InstrumentParamRow kInstrumentParamRows[] = {
  {0, "Pitch semi", "Pitch semi", "", kSetupEnum, 49, 24, ""},
  {1, "Pitch fine", "Pitch fine", "", kSetupDouble, 0, 0.5, ""},
  {2, "Pitch bend", "Pitch bend", "", kSetupEnum, 25, 14, ""},
  {3, "Vibrato amount", "Vibrato amount", "", kSetupDouble, 0, 0.0, ""},
  {4, "Vibrato speed", "Vibrato speed", "", kSetupDouble, 0, 0.5, ""},
  {5, "Vibrato wheel", "Vibrato wheel", "", kSetupDouble, 0, 0.5, ""},
  {6, "Velocity peak", "Velocity peak", "", kSetupDouble, 0, 0.0, "How much velocity affects envelope peak"},
  {7, "Velocity amp", "Velocity amp", "", kSetupDouble, 0, 0.0, "How much velocity affects amplitude"},
  {8, "Amount", "REV Amount", "REVERB", kSetupDouble, 0, 0.0, ""},
  {9, "Decay", "REV Decay", "REVERB", kSetupDouble, 0, 0.7, ""},
  {10, "Damping", "REV Damping", "REVERB", kSetupDouble, 0, 1.0, ""},
  {11, "Pre-delay", "REV Pre-delay", "REVERB", kSetupDouble, 0, 0.5, ""},
  {12, "Decay diffusion", "REV Decay diffusion", "REVERB", kSetupDouble, 0, 0.5, ""},
  {13, "Envelope length", "Envelope length", "", kSetupEnum, 5, 0, "Master multiplier for envelope length"},
  {14, "Num Voices", "Num Voices", "", kSetupEnum, 8, 3, "Maximum polyphony"},
  {15, "Attack time", "AMP Attack time", "AMP", kSetupDouble, 0, 0.0, "Time to reach peak level after key on"},
  {16, "Attack curve", "AMP Attack curve", "AMP", kSetupDouble, 0, 0.5, "Shape of attack"},
  {17, "Peak level", "", "", kSetupNone, 0, 0, ""},
  {18, "Decay time", "AMP Decay time", "AMP", kSetupDouble, 0, 0.5, "Time to reach sustain level after peak"},
  {19, "Decay curve", "AMP Decay curve", "AMP", kSetupDouble, 0, 0.35, "Shape of decay"},
  {20, "Sustain level", "AMP Sustain level", "AMP", kSetupDouble, 0, 1.0, ""},
  {21, "Release time", "AMP Release time", "AMP", kSetupDouble, 0, 0.25, ""},
  {22, "Release curve", "AMP Release curve", "AMP", kSetupDouble, 0, 0.25, ""},
  {23, "Idle level", "", "", kSetupNone, 0, 0, ""},
  {24, "LFO amount", "", "", kSetupNone, 0, 0, "Counter-clockwise = mono, clockwise = stereo"},
  {25, "LFO rate", "", "", kSetupNone, 0, 0, "Speed of low frequency oscillator"},
  {26, "Master volume", "AMP Master volume", "AMP", kSetupDouble, 0, 0.5, ""},
  {27, "Drive", "AMP Drive", "AMP", kSetupDouble, 0, 0.0, "Distorts the filtered signal before amp envelope"},
  {28, "Attack time", "SHA Attack time", "SHAPING", kSetupDouble, 0, 0.0, "Time to reach peak level after key on"},
  {29, "Attack curve", "SHA Attack curve", "SHAPING", kSetupDouble, 0, 0.5, "Shape of attack"},
  {30, "Peak level", "SHA Peak level", "SHAPING", kSetupDouble, 0, 0.5, "Level after attack phase"},
  {31, "Decay time", "SHA Decay time", "SHAPING", kSetupDouble, 0, 0.5, "Time to reach sustain level after peak"},
  {32, "Decay curve", "SHA Decay curve", "SHAPING", kSetupDouble, 0, 0.35, "Shape of decay"},
  {33, "Sustain level", "SHA Sustain level", "SHAPING", kSetupDouble, 0, 0.5, "Level after decay phase until key off"},
  {34, "Release time", "SHA Release time", "SHAPING", kSetupDouble, 0, 0.5, "Time to reach idle level after key off"},
  {35, "Release curve", "SHA Release curve", "SHAPING", kSetupDouble, 0, 0.5, "Shape of release"},
  {36, "Idle level", "SHA Idle level", "SHAPING", kSetupDouble, 0, 0.5, "Level after release phase"},
  {37, "LFO amount", "SHA LFO amount", "SHAPING", kSetupDouble, 0, 0.5, "Counter-clockwise = mono, clockwise = stereo"},
  {38, "LFO rate", "SHA LFO rate", "SHAPING", kSetupDouble, 0, 0.5, "Speed of low frequency oscillator"},
  {39, "Flip", "SHA Flip", "SHAPING", kSetupBool, 2, 0, "Reverse modifier on downward slope"},
  {40, "Attack time", "SAT Attack time", "SATURATION", kSetupDouble, 0, 0.0, "Time to reach peak level after key on"},
  {41, "Attack curve", "SAT Attack curve", "SATURATION", kSetupDouble, 0, 0.5, "Shape of attack"},
  {42, "Peak level", "SAT Peak level", "SATURATION", kSetupDouble, 0, 0.5, "Level after attack phase"},
  {43, "Decay time", "SAT Decay time", "SATURATION", kSetupDouble, 0, 0.5, "Time to reach sustain level after peak"},
  {44, "Decay curve", "SAT Decay curve", "SATURATION", kSetupDouble, 0, 0.35, "Shape of decay"},
  {45, "Sustain level", "SAT Sustain level", "SATURATION", kSetupDouble, 0, 0.5, "Level after decay phase until key off"},
  {46, "Release time", "SAT Release time", "SATURATION", kSetupDouble, 0, 0.5, "Time to reach idle level after key off"},
  {47, "Release curve", "SAT Release curve", "SATURATION", kSetupDouble, 0, 0.5, "Shape of release"},
  {48, "Idle level", "SAT Idle level", "SATURATION", kSetupDouble, 0, 0.5, "Level after release phase"},
  {49, "LFO amount", "SAT LFO amount", "SATURATION", kSetupDouble, 0, 0.5, "Counter-clockwise = mono, clockwise = stereo"},
  {50, "LFO rate", "SAT LFO rate", "SATURATION", kSetupDouble, 0, 0.5, "Speed of low frequency oscillator"},
  {51, "Flip", "SAT Flip", "SATURATION", kSetupBool, 2, 0, "Reverse modifier on downward slope"},
  {52, "Attack time", "SYM Attack time", "SYMMETRY", kSetupDouble, 0, 0.0, "Time to reach peak level after key on"},
  {53, "Attack curve", "SYM Attack curve", "SYMMETRY", kSetupDouble, 0, 0.5, "Shape of attack"},
  {54, "Peak level", "SYM Peak level", "SYMMETRY", kSetupDouble, 0, 0.5, "Level after attack phase"},
  {55, "Decay time", "SYM Decay time", "SYMMETRY", kSetupDouble, 0, 0.5, "Time to reach sustain level after peak"},
  {56, "Decay curve", "SYM Decay curve", "SYMMETRY", kSetupDouble, 0, 0.35, "Shape of decay"},
  {57, "Sustain level", "SYM Sustain level", "SYMMETRY", kSetupDouble, 0, 0.5, "Level after decay phase until key off"},
  {58, "Release time", "SYM Release time", "SYMMETRY", kSetupDouble, 0, 0.5, "Time to reach idle level after key off"},
  {59, "Release curve", "SYM Release curve", "SYMMETRY", kSetupDouble, 0, 0.5, "Shape of release"},
  {60, "Idle level", "SYM Idle level", "SYMMETRY", kSetupDouble, 0, 0.5, "Level after release phase"},
  {61, "LFO amount", "SYM LFO amount", "SYMMETRY", kSetupDouble, 0, 0.5, "Counter-clockwise = mono, clockwise = stereo"},
  {62, "LFO rate", "SYM LFO rate", "SYMMETRY", kSetupDouble, 0, 0.5, "Speed of low frequency oscillator"},
  {63, "Waveform", "", "", kSetupNone, 0, 0, "Change basic wave tri / sin"},
  {64, "Attack time", "FM Attack time", "FM", kSetupDouble, 0, 0.0, "Time to reach peak level after key on"},
  {65, "Attack curve", "FM Attack curve", "FM", kSetupDouble, 0, 0.5, "Shape of attack"},
  {66, "Peak level", "FM Peak level", "FM", kSetupDouble, 0, 0.5, "Level after attack phase"},
  {67, "Decay time", "FM Decay time", "FM", kSetupDouble, 0, 0.5, "Time to reach sustain level after peak"},
  {68, "Decay curve", "FM Decay curve", "FM", kSetupDouble, 0, 0.35, "Shape of decay"},
  {69, "Sustain level", "FM Sustain level", "FM", kSetupDouble, 0, 0.5, "Level after decay phase until key off"},
  {70, "Release time", "FM Release time", "FM", kSetupDouble, 0, 0.5, "Time to reach idle level after key off"},
  {71, "Release curve", "FM Release curve", "FM", kSetupDouble, 0, 0.5, "Shape of release"},
  {72, "Idle level", "FM Idle level", "FM", kSetupDouble, 0, 0.5, "Level after release phase"},
  {73, "LFO amount", "FM LFO amount", "FM", kSetupDouble, 0, 0.5, "Counter-clockwise = mono, clockwise = stereo"},
  {74, "LFO rate", "FM LFO rate", "FM", kSetupDouble, 0, 0.5, "Speed of low frequency oscillator"},
  {75, "Multiplier", "FM Multiplier", "FM", kSetupEnum, 16, 0, "Modulator oscillator frequency multiplier"},
  {76, "Divider", "FM Divider", "FM", kSetupEnum, 16, 0, "Modulator oscillator frequency divider"},
  {77, "Attack time", "FIL Attack time", "FILTER", kSetupDouble, 0, 0.0, "Time to reach peak level after key on"},
  {78, "Attack curve", "FIL Attack curve", "FILTER", kSetupDouble, 0, 0.5, "Shape of attack"},
  {79, "Peak level", "FIL Peak level", "FILTER", kSetupDouble, 0, 1.0, ""},
  {80, "Decay time", "FIL Decay time", "FILTER", kSetupDouble, 0, 0.5, "Time to reach sustain level after peak"},
  {81, "Decay curve", "FIL Decay curve", "FILTER", kSetupDouble, 0, 0.35, "Shape of decay"},
  {82, "Sustain level", "FIL Sustain level", "FILTER", kSetupDouble, 0, 1.0, ""},
  {83, "Release time", "FIL Release time", "FILTER", kSetupDouble, 0, 0.5, "Time to reach idle level after key off"},
  {84, "Release curve", "FIL Release curve", "FILTER", kSetupDouble, 0, 0.5, "Shape of release"},
  {85, "Idle level", "FIL Idle level", "FILTER", kSetupDouble, 0, 0.0, ""},
  {86, "LFO amount", "FIL LFO amount", "FILTER", kSetupDouble, 0, 0.5, "Counter-clockwise = mono, clockwise = stereo"},
  {87, "LFO rate", "FIL LFO rate", "FILTER", kSetupDouble, 0, 0.5, "Speed of low frequency oscillator"},
  {88, "Resonance", "FIL Resonance", "FILTER", kSetupDouble, 0, 0.0, ""},
};
// clang-format on
// One row per index of the parameter table.
static_assert(std::size(kInstrumentParamRows) == kNumInstrumentParams);
