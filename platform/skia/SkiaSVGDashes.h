#pragma once
// The dashes a stroke pattern makes: Cairo strokes every dash as a shape of its own, wherever it
// falls, so a dash pattern of period 1 along a circle of radius 10^6 is six million shapes in a
// document of 200 bytes. Counted where the lengths are counted (SkiaSVGLength.h).

#include <string>
#include <string_view>
#include <vector>

#include "SkiaCssSyntax.h"
#include "SkiaSVGLength.h"

namespace iplug::igraphics
{

// [any-thread] Dashes and gaps per user unit of length for a stroke-dasharray value; 0 for none,
// for a pattern librsvg ignores (a negative length, all zero) and for lengths not counted.
double DashesPerUnit(std::string_view dashArray);

// [any-thread] A bound on the length of the outline of the shape element named localName
// ("circle", "path"...) in user units, from its geometry: its attributes, and the properties its
// style attribute and the style rules that may match it declare. 0 for other elements and for
// geometry not counted.
double ShapeLengthBound(const std::string& localName, const ISVGAttributes& attributes,
                        const std::vector<ICssDeclaration>& declarations);

}  // namespace iplug::igraphics
