#include "ParamTable.h"

#include "engine/InstrumentParamRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

namespace
{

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
      {0, 15, 27, "AMP", "AMP"},      {1, 40, 51, "SATURATION", "SAT"},
      {2, 52, 63, "SYMMETRY", "SYM"}, {3, 28, 39, "SHAPING", "SHA"},
      {4, 64, 76, "FM", "FM"},        {5, 77, 88, "FILTER", "FIL"},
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
    EXPECT_NE(GetParamGroup(c.firstParam - 1), c.group);
    EXPECT_NE(GetParamGroup(c.lastParam + 1), c.group);
  }

  // The global parameters and the reverb belong to no group; only the reverb has a group name.
  for (int i : {-1, 0, 7, 8, 12, 13, 14, 89})
  {
    SCOPED_TRACE("index " + std::to_string(i));
    EXPECT_EQ(GetParamGroup(i), kGroupNone);
    const bool reverb = i >= 8 && i <= 12;
    EXPECT_STREQ(GetParamGroupLongName(i), reverb ? "REVERB" : "");
    EXPECT_STREQ(GetParamGroupShortName(i), reverb ? "REV" : "");
  }
  for (int g : {-1, 6, 100})
  {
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
  const NameCase cases[] = {
      {20, "AMP: Sustain level", "AMP Sustain level"},
      {17, "AMP: Peak level", "AMP Peak level"},
      {9, "REVERB: Decay", "REV Decay"},
      {0, "Pitch semi", "Pitch semi"},
      {30, "SHAPING: Peak level", "SHA Peak level"},
      {51, "SATURATION: Flip", "SAT Flip"},
      {88, "FILTER: Resonance", "FIL Resonance"},
  };
  for (const NameCase& c : cases)
  {
    EXPECT_EQ(TextOr(GetParamDisplayName(c.index)), c.displayName);
    EXPECT_EQ(TextOr(GetParamHostName(c.index)), c.hostName);
  }
}

TEST(ParamTable, NameBuffersAreSeparatePerFunctionAndThread)
{
  const char* display = GetParamDisplayName(20);
  const char* host = GetParamHostName(30);
  std::thread other(
      []
      {
        GetParamDisplayName(88);
        GetParamHostName(88);
      });
  other.join();
  EXPECT_STREQ(display, "AMP: Sustain level");
  EXPECT_STREQ(host, "SHA Peak level");
}

TEST(ParamTable, KeyedRecordsOverrideTheGroupRecords)
{
  // AMP and FILTER have records of their own at some positions: their help texts are empty
  // where the other groups share one.
  EXPECT_STREQ(GetParamHelpText(17), "");
  EXPECT_STREQ(GetParamHelpText(20), "");
  EXPECT_STREQ(GetParamHelpText(30), "Level after attack phase");
  EXPECT_STREQ(GetParamHelpText(82), "");
  EXPECT_STREQ(GetParamHelpText(45), "Level after decay phase until key off");
  EXPECT_EQ(FindParamDescriptor(30), FindParamDescriptor(42));
  EXPECT_NE(FindParamDescriptor(17), FindParamDescriptor(30));
  // AMP's fixed peak and idle level: the values the engine starts from agree with the value 0
  // the host reports for these unnamed parameters.
  EXPECT_EQ(GetParamDefault(17), 0.0);
  EXPECT_EQ(GetParamDefault(23), 0.0);
}

TEST(ParamTable, IndexOutsideTheTableHasNoDescriptor)
{
  for (int i : {89, 90, 1000, -1, -89})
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
  const TextCase cases[] = {
      {0, 0, "-24"},  {0, 14, "-10"}, {0, 15, "-09"}, {0, 23, "-01"}, {0, 24, "+00"},
      {0, 25, "+01"}, {0, 33, "+09"}, {0, 34, "+10"}, {0, 48, "+24"}, {2, 0, "-12"},
      {2, 11, "-01"}, {2, 12, "+00"}, {2, 14, "+02"}, {2, 24, "+12"}, {13, 0, "1x"},
      {13, 1, "2x"},  {13, 2, "4x"},  {13, 3, "8x"},  {13, 4, "16x"}, {14, 0, "1"},
      {14, 3, "4"},   {14, 7, "8"},   {75, 0, "01"},  {75, 8, "09"},  {75, 9, "10"},
      {75, 15, "16"}, {76, 0, "01"},  {76, 15, "16"}, {39, 0, "off"}, {39, 1, "on"},
      {51, 0, "off"}, {51, 1, "on"},  {63, 0, "off"}, {63, 1, "on"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(TextOr(GetParamValueText(c.index, c.value)), c.text)
        << "parameter " << c.index << " value " << c.value;

  for (int i : {0, 2, 13, 14, 75, 76, 39, 51, 63})
  {
    SCOPED_TRACE("parameter " + std::to_string(i));
    const int count = GetParamValueTextCount(i);
    ASSERT_GT(count, 0);
    EXPECT_EQ(GetParamValueText(i, -1), nullptr);
    EXPECT_EQ(GetParamValueText(i, count), nullptr);
    // Texts are parsed back to values, so no two may be alike; the default must have one.
    std::set<std::string> distinct;
    for (int v = 0; v < count; ++v)
      distinct.insert(TextOr(GetParamValueText(i, v)));
    EXPECT_EQ(int(distinct.size()), count);
    EXPECT_NE(GetParamValueText(i, int(GetParamDefault(i))), nullptr);
  }

  EXPECT_EQ(GetParamValueTextCount(1), 0);
  EXPECT_EQ(GetParamValueText(1, 0), nullptr);
}

}  // namespace
