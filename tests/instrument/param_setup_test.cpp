/*
 * Runs SetupInstrumentParams on a full set of parameters and compares the result with the
 * parameter table and with texts written out by hand. Each test builds its own InstrumentParams,
 * hands over its pointer list and then reads the parameters behind those pointers. Value texts are
 * checked in both directions, from value to text and back, and a list that is too short or has a
 * gap must be refused as a whole.
 */
#include "IPlugParameter.h"
#include "InstrumentParamSetup.h"
#include "ParamTable.h"

#include "engine/InstrumentParamRows.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

using iplug::IParam;

struct InstrumentParams
{
  // The pointers refer to this object's own params, so a copy of the struct would still point into
  // the original.
  InstrumentParams()
  {
    for (int i = 0; i < kNumInstrumentParams; ++i)
      pointers[i] = &params[i];
  }

  std::string ValueText(int index, double value)
  {
    WDL_StringBuf text;
    params[index].WriteValueText(value, false, text);
    return text.Get();
  }

  std::array<IParam, kNumInstrumentParams> params;
  std::array<IParam*, kNumInstrumentParams> pointers;
};

struct ExpectedSetup
{
  IParam::EValueKind kind;
  double max;
  double step;
  int optionBits;
};

// Derives the range from the row: an enum with 8 texts runs from 0 to 7 in steps of 1, while a
// double runs from 0 to 1 in steps of 0.0001.
ExpectedSetup ExpectedFor(const InstrumentParamRow& row)
{
  switch (row.setup)
  {
    case kSetupDouble:
      return {IParam::kKindDouble, 1.0, 0.0001, 0};
    case kSetupEnum:
      return {IParam::kKindEnum, row.valueCount - 1.0, 1.0, IParam::kFlagStepped};
    case kSetupBool:
      return {IParam::kKindBool, 1.0, 1.0, IParam::kFlagStepped};
    // Rows without set-up leave the switch and expect an unset parameter with range 0 to 1 and
    // step 1.
    case kSetupNone:
      break;
  }
  return {IParam::kKindUnset, 1.0, 1.0, 0};
}

TEST(InstrumentParamSetup, SetUpParametersMatchTheParameterList)
{
  InstrumentParams p;
  ASSERT_TRUE(SetupInstrumentParams(p.pointers));

  for (const InstrumentParamRow& row : kInstrumentParamRows)
  {
    SCOPED_TRACE("parameter " + std::to_string(row.index));
    const IParam& param = p.params[row.index];
    const ExpectedSetup expected = ExpectedFor(row);
    EXPECT_STREQ(param.NameString(), row.paramName);
    EXPECT_STREQ(param.GroupString(), row.paramGroup);
    EXPECT_EQ(param.Kind(), expected.kind);
    EXPECT_EQ(param.Min(), 0.0);
    EXPECT_EQ(param.Max(), expected.max);
    EXPECT_EQ(param.Step(), expected.step);
    EXPECT_EQ(param.OptionBits(), expected.optionBits);
    EXPECT_EQ(param.Default(), row.defaultValue);
    EXPECT_EQ(param.Value(), row.defaultValue);
    EXPECT_EQ(param.UnitCode(), IParam::kUnitCustom);
    EXPECT_STREQ(param.Label(), "");
    EXPECT_EQ(param.GetShape().CurveDisplayKind(), IParam::kDisplayLinear);

    // Asserted, so the loop below doesn't ask for texts the parameter lacks.
    ASSERT_EQ(param.CountDisplayTexts(), row.valueCount);
    for (int v = 0; v < row.valueCount; ++v)
    {
      // Starts at -1, which no index equals, so a call that leaves it untouched fails the
      // comparison.
      double value = -1.0;
      EXPECT_STREQ(param.DisplayTextAt(v, &value), GetParamValueText(row.index, v));
      EXPECT_EQ(value, v);
    }
  }
}

TEST(InstrumentParamSetup, DefaultsReadAsTheirValueTexts)
{
  InstrumentParams p;
  ASSERT_TRUE(SetupInstrumentParams(p.pointers));
  struct Case
  {
    int index;
    const char* text;
  };
  const Case cases[] = {
      {kParamPitchSemi, "+00"},      {kParamPitchBend, "+02"},      {kParamEnvelopeLength, "1x"},
      {kParamNumVoices, "4"},        {kParamFmMultiplier, "01"},    {kParamFmDivider, "01"},
      {kParamShapingFlip, "off"},    {kParamSaturationFlip, "off"}, {kParamPitchFine, "0.5000"},
      {kParamReverbDecay, "0.7000"}, {kParamAmpPeakLevel, "0"},     {kParamSymmetryWaveform, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.ValueText(c.index, p.params[c.index].Value()), c.text) << "parameter " << c.index;
}

TEST(InstrumentParamSetup, ValueTextsParseBackToTheirValues)
{
  InstrumentParams p;
  ASSERT_TRUE(SetupInstrumentParams(p.pointers));
  // Values are positions in the text list, not the numbers shown: "-24" is 0, so "+00" is 24.
  struct Case
  {
    int index;
    const char* text;
    double value;
  };
  // "Num Voices" reads one above its value: its texts must win over reading the number.
  const Case cases[] = {
      {kParamNumVoices, "1", 0.0},        {kParamNumVoices, "4", 3.0},
      {kParamNumVoices, "8", 7.0},        {kParamPitchSemi, "-24", 0.0},
      {kParamPitchSemi, "+00", 24.0},     {kParamPitchBend, "+12", 24.0},
      {kParamEnvelopeLength, "16x", 4.0}, {kParamFmDivider, "16", 15.0},
      {kParamShapingFlip, "on", 1.0},     {kParamSaturationFlip, "off", 0.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.params[c.index].ParseValueText(c.text), c.value)
        << "parameter " << c.index << " text " << c.text;
}

TEST(InstrumentParamSetup, RefusesAnIncompleteParameterList)
{
  InstrumentParams p;
  // These pointers are all valid, so the length alone must cause the refusal.
  EXPECT_FALSE(SetupInstrumentParams(std::span(p.pointers).first(88)));
  // The gap is in the middle: the loop below requires that parameters 0 to 39 are still untouched,
  // so the list has to be checked before anything is written.
  p.pointers[40] = nullptr;
  EXPECT_FALSE(SetupInstrumentParams(p.pointers));
  for (const IParam& param : p.params)
  {
    EXPECT_EQ(param.Kind(), IParam::kKindUnset);
    EXPECT_STREQ(param.NameString(), "");
  }
}

}  // namespace
