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
  const struct
  {
    double in, stored;
  } cases[] = {{1.2, 1.0}, {1.25, 1.5}, {-1.25, -1.5}, {-0.2, 0.0}, {9.9, 10.0}, {25, 10}, {-1e300, -10}};
  for (const auto& c : cases)
  {
    p.Set(c.in);
    EXPECT_EQ(p.Value(), c.stored) << c.in;
  }

  IParam smooth;
  smooth.SetupDouble("C", 0, 0, 1, 0.5);
  smooth.Set(0.3);
  EXPECT_EQ(smooth.Value(), 0.3); // not stepped: only clamped
}

TEST(ParamValues, NormalisedConversions)
{
  IParam p;
  p.SetupDouble("L", 0, -100, 100, 0.01);
  p.SetNormalized(0.75);
  EXPECT_DOUBLE_EQ(p.Value(), 50.0);
  EXPECT_DOUBLE_EQ(p.GetNormalized(), 0.75);
  EXPECT_EQ(p.FromNormalized(1.5), 100.0);
  EXPECT_EQ(p.FromNormalized(-0.5), -100.0);
  EXPECT_EQ(p.ToNormalized(500), 1.0);

  IParam e;
  e.SetupEnum("E", 0, 5, "", 0, "");
  e.SetNormalized(0.6); // 2.4 snaps to 2
  EXPECT_EQ(e.Value(), 2);
  EXPECT_DOUBLE_EQ(e.ToNormalized(2), 0.5);
}

TEST(ParamValues, NonFiniteInputLeavesTheValueUnchanged)
{
  IParam p;
  p.SetupDouble("V", 0, -1, 1, 0.01, "", IParam::kFlagStepped);
  p.Set(0.25);
  for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY), std::numeric_limits<double>::signaling_NaN()})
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

TEST(ParamValues, SetToDefaultStoresTheDefaultUnchanged)
{
  IParam p;
  p.SetupDouble("D", 0.33, 0, 1, 0.25, "", IParam::kFlagStepped);
  EXPECT_EQ(p.Value(), 0.25);
  p.Set(1);
  p.SetToDefault();
  EXPECT_EQ(p.Value(), 0.33);
}
} // namespace
