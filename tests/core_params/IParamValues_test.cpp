/*
 * Checks how IParam stores values: snapping to steps, clamping to the range, converting to and
 * from positions, and returning to the default. The tests write through the setters and read back
 * the stored value, often with inputs chosen to sit on a half step, outside the range or beyond
 * what a double holds.
 */
#include "IPlugParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using iplug::IParam;

namespace
{
TEST(ParamValues, SetSnapsHalvesAwayFromZeroThenClamps)
{
  IParam p;
  p.SetupDouble("S", 0, -10, 10, 0.5, "", IParam::kFlagStepped);
  // 1.25 / 0.5 is 2.5 steps, which goes to 3 and gives 1.5; -1.25 mirrors it. Clamping comes last,
  // so 25 ends at 10.
  const struct
  {
    double in, stored;
  } cases[] = {{1.2, 1.0},  {1.25, 1.5}, {-1.25, -1.5}, {-0.2, 0.0},
               {9.9, 10.0}, {25, 10},    {-1e300, -10}};
  for (const auto& c : cases)
  {
    p.Set(c.in);
    EXPECT_EQ(p.Value(), c.stored) << c.in;
  }

  IParam smooth;
  smooth.SetupDouble("C", 0, 0, 1, 0.5);
  smooth.Set(0.3);
  EXPECT_EQ(smooth.Value(), 0.3);  // not stepped: only clamped
}

TEST(ParamValues, NormalisedConversions)
{
  IParam p;
  p.SetupDouble("L", 0, -100, 100, 0.01);
  p.SetNormalized(0.75);
  // -100 + 0.75 * 200 = 50. Positions outside 0 to 1 are clamped below.
  EXPECT_DOUBLE_EQ(p.Value(), 50.0);
  EXPECT_DOUBLE_EQ(p.GetNormalized(), 0.75);
  EXPECT_EQ(p.FromNormalized(1.5), 100.0);
  EXPECT_EQ(p.FromNormalized(-0.5), -100.0);
  EXPECT_EQ(p.ToNormalized(500), 1.0);

  IParam e;
  e.SetupEnum("E", 0, 5, "", 0, "");
  e.SetNormalized(0.6);  // 2.4 snaps to 2
  EXPECT_EQ(e.Value(), 2);
  EXPECT_DOUBLE_EQ(e.ToNormalized(2), 0.5);
}

TEST(ParamValues, NonFiniteInputLeavesTheValueUnchanged)
{
  IParam p;
  p.SetupDouble("V", 0, -1, 1, 0.01, "", IParam::kFlagStepped);
  p.Set(0.25);
  // Infinity is ignored as well and not clamped to an end of the range. The conversions answer
  // with the current value, whose position is (0.25 + 1) / 2 = 0.625.
  for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY),
                           std::numeric_limits<double>::signaling_NaN()})
  {
    p.Set(bad);
    EXPECT_EQ(p.Value(), 0.25) << bad;
    p.SetNormalized(bad);
    EXPECT_EQ(p.Value(), 0.25) << bad;
    EXPECT_EQ(p.Constrain(bad), 0.25) << bad;
    EXPECT_EQ(p.FromNormalized(bad), 0.25) << bad;
    EXPECT_DOUBLE_EQ(p.ToNormalized(bad), 0.625) << bad;
  }
}

TEST(ParamValues, SetToDefaultStoresTheDefaultAsSetUpStoredIt)
{
  IParam stepped;
  // 0.33 / 0.25 is 1.32 steps, so 0.25 is stored while Default keeps 0.33.
  stepped.SetupDouble("D", 0.33, 0, 1, 0.25, "", IParam::kFlagStepped);
  EXPECT_EQ(stepped.Value(), 0.25);
  stepped.Set(1);
  stepped.SetToDefault();
  EXPECT_EQ(stepped.Value(), 0.25);
  EXPECT_EQ(stepped.Default(), 0.33);

  IParam outside;
  outside.SetupDouble("O", -4, 0, 1, 0.01);
  outside.Set(0.5);
  outside.SetToDefault();
  EXPECT_EQ(outside.Value(), 0.0);

  IParam plain;
  plain.SetupDouble("P", 0.7, 0, 1, 0.0001);
  plain.Set(0.1);
  plain.SetToDefault();
  EXPECT_EQ(plain.Value(), 0.7);
}

TEST(ParamValues, SnappingAValueBeyondItsCountOfStepsKeepsIt)
{
  IParam fine;
  fine.SetupDouble("F", 0, 0, 1e300, 1e-300, "", IParam::kFlagStepped);
  fine.Set(1e200);  // 1e500 steps: not a number a double holds
  // Multiplying an infinite step count back would give infinity, and clamping that would store
  // 1e300.
  EXPECT_EQ(fine.Value(), 1e200);
  fine.Set(0.5e-300);  // halves still go away from zero
  EXPECT_EQ(fine.Value(), 1e-300);
}
}  // namespace
