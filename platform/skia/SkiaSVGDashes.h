#pragma once
// The dashes a stroke pattern makes: Cairo strokes every dash as a shape of its own, wherever it
// falls, so a dash pattern of period 1 along a circle of radius 10^6 is six million shapes in a
// document of 200 bytes. Counted where the lengths are plain: numbers, px or absolute units (in,
// cm, mm, pt, pc). Lengths in percentages or font units (em, ex) are left uncounted.

#include <functional>
#include <string>
#include <string_view>

namespace iplug::igraphics
{

// [any-thread] Dashes and gaps per user unit of length for a stroke-dasharray value; 0 for none,
// for a pattern librsvg ignores (a negative length, all zero) and for lengths not counted.
double DashesPerUnit(std::string_view dashArray);

// The value of an attribute of the element, or null without one.
using IShapeAttribute = std::function<const char*(const char* name)>;

// [any-thread] A bound on the length of the outline of the shape element named localName
// ("circle", "path"...) in user units, from its geometry attributes; 0 for other elements and for
// geometry not counted.
double ShapeLengthBound(const std::string& localName, const IShapeAttribute& attribute);

}  // namespace iplug::igraphics
