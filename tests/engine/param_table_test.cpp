/*
 * Checks the parameter table's lookup functions against an expected row for each parameter and
 * against small hand-written case tables. One test walks kInstrumentParamRows and puts each row's
 * index to the lookups; the others pin down what that walk leaves open, such as group borders,
 * name prefixes, records shared between groups, value texts and indices outside the table. Lookups
 * are addressed by parameter index, so the cases that name a first and last parameter also depend
 * on the order of the index constants. Names are compared right after they are fetched, except in
 * the test that keeps two of them across further calls.
 */
#include "ParamTable.h"

#include "engine/InstrumentParamRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

namespace
{

// Lets EXPECT_EQ compare text instead of addresses, and keeps a null away from the std::string
// constructor, where it would be undefined behaviour. Null and empty stay distinct: "" remains "",
// while null becomes "(null)" and shows up as that in a failure message.
std::string TextOr(const char* text, const char* whenNull = "(null)")
{
  return text ? text : whenNull;
}

TEST(ParamTable, ResolvedTableMatchesTheParameterList)
{
  for (const InstrumentParamRow& row : kInstrumentParamRows)
  {
    SCOPED_TRACE("parameter " + std::to_string(row.index));
    const ParamDescriptor* d = FindParamDescriptor(row.index);
    // An assertion rather than an expectation, because d is dereferenced below; a missing
    // descriptor ends the whole test, not just this row.
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->mName, row.descriptorName);
    EXPECT_EQ(TextOr(GetParamHelpText(row.index)), row.helpText);

    if (row.setup == kSetupNone)
      continue;  // what the host sees of these is checked against the set-up parameters
    EXPECT_EQ(TextOr(GetParamHostName(row.index)), row.paramName);
    EXPECT_STREQ(GetParamGroupLongName(row.index), row.paramGroup);
    EXPECT_EQ(GetParamDefault(row.index), row.defaultValue);
    EXPECT_EQ(IsParamDoubleType(row.index), row.setup == kSetupDouble);
    EXPECT_EQ(GetParamValueTextCount(row.index), row.valueCount);
    // Rows with kSetupNone have already left the loop, so the last branch stands for any setup
    // that is neither double nor enum.
    const int expectedKind = row.setup == kSetupDouble ? kParamContinuous
                             : row.setup == kSetupEnum ? kParamEnumerated
                                                       : kParamTwoState;
    EXPECT_EQ(d->mKind, expectedKind);
  }
}

TEST(ParamTable, GroupsByNumberAndByIndexRange)
{
  struct GroupCase
  {
    int group;
    int firstParam;
    int lastParam;
    const char* longName;
    const char* shortName;
  };
  const GroupCase groups[] = {
      {kGroupAmp, kParamAmpAttackTime, kParamAmpDrive, "AMP", "AMP"},
      {kGroupSaturation, kParamSaturationAttackTime, kParamSaturationFlip, "SATURATION", "SAT"},
      {kGroupSymmetry, kParamSymmetryAttackTime, kParamSymmetryWaveform, "SYMMETRY", "SYM"},
      {kGroupShaping, kParamShapingAttackTime, kParamShapingFlip, "SHAPING", "SHA"},
      {kGroupFm, kParamFmAttackTime, kParamFmDivider, "FM", "FM"},
      {kGroupFilter, kParamFilterAttackTime, kParamFilterResonance, "FILTER", "FIL"},
  };
  for (const GroupCase& c : groups)
  {
    SCOPED_TRACE("group " + std::to_string(c.group));
    EXPECT_EQ(GetGroupFirstParam(c.group), c.firstParam);
    EXPECT_STREQ(GetGroupLongName(c.group), c.longName);
    for (int i : {c.firstParam, c.lastParam})
    {
      EXPECT_EQ(GetParamGroup(i), c.group) << "index " << i;
      EXPECT_STREQ(GetParamGroupLongName(i), c.longName);
      EXPECT_STREQ(GetParamGroupShortName(i), c.shortName);
    }
    // The two ends above show that the range is not too short; the neighbours just outside show
    // that it is not too long. A parameter added at either end of a group therefore needs its case
    // here updated.
    EXPECT_NE(GetParamGroup(c.firstParam - 1), c.group);
    EXPECT_NE(GetParamGroup(c.lastParam + 1), c.group);
  }

  // The global parameters and the reverb belong to no group; only the reverb has a group name.
  const int outsideGroups[] = {-1,
                               kParamPitchSemi,
                               kParamVelocityAmp,
                               kParamReverbAmount,
                               kParamReverbDecayDiffusion,
                               kParamEnvelopeLength,
                               kParamNumVoices,
                               kNumInstrumentParams};
  for (int i : outsideGroups)
  {
    SCOPED_TRACE("index " + std::to_string(i));
    EXPECT_EQ(GetParamGroup(i), kGroupNone);
    // Relies on the reverb parameters having consecutive indices, both ends included.
    // kParamReverbAmount thus expects "REVERB" and "REV" although its group is kGroupNone, while
    // -1 expects empty names.
    const bool reverb = i >= kParamReverbAmount && i <= kParamReverbDecayDiffusion;
    EXPECT_STREQ(GetParamGroupLongName(i), reverb ? "REVERB" : "");
    EXPECT_STREQ(GetParamGroupShortName(i), reverb ? "REV" : "");
  }
  for (int g : {-1, 6, 100})
  {
    // An unknown group gives -1 for the index but an empty string for the name, not null;
    // EXPECT_STREQ tells those two apart.
    EXPECT_EQ(GetGroupFirstParam(g), -1);
    EXPECT_STREQ(GetGroupLongName(g), "");
  }
}

TEST(ParamTable, DisplayAndHostNames)
{
  struct NameCase
  {
    int index;
    const char* displayName;
    const char* hostName;
  };
  // The display name takes the long group name and a colon, the host name the short one and a
  // space: "SHAPING: Peak level" against "SHA Peak level". Without a group name, as for
  // kParamPitchSemi, neither prefix nor separator appears.
  const NameCase cases[] = {
      {kParamAmpSustainLevel, "AMP: Sustain level", "AMP Sustain level"},
      {kParamAmpPeakLevel, "AMP: Peak level", "AMP Peak level"},
      {kParamReverbDecay, "REVERB: Decay", "REV Decay"},
      {kParamPitchSemi, "Pitch semi", "Pitch semi"},
      {kParamShapingPeakLevel, "SHAPING: Peak level", "SHA Peak level"},
      {kParamSaturationFlip, "SATURATION: Flip", "SAT Flip"},
      {kParamFilterResonance, "FILTER: Resonance", "FIL Resonance"},
  };
  for (const NameCase& c : cases)
  {
    EXPECT_EQ(TextOr(GetParamDisplayName(c.index)), c.displayName);
    EXPECT_EQ(TextOr(GetParamHostName(c.index)), c.hostName);
  }
}

TEST(ParamTable, NameBuffersAreSeparatePerFunctionAndThread)
{
  // Both pointers are held while the other thread asks the same two functions for a different
  // parameter. A buffer shared between the functions or between threads would change one of the
  // texts before it is compared.
  const char* display = GetParamDisplayName(kParamAmpSustainLevel);
  const char* host = GetParamHostName(kParamShapingPeakLevel);
  std::thread other(
      []
      {
        GetParamDisplayName(kParamFilterResonance);
        GetParamHostName(kParamFilterResonance);
      });
  // Joining first makes sure the other thread's calls are finished when the texts are read.
  other.join();
  EXPECT_STREQ(display, "AMP: Sustain level");
  EXPECT_STREQ(host, "SHA Peak level");
}

TEST(ParamTable, KeyedRecordsOverrideTheGroupRecords)
{
  // AMP and FILTER have records of their own at some positions: their help texts are empty
  // where the other groups share one.
  EXPECT_STREQ(GetParamHelpText(kParamAmpPeakLevel), "");
  EXPECT_STREQ(GetParamHelpText(kParamAmpSustainLevel), "");
  EXPECT_STREQ(GetParamHelpText(kParamShapingPeakLevel), "Level after attack phase");
  EXPECT_STREQ(GetParamHelpText(kParamFilterSustainLevel), "");
  EXPECT_STREQ(GetParamHelpText(kParamSaturationSustainLevel),
               "Level after decay phase until key off");
  // Compares addresses: the two groups must use the very same record at this position, not two
  // records with equal contents.
  EXPECT_EQ(FindParamDescriptor(kParamShapingPeakLevel),
            FindParamDescriptor(kParamSaturationPeakLevel));
  EXPECT_NE(FindParamDescriptor(kParamAmpPeakLevel), FindParamDescriptor(kParamShapingPeakLevel));
  // AMP's fixed peak and idle level: the values the engine starts from agree with the value 0
  // the host reports for these unnamed parameters.
  EXPECT_EQ(GetParamDefault(kParamAmpPeakLevel), 0.0);
  EXPECT_EQ(GetParamDefault(kParamAmpIdleLevel), 0.0);
}

TEST(ParamTable, IndexOutsideTheTableHasNoDescriptor)
{
  // kNumInstrumentParams is the first index past the end. Text lookups answer null here, unlike
  // the group name functions, which return "" for such an index.
  for (int i : {kNumInstrumentParams, 90, 1000, -1, -89})
  {
    SCOPED_TRACE("index " + std::to_string(i));
    EXPECT_EQ(FindParamDescriptor(i), nullptr);
    EXPECT_EQ(GetParamHelpText(i), nullptr);
    EXPECT_EQ(GetParamDisplayName(i), nullptr);
    EXPECT_EQ(GetParamHostName(i), nullptr);
    EXPECT_EQ(GetParamDefault(i), 0.0);
    EXPECT_FALSE(IsParamDoubleType(i));
    EXPECT_EQ(GetParamValueTextCount(i), 0);
    EXPECT_EQ(GetParamValueText(i, 0), nullptr);
  }
}

TEST(ParamTable, ValueTextsOfEnumeratedAndTwoStateParameters)
{
  struct TextCase
  {
    int index;
    int value;
    const char* text;
  };
  // The cases sit where sign or digit count changes. Pitch semi shows value - 24 with a sign and
  // two digits, so 14 gives "-10", 15 gives "-09" and 24 gives "+00"; pitch bend subtracts 12. The
  // FM parameters show value + 1 padded to two digits, the voice count the same without padding,
  // and envelope length doubles with each step.
  const TextCase cases[] = {
      {kParamPitchSemi, 0, "-24"},        {kParamPitchSemi, 14, "-10"},
      {kParamPitchSemi, 15, "-09"},       {kParamPitchSemi, 23, "-01"},
      {kParamPitchSemi, 24, "+00"},       {kParamPitchSemi, 25, "+01"},
      {kParamPitchSemi, 33, "+09"},       {kParamPitchSemi, 34, "+10"},
      {kParamPitchSemi, 48, "+24"},       {kParamPitchBend, 0, "-12"},
      {kParamPitchBend, 11, "-01"},       {kParamPitchBend, 12, "+00"},
      {kParamPitchBend, 14, "+02"},       {kParamPitchBend, 24, "+12"},
      {kParamEnvelopeLength, 0, "1x"},    {kParamEnvelopeLength, 1, "2x"},
      {kParamEnvelopeLength, 2, "4x"},    {kParamEnvelopeLength, 3, "8x"},
      {kParamEnvelopeLength, 4, "16x"},   {kParamNumVoices, 0, "1"},
      {kParamNumVoices, 3, "4"},          {kParamNumVoices, 7, "8"},
      {kParamFmMultiplier, 0, "01"},      {kParamFmMultiplier, 8, "09"},
      {kParamFmMultiplier, 9, "10"},      {kParamFmMultiplier, 15, "16"},
      {kParamFmDivider, 0, "01"},         {kParamFmDivider, 15, "16"},
      {kParamShapingFlip, 0, "off"},      {kParamShapingFlip, 1, "on"},
      {kParamSaturationFlip, 0, "off"},   {kParamSaturationFlip, 1, "on"},
      {kParamSymmetryWaveform, 0, "off"}, {kParamSymmetryWaveform, 1, "on"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(TextOr(GetParamValueText(c.index, c.value)), c.text)
        << "parameter " << c.index << " value " << c.value;

  for (int i :
       {kParamPitchSemi, kParamPitchBend, kParamEnvelopeLength, kParamNumVoices, kParamFmMultiplier,
        kParamFmDivider, kParamShapingFlip, kParamSaturationFlip, kParamSymmetryWaveform})
  {
    SCOPED_TRACE("parameter " + std::to_string(i));
    const int count = GetParamValueTextCount(i);
    // Valid values run from 0 to count - 1; the checks below probe one step beyond each end, so a
    // zero count has to stop the test here.
    ASSERT_GT(count, 0);
    EXPECT_EQ(GetParamValueText(i, -1), nullptr);
    EXPECT_EQ(GetParamValueText(i, count), nullptr);
    // Texts are parsed back to values, so no two may be alike; the default must have one.
    std::set<std::string> distinct;
    for (int v = 0; v < count; ++v)
      distinct.insert(TextOr(GetParamValueText(i, v)));
    EXPECT_EQ(int(distinct.size()), count);
    // The default is stored as a double and cut to an int to serve as the value, so it must fall
    // within 0 to count - 1.
    EXPECT_NE(GetParamValueText(i, int(GetParamDefault(i))), nullptr);
  }

  // A parameter can be in the table and still have no value texts; it then answers like an unknown
  // index, with count 0 and null even for value 0.
  EXPECT_EQ(GetParamValueTextCount(kParamPitchFine), 0);
  EXPECT_EQ(GetParamValueText(kParamPitchFine, 0), nullptr);
}

}  // namespace
