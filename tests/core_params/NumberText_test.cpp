/*
 * Checks that numbers are written and read with a decimal point whatever the locale, and that
 * reading takes the finite number at the start of a text.
 */
#include "NumberText.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

namespace
{
TEST(NumberText, ReadDecimalTakesTheLeadingFiniteNumber)
{
  const struct
  {
    const char* text;
    bool found;
    double value;
  } cases[] = {
      {"2.5", true, 2.5},     {"  -0.75 dB", true, -0.75}, {"+3", true, 3.0},
      {"1e2Hz", true, 100.0}, {"abc", false, 0},           {"", false, 0},
      {"nan", false, 0},      {"inf", false, 0},           {"1e999", false, 0},
  };
  for (const auto& c : cases)
  {
    // A marker that no case contains: on failure ReadDecimal must leave the caller's variable
    // untouched. "1e999" fails too, since it is too large for a double.
    double v = 42.0;
    EXPECT_EQ(ReadDecimal(c.text, v), c.found) << c.text;
    EXPECT_EQ(v, c.found ? c.value : 42.0) << c.text;
  }
  double v = 1;
  EXPECT_FALSE(ReadDecimal(nullptr, v));
}

TEST(NumberText, PointIsTheSeparatorUnderACommaLocale)
{
  CommaLocale comma;
  ASSERT_TRUE(comma.Active()) << "no locale with a decimal comma could be loaded";
  char text[32];
  FormatText(text, sizeof text, "%.3f", 1.25);
  EXPECT_STREQ(text, "1.250");
  double v = 0;
  ASSERT_TRUE(ReadDecimal("1.25", v));
  EXPECT_EQ(v, 1.25);
  ASSERT_TRUE(ReadDecimal("1,25", v));
  EXPECT_EQ(v, 1.0);  // a comma ends the number
}
}  // namespace
