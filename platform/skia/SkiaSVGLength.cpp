#include "SkiaSVGLength.h"

#include <cmath>

namespace iplug::igraphics
{

namespace
{
// User units per unit; NaN for a unit not counted.
double UserUnits(const std::string& unit)
{
  static const struct
  {
    const char* unit;
    double pixels;
  } kUnits[] = {{"", 1.0},           {"px", 1.0},         {"in", 96.0}, {"cm", 96.0 / 2.54},
                {"mm", 96.0 / 25.4}, {"pt", 96.0 / 72.0}, {"pc", 16.0}};
  for (const auto& u : kUnits)
    if (unit == u.unit)
      return u.pixels;
  return NAN;
}
}  // namespace

double SVGLength(std::string_view value)
{
  std::vector<double> lengths;
  return SVGLengths(value, lengths) && lengths.size() == 1 ? lengths[0] : NAN;
}

bool SVGLengths(std::string_view value, std::vector<double>& out)
{
  std::vector<ICssNumber> numbers;
  if (!CssNumbers(value, numbers))
    return false;
  std::vector<double> lengths;
  for (const ICssNumber& n : numbers)
  {
    lengths.push_back(n.value * UserUnits(n.unit));
    if (!std::isfinite(lengths.back()))
      return false;
  }
  out.insert(out.end(), lengths.begin(), lengths.end());
  return true;
}

ISVGGivenLength GivenLength(const char* name, bool property, const ISVGAttributes& attributes,
                            const std::vector<ICssDeclaration>& declarations)
{
  ISVGGivenLength given;
  const auto take = [&](std::string_view value)
  {
    given.given = true;
    const double length = SVGLength(value);
    if (std::isnan(length))
      given.uncounted = true;
    else
      given.largest = std::fmax(given.largest, std::fabs(length));
  };
  for (const auto& [key, value] : attributes)
    if (key == name)
      take(value);
  for (const ICssDeclaration& d : declarations)
    if (property && d.name == name)
      take(d.value.substr(0, d.value.find('!')));  // "1px !important" in a style sheet
  return given;
}

}  // namespace iplug::igraphics
