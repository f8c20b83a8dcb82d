#include "SkiaSVGDashes.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "SkiaSVGPathData.h"

namespace iplug::igraphics
{

namespace
{
constexpr double kPi = 3.141592653589793;

bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)); }

// A length in user units from "12", "12px" or "3mm" at the start of text (its end returned in
// `end`); NaN for percentages, font units and anything else.
double Length(std::string_view text, size_t& end)
{
  size_t at = 0;
  while (at < text.size() && Blank(text[at]))
    ++at;
  double value = 0.0;
  if (!ReadSVGNumber(text, at, value))
    return NAN;
  static const struct
  {
    const char* unit;
    double pixels;
  } kUnits[] = {{"px", 1.0},         {"in", 96.0},        {"cm", 96.0 / 2.54},
                {"mm", 96.0 / 25.4}, {"pt", 96.0 / 72.0}, {"pc", 16.0}};
  double scale = 1.0;
  if (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
  {
    scale = NAN;
    for (const auto& u : kUnits)
      if (text.compare(at, 2, u.unit) == 0 &&
          (at + 2 == text.size() || !std::isalpha(static_cast<unsigned char>(text[at + 2]))))
      {
        scale = u.pixels;
        at += 2;
      }
  }
  else if (at < text.size() && text[at] == '%')
    return NAN;
  end = at;
  return value * scale;
}

double Attribute(const IShapeAttribute& attribute, const char* name)
{
  const char* value = attribute(name);
  if (!value)
    return 0.0;  // absent: librsvg takes 0
  size_t end = 0;
  const double length = Length(value, end);
  return std::fabs(length);
}
}  // namespace

double DashesPerUnit(std::string_view value)
{
  value = value.substr(0, value.find('!'));  // "1 !important" in a style sheet
  double period = 0.0, entries = 0.0;
  for (;;)
  {
    while (!value.empty() && (Blank(value.front()) || value.front() == ','))
      value.remove_prefix(1);
    if (value.empty())
      break;
    size_t end = 0;
    const double length = Length(value, end);
    if (std::isnan(length) || length < 0.0)
      return 0.0;
    period += length;
    entries += 1.0;
    value.remove_prefix(end);
  }
  if (!(period > 0.0) || !std::isfinite(period))
    return 0.0;
  return entries / period;  // an odd list repeats to an even one of twice the period
}

double ShapeLengthBound(const std::string& name, const IShapeAttribute& attribute)
{
  double length = 0.0;
  if (name == "circle")
    length = 2.0 * kPi * Attribute(attribute, "r");
  else if (name == "ellipse")
    length = 2.0 * kPi * std::fmax(Attribute(attribute, "rx"), Attribute(attribute, "ry"));
  else if (name == "rect")
    length = 2.0 * (Attribute(attribute, "width") + Attribute(attribute, "height"));
  else if (name == "line")
    length = std::hypot(Attribute(attribute, "x1") + Attribute(attribute, "x2"),
                        Attribute(attribute, "y1") + Attribute(attribute, "y2"));
  else if (name == "path")
    length = attribute("d") ? PathLengthBound(attribute("d")) : 0.0;
  else if (name == "polyline" || name == "polygon")
    length = attribute("points") ? PointsLength(attribute("points")) : 0.0;
  return std::isfinite(length) ? length : 0.0;
}

}  // namespace iplug::igraphics
