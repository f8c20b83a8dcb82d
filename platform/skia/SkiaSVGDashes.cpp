/*
 * Supplies two factors for estimating a stroke's dash count: how many dashes and gaps fall on one
 * unit of length, and how long a shape's outline can be. Both give 0 for input they do not count,
 * so a product of the two is then 0 as well.
 */
#include "SkiaSVGDashes.h"

#include <cmath>

#include "SkiaSVGPathData.h"

namespace iplug::igraphics
{

namespace
{
constexpr double kPi = 3.141592653589793;
}  // namespace

double DashesPerUnit(std::string_view value)
{
  std::vector<double> lengths;
  if (!SVGLengths(value.substr(0, value.find('!')), lengths))  // "1 !important" in a style sheet
    return 0.0;
  double period = 0.0;
  for (const double length : lengths)
  {
    if (length < 0.0)
      return 0.0;
    period += length;
  }
  // Also stops an empty list, whose period is 0, before the division.
  if (!(period > 0.0) || !std::isfinite(period))
    return 0.0;
  // For 5 3 this is 2 / 8 = 0.25. For 5 3 1 it is 3 / 9, the same as 6 / 18 for the doubled list.
  return double(lengths.size()) / period;  // an odd list repeats to an even one of twice the period
}

double ShapeLengthBound(const std::string& name, const ISVGAttributes& attributes,
                        const std::vector<ICssDeclaration>& declarations)
{
  // Absent, a length is 0 to librsvg.
  const auto given = [&](const char* geometry, bool property)
  { return GivenLength(geometry, property, attributes, declarations).largest; };
  const auto attribute = [&](const char* wanted) -> const char*
  {
    for (const auto& [key, value] : attributes)
      if (key == wanted)
        return value.c_str();
    return nullptr;
  };
  // The formulas favour a simple upper bound: an ellipse is measured as a circle of its larger
  // radius, and a rectangle ignores rounded corners, which only shorten its outline.
  double length = 0.0;
  if (name == "circle")
    length = 2.0 * kPi * given("r", true);
  else if (name == "ellipse")
    length = 2.0 * kPi * std::fmax(given("rx", true), given("ry", true));
  else if (name == "rect")
    length = 2.0 * (given("width", true) + given("height", true));
  else if (name == "line")  // librsvg reads no x1, y1, x2 or y2 property
    length = std::hypot(given("x1", false) + given("x2", false),
                        given("y1", false) + given("y2", false));
  else if (name == "path")
    length = attribute("d") ? PathLengthBound(attribute("d")) : 0.0;
  else if (name == "polyline" || name == "polygon")
    length = attribute("points") ? PointsLength(attribute("points")) : 0.0;
  return std::isfinite(length) ? length : 0.0;
}

}  // namespace iplug::igraphics
