/*
 * Checks what the set-up calls of IParam leave behind: kind, range, step, unit, shape, flags,
 * texts and first value, and which arguments they refuse. The tests build their own parameters,
 * run one or more set-ups on them and read the outcome through the getters, so no state passes
 * from one test to the next. Where many inputs share one rule, a table of cases feeds a loop. Two
 * helpers turn a parameter's display texts and the values tied to them into vectors, so that whole
 * lists, order included, are compared at once.
 */
#include "IPlugParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using iplug::IParam;

namespace
{
std::vector<std::string> Texts(const IParam& p)
{
  std::vector<std::string> texts;
  // The index must stay below the count: DisplayTextAt gives null outside it, and a std::string
  // cannot be built from null.
  for (int i = 0; i < p.CountDisplayTexts(); ++i)
    texts.push_back(p.DisplayTextAt(i));
  return texts;
}

std::vector<double> Values(const IParam& p)
{
  std::vector<double> values;
  for (int i = 0; i < p.CountDisplayTexts(); ++i)
  {
    // Preset to a number that no list expected here contains, so an entry whose value was not
    // written shows up as -1 in the comparison.
    double value = -1;
    p.DisplayTextAt(i, &value);
    values.push_back(value);
  }
  return values;
}

TEST(ParamSetup, NewParameterDefaults)
{
  // No set-up has run yet. The range 0 to 1 and the step of 1 are what a reader gets from a
  // parameter that is declared but not set up.
  IParam p;
  EXPECT_EQ(p.Kind(), IParam::kKindUnset);
  EXPECT_EQ(p.UnitCode(), IParam::kUnitCustom);
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_EQ(p.Min(), 0.0);
  EXPECT_EQ(p.Max(), 1.0);
  EXPECT_EQ(p.Step(), 1.0);
  EXPECT_EQ(p.OptionBits(), 0);
  EXPECT_STREQ(p.NameString(), "");
  EXPECT_EQ(p.GetShape().CurveDisplayKind(), IParam::kDisplayLinear);
  EXPECT_EQ(p.CountDisplayTexts(), 0);
}

TEST(ParamSetup, EachOperationSetsKindLabelRangeUnitAndShape)
{
  // One row per set-up call: the call itself, then what the getters must report after it. The rows
  // are filled by position, so a new field has to go into each row at the same place.
  struct Case
  {
    const char* what;
    std::function<bool(IParam&)> setup;
    IParam::EValueKind kind;
    const char* label;
    double min, max, step;
    IParam::EUnitCode unit;
    IParam::EDisplayKind display;
    // True for the bool, int and enum kinds, pitch included. These rows pass no stepped flag, so
    // the set-up has to add it by itself.
    bool stepped;
  };
  const Case cases[] = {
      {"double",
       [](IParam& p)
       {
         return p.SetupDouble("D", 1, -2, 2, 0.5, "u", 0, "G", IParam::ShapePowCurve(3),
                              IParam::kUnitPan);
       },
       IParam::kKindDouble, "u", -2, 2, 0.5, IParam::kUnitPan, IParam::kDisplayCubeRoot, false},
      {"bool", [](IParam& p) { return p.SetupBool("B", true, "", 0, "G", "off", "on"); },
       IParam::kKindBool, "", 0, 1, 1, IParam::kUnitCustom, IParam::kDisplayLinear, true},
      {"int", [](IParam& p) { return p.SetupInt("I", 3, -5, 5, "st"); }, IParam::kKindInt, "st", -5,
       5, 1, IParam::kUnitCustom, IParam::kDisplayLinear, true},
      {"enum",
       [](IParam& p) {
         return p.SetupEnum("E", 1, 3, "lbl", 0, "G", {"a", "b", "c"});
       },
       IParam::kKindEnum, "lbl", 0, 2, 1, IParam::kUnitCustom, IParam::kDisplayLinear, true},
      {"enum list",
       [](IParam& p) {
         return p.SetupEnumList("L", 0, {"x", "y"});
       },
       IParam::kKindEnum, "", 0, 1, 1, IParam::kUnitCustom, IParam::kDisplayLinear, true},
      {"frequency", [](IParam& p) { return p.SetupFrequency("F", 440, 20, 20000, 0.1); },
       IParam::kKindDouble, "Hz", 20, 20000, 0.1, IParam::kUnitFrequency, IParam::kDisplayLog,
       false},
      {"seconds", [](IParam& p) { return p.SetupSeconds("S", 1, 0, 10, 0.01); },
       IParam::kKindDouble, "Seconds", 0, 10, 0.01, IParam::kUnitSeconds, IParam::kDisplayLinear,
       false},
      {"milliseconds", [](IParam& p) { return p.SetupMilliseconds("M", 10, 0, 500); },
       IParam::kKindDouble, "ms", 0, 500, 1, IParam::kUnitMilliseconds, IParam::kDisplayLinear,
       false},
      {"gain", [](IParam& p) { return p.SetupGain("G", 0, -60, 12, 0.1); }, IParam::kKindDouble,
       "dB", -60, 12, 0.1, IParam::kUnitDecibels, IParam::kDisplayLinear, false},
      {"percentage", [](IParam& p) { return p.SetupPercentage("P", 50, 0, 100); },
       IParam::kKindDouble, "%", 0, 100, 1, IParam::kUnitPercent, IParam::kDisplayLinear, false},
      {"degrees", [](IParam& p) { return p.SetupDegrees("R", 0, -180, 180); }, IParam::kKindDouble,
       "degrees", -180, 180, 1, IParam::kUnitDegrees, IParam::kDisplayLinear, false},
      {"pitch", [](IParam& p) { return p.SetupPitch("N", 0, 48, 72); }, IParam::kKindEnum, "", 0,
       24, 1, IParam::kUnitCustom, IParam::kDisplayLinear, true},
  };
  for (const Case& c : cases)
  {
    // A fresh parameter for each row is needed because the kind sticks after the first set-up.
    IParam p;
    // Stops the whole test at the first refused set-up, since the checks below would then only
    // compare the defaults of an untouched parameter.
    ASSERT_TRUE(c.setup(p)) << c.what;
    EXPECT_EQ(p.Kind(), c.kind) << c.what;
    EXPECT_STREQ(p.Label(), c.label) << c.what;
    EXPECT_EQ(p.Min(), c.min) << c.what;
    EXPECT_EQ(p.Max(), c.max) << c.what;
    EXPECT_EQ(p.Step(), c.step) << c.what;
    EXPECT_EQ(p.UnitCode(), c.unit) << c.what;
    EXPECT_EQ(p.GetShape().CurveDisplayKind(), c.display) << c.what;
    EXPECT_EQ(p.HasFlag(IParam::kFlagStepped), c.stepped) << c.what;
  }
}

TEST(ParamSetup, DefaultIsSnappedAndClampedAndRangeSpansAtLeastOneStep)
{
  // Sixteen values run from 0 to 15, so a default of 20 is stored as 15.
  IParam e;
  e.SetupEnum("E", 20, 16, "", 0, "");
  EXPECT_EQ(e.Value(), 15);
  EXPECT_EQ(e.Default(), 20);  // kept as given, but a reset stores what set-up stored
  e.Set(3);
  e.SetToDefault();
  EXPECT_EQ(e.Value(), 15);

  IParam b;
  b.SetupBool("B", true, "", 0, "", "off", "on");
  EXPECT_EQ(b.Value(), 1);

  IParam stepped;
  // 0.74 / 0.25 is 2.96 steps, which rounds to 3 and gives 0.75.
  stepped.SetupDouble("S", 0.74, 0, 1, 0.25, "", IParam::kFlagStepped);
  EXPECT_EQ(stepped.Value(), 0.75);

  IParam empty;
  // A maximum that is not above the minimum is replaced by minimum plus step: here 0 + 1 = 1, so
  // the range has a width to divide by.
  empty.SetupDouble("Z", 0, 0, 0, 1);
  EXPECT_EQ(empty.Max(), 1);
  IParam inverted;
  // The same rule with the ends swapped: 5 + 1 = 6 replaces the 2. The default 0 then lies below
  // the range and is raised to 5.
  inverted.SetupInt("I", 0, 5, 2);
  EXPECT_EQ(inverted.Min(), 5);
  EXPECT_EQ(inverted.Max(), 6);
  EXPECT_EQ(inverted.Value(), 5);
}

TEST(ParamSetup, DecimalsFollowTheStep)
{
  // The count is how many decimals the step needs to be written out, with 6 as the ceiling: 0.25
  // needs 2, while 1e-7 and a third would need more than 6 and get 6.
  const struct
  {
    double step;
    int decimals;
  } cases[] = {{1, 0},     {5, 0},      {0.5, 1},     {0.01, 2}, {0.25, 2},
               {0.001, 3}, {0.0001, 4}, {0.00001, 5}, {1e-7, 6}, {1.0 / 3.0, 6}};
  for (const auto& c : cases)
  {
    IParam p;
    p.SetupDouble("D", 0, 0, 10, c.step);
    EXPECT_EQ(p.Decimals(), c.decimals) << c.step;
  }
}

TEST(ParamSetup, KindIsSetOnlyOnce)
{
  IParam p;
  p.SetupBool("B", false, "", 0, "", "off", "on");
  // The second set-up succeeds in moving the range to 0 to 10, yet the kind stays bool. A
  // parameter should therefore not be reused for another kind.
  p.SetupDouble("D", 0.5, 0, 10, 0.1);
  EXPECT_EQ(p.Kind(), IParam::kKindBool);
  EXPECT_EQ(p.Max(), 10);
  EXPECT_EQ(p.CountDisplayTexts(), 2);  // display texts outlive a second set-up
}

TEST(ParamSetup, UnusableArgumentsAreRefusedAndLeaveTheParameterAsItWas)
{
  // Named here because the lambdas below capture them by reference; both live until the loop at
  // the end of the test is done.
  const double nan = std::nan(""), inf = INFINITY;
  const std::function<bool(IParam&)> bad[] = {
      [](IParam& p) { return p.SetupDouble("x", 0, 0, 1, 0); },
      [](IParam& p) { return p.SetupDouble("x", 0, 0, 1, -0.5); },
      [&](IParam& p) { return p.SetupDouble("x", 0, 0, 1, nan); },
      [&](IParam& p) { return p.SetupDouble("x", nan, 0, 1, 0.1); },
      [&](IParam& p) { return p.SetupDouble("x", 0, -inf, 1, 0.1); },
      [&](IParam& p) { return p.SetupDouble("x", 0, 0, inf, 0.1); },
      [](IParam& p) { return p.SetupDouble("x", 0, -1e308, 1e308, 1); },  // span overflows
      [](IParam& p) { return p.SetupGain("x", 0, -60, 0, 0); },
      [](IParam& p) { return p.SetupBool("x", true, "", 0, "", "off", nullptr); },
      [](IParam& p) { return p.SetupEnum("x", 0, 0, "", 0, ""); },
      [](IParam& p) { return p.SetupEnum("x", 0, -3, "", 0, ""); },
      [](IParam& p) {
        // Two texts for three values: the list must match the count.
        return p.SetupEnum("x", 0, 3, "", 0, "", {"a", "b"});
      },
      [](IParam& p) {
        // The count matches, but a null after a real text is refused.
        return p.SetupEnum("x", 0, 2, "", 0, "", {"a", nullptr});
      },
      [](IParam& p) { return p.SetupEnumList("x", 0, {}); },
      [](IParam& p) { return p.SetupPitch("x", 0, 60, 59); },
      [](IParam& p) { return p.SetupPitch("x", 0, INT32_MIN, INT32_MAX); },
  };
  for (size_t i = 0; i < std::size(bad); ++i)
  {
    IParam p;
    // The name, kind, range and value differ from what the refused calls pass, so a set-up that
    // wrote some fields before it noticed the bad argument would be caught by the checks below.
    p.SetupInt("Kept", 4, 2, 9, "lbl", 0, "grp");
    EXPECT_FALSE(bad[i](p)) << "case " << i;
    EXPECT_EQ(p.Kind(), IParam::kKindInt) << "case " << i;
    EXPECT_STREQ(p.NameString(), "Kept") << "case " << i;
    EXPECT_EQ(p.Value(), 4) << "case " << i;
    EXPECT_EQ(p.Min(), 2) << "case " << i;
    EXPECT_EQ(p.Max(), 9) << "case " << i;
    EXPECT_EQ(p.Step(), 1) << "case " << i;
    // Refused enum and bool set-ups carry texts too; none of them may have been added before the
    // refusal.
    EXPECT_EQ(p.CountDisplayTexts(), 0) << "case " << i;
  }
}

TEST(ParamSetup, LongTextsAreCutAtAWholeCharacter)
{
  // Names, labels and display texts hold at most 31 bytes. The label has 30 letters and then a
  // two-byte character in bytes 30 and 31, counted from 0. Keeping 31 bytes would leave half of
  // it, which is not valid UTF-8, so the cut moves back to 30.
  IParam p;
  const std::string longName(40, 'n');
  const std::string umlauts =
      std::string(30, 'a').append("\xC3\xA4\xC3\xA4");  // 'ä' would straddle byte 31
  p.SetupDouble(longName.c_str(), 0, 0, 1, 0.1, umlauts.c_str(), 0, "group");
  EXPECT_EQ(std::string(p.NameString()), std::string(31, 'n'));
  EXPECT_EQ(std::string(p.Label()), std::string(30, 'a'));
  // Display texts are cut by the same limit, and the entry is still found by its value.
  p.AddDisplayText(0.5, longName.c_str());
  EXPECT_EQ(std::string(p.FindDisplayText(0.5)), std::string(31, 'n'));
}

TEST(ParamSetup, EnumTextsOnlyWhenGiven)
{
  IParam withTexts, without;
  withTexts.SetupEnum("E", 0, 3, "", 0, "", {"saw", "square", "sine"});
  // A lone null stands for no texts at all and the set-up is accepted, although three values are
  // asked for.
  without.SetupEnum("E", 0, 3, "", 0, "", {nullptr});
  EXPECT_EQ(Texts(withTexts), (std::vector<std::string>{"saw", "square", "sine"}));
  EXPECT_EQ(Values(withTexts), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(without.CountDisplayTexts(), 0);
  EXPECT_EQ(without.DisplayTextAt(0), nullptr);
  // Indexes at or past the count and negative ones give null, so a caller can probe without
  // checking the count first.
  EXPECT_EQ(withTexts.DisplayTextAt(3), nullptr);
  EXPECT_EQ(withTexts.DisplayTextAt(-1), nullptr);
}

TEST(ParamSetup, PitchNamesNotesIncludingNegativeOnes)
{
  // The flag picks the octave number of note 60: 4 when true, 3 when false.
  IParam c4, c3, low;
  c4.SetupPitch("N", 0, 59, 61, 0, "", true);
  c3.SetupPitch("N", 0, 59, 61, 0, "", false);
  // The octave needs division that rounds down. Note -13 is in group -2 of twelve, which gives B
  // -3, and note -12 starts group -1, which gives C -2. Division that cuts toward zero would put
  // both in the wrong octave or split them wrongly.
  low.SetupPitch("N", 0, -13, -11, 0, "", true);  // below MIDI note 0
  EXPECT_EQ(Texts(c4), (std::vector<std::string>{"B 3", "C 4", "C#4"}));
  EXPECT_EQ(Texts(c3), (std::vector<std::string>{"B 2", "C 3", "C#3"}));
  EXPECT_EQ(Texts(low), (std::vector<std::string>{"B -3", "C -2", "C#-2"}));
  // Values count from 0 whatever the lowest note is, so a reader must add that note to get back
  // the pitch.
  EXPECT_EQ(Values(low), (std::vector<double>{0, 1, 2}));
}

TEST(ParamSetup, FromParamCopiesWithNameReplacementAndGroup)
{
  IParam source;
  source.SetupEnum("LFO1 Shape", 1, 2, "lbl", IParam::kFlagMeta, "LFO1", {"sine", "tri"});
  // Moves the current value away from the default of 1, so the copies show which of the two was
  // taken.
  source.Set(0);

  // An empty or unmatched search text leaves the name alone, and an empty group keeps the source's
  // group. An empty replacement removes the match: "LFO1 Shape" without "LFO1 " is "Shape".
  const struct
  {
    const char* search;
    const char* replace;
    const char* group;
    const char* name;
    const char* expectedGroup;
  } cases[] = {
      {"1", "2", "LFO2", "LFO2 Shape", "LFO2"},
      {"LFO1 ", "", "", "Shape", "LFO1"},
      {"", "X", "", "LFO1 Shape", "LFO1"},
      {"zzz", "X", "G", "LFO1 Shape", "G"},
  };
  for (const auto& c : cases)
  {
    IParam copy;
    ASSERT_TRUE(copy.SetupFromParam(source, c.search, c.replace, c.group));
    EXPECT_STREQ(copy.NameString(), c.name);
    EXPECT_STREQ(copy.GroupString(), c.expectedGroup);
    EXPECT_EQ(copy.Kind(), IParam::kKindEnum);
    EXPECT_STREQ(copy.Label(), "lbl");
    // Only the meta flag was passed; the stepped flag comes from the enum kind and must survive
    // the copy.
    EXPECT_EQ(copy.OptionBits(), IParam::kFlagMeta | IParam::kFlagStepped);
    EXPECT_EQ(copy.Value(), 1);  // the default, not the source's current value
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"sine", "tri"}));
  }

  IParam exp;
  exp.SetupFrequency("Cutoff", 1000, 20, 20000, 1);
  IParam copy;
  copy.SetupFromParam(exp, "", "", "");
  EXPECT_EQ(copy.GetShape().CurveDisplayKind(), IParam::kDisplayLog);
  // Comparing the middle of the range shows that the curve itself was copied and not just its
  // display kind.
  EXPECT_DOUBLE_EQ(copy.FromNormalized(0.5), exp.FromNormalized(0.5));

  source.SetupFromParam(source, "LFO1", "LFO", "");  // from itself
  EXPECT_STREQ(source.NameString(), "LFO Shape");
  // Set-up adds texts to those present, so copying from itself doubles the list. It ends at four
  // because the added entries are not copied again.
  EXPECT_EQ(Texts(source), (std::vector<std::string>{"sine", "tri", "sine", "tri"}));
  EXPECT_EQ(Values(source), (std::vector<double>{0, 1, 0, 1}));
}
}  // namespace
