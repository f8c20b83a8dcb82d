/*
 * Checks the curves that map a position from 0 to 1 onto a parameter's range and back. The tests
 * set up parameters with linear, power and exponential shapes, then compare both directions, the
 * reported display kind and ranges that the formulas cannot handle.
 */
#include "IPlugParameter.h"

#include <gtest/gtest.h>

#include <cmath>

using iplug::IParam;

namespace
{
TEST(ParamShapes, ExpStartsAtATinyValueWhenTheMinimumIsNotPositive)
{
  IParam p;
  // An exponential curve cannot reach 0, as the logarithm has no value there. With a minimum of 0
  // it starts at 1e-8 instead, and values below that map to position 0.
  p.SetupDouble("F", 100, 0, 1000, 0.001, "", 0, "", IParam::ShapeExp());
  EXPECT_NEAR(p.FromNormalized(0.0), 1e-8, 1e-20);
  EXPECT_NEAR(p.FromNormalized(1.0), 1000.0, 1e-9);
  EXPECT_EQ(p.ToNormalized(0.0), 0.0);  // below where the curve starts
}

TEST(ParamShapes, PositionsRoundTripThroughEveryShape)
{
  IParam linear, pow3, sqrtCurve, freq;
  linear.SetupDouble("L", 0, -10, 30, 0.0001);
  pow3.SetupDouble("P", 0, 0, 8, 0.0001, "", 0, "", IParam::ShapePowCurve(3));
  sqrtCurve.SetupDouble("Q", 0, 1, 5, 0.0001, "", 0, "", IParam::ShapePowCurve(0.5));
  freq.SetupFrequency("F", 440, 20, 20000, 0.0001);
  for (const IParam* p : {&linear, &pow3, &sqrtCurve, &freq})
  {
    // Both ends are included because they are where logarithms, roots and clamping are most likely
    // to lose the position.
    for (const double x : {0.0, 0.1, 0.5, 0.9, 1.0})
      EXPECT_NEAR(p->ToNormalized(p->FromNormalized(x)), x, 1e-12) << p->NameString() << " " << x;
  }
  // 8 * 0.5^3 = 1; the exponential middle below is the geometric mean of the ends, about 632.5.
  EXPECT_DOUBLE_EQ(pow3.FromNormalized(0.5), 1.0);
  EXPECT_NEAR(freq.FromNormalized(0.5), std::sqrt(20.0 * 20000.0), 1e-9);
}

TEST(ParamShapes, PowCurveDisplayKinds)
{
  // The display kind names the inverse of the exponent: 3 reports a cube root and 0.5 a square.
  // 0.3 is not exactly a third and still counts as cubed.
  const struct
  {
    double exponent;
    IParam::EDisplayKind kind;
  } cases[] = {{3, IParam::kDisplayCubeRoot},
               {2, IParam::kDisplaySquareRoot},
               {1, IParam::kDisplayLinear},
               {0.5, IParam::kDisplaySquared},
               {0.3, IParam::kDisplayCubed}};
  for (const auto& c : cases)
    EXPECT_EQ(IParam::ShapePowCurve(c.exponent).CurveDisplayKind(), c.kind) << c.exponent;
}

// Ranges a shape cannot map (no span, an exponential ending at or below 0, a zero exponent) give
// position 0 and values inside the range, never NaN.
TEST(ParamShapes, DegenerateRangesGiveFiniteResults)
{
  IParam noSpan;  // min + step rounds back to min: max equals min
  noSpan.SetupDouble("Z", 1e20, 1e20, 0, 1);
  ASSERT_EQ(noSpan.Min(), noSpan.Max());
  IParam negativeExp;
  negativeExp.SetupDouble("N", -5, -10, -1, 0.1, "", 0, "", IParam::ShapeExp());
  IParam zeroPow;
  // Anything to the power 0 is 1, so positions cannot be told apart and the way back would divide
  // by the zero exponent.
  zeroPow.SetupDouble("P", 0.5, 0, 1, 0.1, "", 0, "", IParam::ShapePowCurve(0));
  for (IParam* p : {&noSpan, &negativeExp, &zeroPow})
  {
    for (const double x : {0.0, 0.5, 1.0})
    {
      const double v = p->FromNormalized(x);
      EXPECT_TRUE(v >= p->Min() && v <= p->Max()) << p->NameString() << " " << x << " -> " << v;
    }
    EXPECT_EQ(p->ToNormalized(p->Value()), 0.0) << p->NameString();
    p->SetNormalized(0.7);
    EXPECT_TRUE(std::isfinite(p->Value())) << p->NameString();
  }
}
}  // namespace
