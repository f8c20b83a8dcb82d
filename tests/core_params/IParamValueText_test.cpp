/*
 * Checks how values become text and text becomes values. Writing goes through the display function
 * if there is one, then a display text, then a number shaped by decimals and flags. Parsing tries
 * the display texts, then reads a leading number and fits it to the range.
 */
#include "IPlugParameter.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

using iplug::IParam;

namespace
{
std::string Shown(const IParam& p, double value, bool useDisplayTexts = true)
{
  // The false says that the value is a plain one and not a position from 0 to 1.
  WDL_StringBuf text;
  p.WriteValueText(value, false, text, useDisplayTexts);
  return text.Get();
}

TEST(ParamValueText, NumbersFollowDecimalsAndDisplayFlags)
{
  // The step sets the decimals, so 0.01 shows two. Halves round away from zero, 2.5 to "3", where
  // printf alone would usually give "2". A result that rounds to zero carries no sign.
  const struct
  {
    int flags;
    double step, value;
    const char* shown;
  } cases[] = {
      {0, 0.01, 3, "3.00"},
      {IParam::kFlagNegateDisplay, 0.01, 3, "-3.00"},
      {IParam::kFlagSignDisplay, 0.01, 3, "+3.00"},
      {IParam::kFlagSignDisplay, 0.01, -3, "-3.00"},
      {IParam::kFlagSignDisplay, 0.01, 0, "0.00"},
      {IParam::kFlagNegateDisplay, 0.01, 0, "0.00"},  // -0 is shown as 0
      {0, 1, 2.5, "3"},
      {0, 1, -2.5, "-3"},
      {0, 1, -0.4, "0"},
      {IParam::kFlagNegateDisplay, 1, 0, "0"},
      {0, 0.001, 1.23456, "1.235"},
      {0, 1, 1e15, "1000000000000000"},  // beyond 32 bits
  };
  for (const auto& c : cases)
  {
    IParam p;
    // The range is wide enough that 1e15 is not clamped before it is shown.
    p.SetupDouble("P", 0, -1e16, 1e16, c.step, "", c.flags);
    EXPECT_EQ(Shown(p, c.value), c.shown) << c.value << " flags " << c.flags;
  }
}

TEST(ParamValueText, DisplayTextsFormatterAndNormalisedInput)
{
  IParam b;
  b.SetupBool("B", true, "", 0, "", "off", "on");
  EXPECT_EQ(Shown(b, b.Value()), "on");
  EXPECT_EQ(Shown(b, b.Value(), false), "1");

  IParam e;
  e.SetupEnum("E", 0, 3, "", 0, "", {"a", "", "c"});
  EXPECT_EQ(Shown(e, 1), "1");  // an empty display text falls back to the number
  WDL_StringBuf text;
  // Position 1.0 is the top of 0 to 2, so it is turned into value 2 and shows "c". Taken as a
  // plain value it would show "1".
  e.WriteValueText(1.0, true, text);
  EXPECT_STREQ(text.Get(), "c");

  IParam f;
  f.SetupDouble("F", 0, 0, 1, 0.1, "", 0, "", IParam::ShapeLinear(), IParam::kUnitCustom,
                [](double v, WDL_StringBuf& out) { out.SetPrintf(32, "<%g>", v * 2); });
  f.AddDisplayText(0.5, "half");
  EXPECT_EQ(Shown(f, 0.5), "<1>");  // the display function decides every text
}

TEST(ParamValueText, ParsingMatchesDisplayTextsThenTakesANumber)
{
  IParam d;
  d.SetupDouble("D", 0, -10, 10, 0.01);
  IParam neg;
  // Parsing undoes the negated display: "2.3" becomes -2.3, which is -4.6 steps of 0.5, rounds to
  // -5 and gives -2.5.
  neg.SetupDouble("N", 0, -10, 10, 0.5, "", IParam::kFlagNegateDisplay | IParam::kFlagStepped);
  IParam b;
  b.SetupBool("B", false, "", 0, "", "off", "on");
  IParam e;
  e.SetupEnum("E", 0, 4, "", 0, "", {"saw", "square", "tri", "7"});
  // Trailing text such as a unit is ignored, numbers outside the range are clamped, and text
  // without a usable number gives 0 in these cases.
  const struct
  {
    const IParam* p;
    const char* text;
    double value;
  } cases[] = {
      {&d, "abc", 0}, {&d, "20", 10},      {&d, " -2.5 dB", -2.5}, {&d, "nan", 0},
      {&d, "", 0},    {&neg, "2.3", -2.5}, {&b, "on", 1},          {&b, "off", 0},
      {&b, "1", 1},   {&b, "0.7", 1},      {&b, "maybe", 0},       {&e, "tri", 2},
      {&e, "1", 1},   {&e, "9", 3},        {&e, "7", 3},           {&e, "-4", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.p->ParseValueText(c.text), c.value) << c.p->NameString() << " '" << c.text << "'";
  EXPECT_EQ(d.ParseValueText(nullptr), 0);
}

TEST(ParamValueText, ShownLabelIsEmptyWhenTheValueHasADisplayText)
{
  IParam e;
  e.SetupEnum("E", 1, 3, "mode", 0, "", {"a", "b", ""});
  // Value 1 shows "b", and a unit after a word would read wrongly.
  EXPECT_STREQ(e.ShownLabel(), "");
  e.Set(2);  // its display text is empty
  EXPECT_STREQ(e.ShownLabel(), "mode");

  IParam d;
  d.SetupDouble("D", 0.5, 0, 1, 0.01, "dB");
  d.AddDisplayText(0, "silent");
  EXPECT_STREQ(d.ShownLabel(), "");  // 0.5 truncates to 0, which has a text
  WDL_StringBuf text;
  d.Set(1);
  // No text belongs to 1, so the number is written, followed by a space and the label.
  d.WriteValueTextWithLabel(text);
  EXPECT_STREQ(text.Get(), "1.00 dB");
}

TEST(ParamValueText, UsesAPointUnderACommaLocale)
{
  CommaLocale comma;
  // Without such a locale the checks below would pass and prove nothing, so the test fails here
  // instead.
  ASSERT_TRUE(comma.Active()) << "no locale with a decimal comma could be loaded";
  IParam p;
  p.SetupDouble("P", 0, -10, 10, 0.01, "", IParam::kFlagSignDisplay);
  EXPECT_EQ(Shown(p, 1.5), "+1.50");
  EXPECT_EQ(p.ParseValueText("2.25"), 2.25);
  EXPECT_EQ(p.ParseValueText("2,25"), 2);  // the comma is not a separator
}
}  // namespace
