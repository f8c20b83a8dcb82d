/*
 * Converts between positions and real values along three curves. The linear and power shapes read
 * the range from the parameter on every call, while ShapeExp works from logarithms that Prepare
 * stored and needs Prepare again whenever the range changes. Results are not clamped here; IParam
 * does that around its calls.
 */
#include "IPlugParameter.h"

#include <algorithm>
#include <cmath>

namespace iplug
{
namespace
{
// The span of the range, or 0 when it is empty or not a usable number.
double Span(const IParam& param)
{
  const double span = param.Max() - param.Min();
  return std::isfinite(span) && span > 0.0 ? span : 0.0;
}

constexpr double kExpFloor = 1e-8;  // where the exponential starts when the minimum is not above 0
}  // namespace

std::unique_ptr<IParam::Shape> IParam::ShapeLinear::Duplicate() const
{
  return std::make_unique<ShapeLinear>(*this);
}

double IParam::ShapeLinear::ValueAt(const IParam& param, double position) const
{
  return param.Min() + (param.Max() - param.Min()) * position;
}

double IParam::ShapeLinear::PositionOf(const IParam& param, double value) const
{
  const double span = Span(param);
  return span > 0.0 ? (value - param.Min()) / span : 0.0;
}

std::unique_ptr<IParam::Shape> IParam::ShapePowCurve::Duplicate() const
{
  return std::make_unique<ShapePowCurve>(*this);
}

// Bands around the common exponents: 2 reports a square root, 3 a cube root, 0.5 squared and a
// third cubed.
IParam::EDisplayKind IParam::ShapePowCurve::CurveDisplayKind() const
{
  if (mExponent > 2.5)
    return kDisplayCubeRoot;
  if (mExponent > 1.5)
    return kDisplaySquareRoot;
  if (mExponent < 0.4)
    return kDisplayCubed;
  if (mExponent < 2.0 / 3.0)
    return kDisplaySquared;
  return kDisplayLinear;
}

double IParam::ShapePowCurve::ValueAt(const IParam& param, double position) const
{
  // Exponent 2 over 0..100 puts position 0.5 at 25.
  return param.Min() + (param.Max() - param.Min()) * std::pow(position, mExponent);
}

double IParam::ShapePowCurve::PositionOf(const IParam& param, double value) const
{
  const double span = Span(param);
  if (span <= 0.0 || mExponent == 0.0)
    return 0.0;
  // Values below the minimum count as 0, since a fractional power of a negative number is not a
  // number.
  const double position = std::pow(std::max((value - param.Min()) / span, 0.0), 1.0 / mExponent);
  return std::isfinite(position) ? position : 0.0;
}

std::unique_ptr<IParam::Shape> IParam::ShapeExp::Duplicate() const
{
  return std::make_unique<ShapeExp>(*this);
}

void IParam::ShapeExp::Prepare(const IParam& param)
{
  // For 20..20000 this stores a base of ln 20 and a span of ln 1000. A maximum of 0 or below gives
  // a span that is not finite, which both mappings test for.
  const double start = param.Min() > 0.0 ? param.Min() : kExpFloor;
  mBase = std::log(start);
  mSpan = std::log(param.Max() / start);
}

double IParam::ShapeExp::ValueAt(const IParam& param, double position) const
{
  if (!std::isfinite(mSpan))
    return param.Min();
  return std::exp(position * mSpan + mBase);
}

double IParam::ShapeExp::PositionOf(const IParam&, double value) const
{
  // A value of 0 or below has no logarithm, so it maps to position 0.
  if (!std::isfinite(mSpan) || mSpan <= 0.0 || value <= 0.0)
    return 0.0;
  return (std::log(value) - mBase) / mSpan;
}
}  // namespace iplug
