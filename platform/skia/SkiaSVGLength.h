#pragma once
// Lengths as librsvg reads them. An attribute's value and a declaration's both go through its CSS
// parser, so units may be written in any case or with escapes ("3e7PX", "2p\78"), and blanks and
// comments may stand around them; a property of the element's geometry (r, width...) may be
// given by a style attribute or a style rule as well as by its attribute. Counted where they are
// plain: numbers, px and the absolute units (in, cm, mm, pt, pc); percentages and font units (em,
// ex) depend on what the check does not compute.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SkiaCssSyntax.h"

namespace iplug::igraphics
{

// An element's attributes as (name, value), DTD defaults included.
using ISVGAttributes = std::vector<std::pair<std::string, std::string>>;

// [any-thread] One length in user units; NaN for a value that is not one length counted.
double SVGLength(std::string_view value);

// [any-thread] Appends the lengths of a value of lengths ("1", "1px, 2mm 3") in user units; false,
// appending none, where the value is not a list of lengths or holds one not counted.
bool SVGLengths(std::string_view value, std::vector<double>& out);

// What an element gives one length: its attribute and, for a property, the declarations of its
// style attribute and of the style rules that may match it. librsvg takes one of them by the
// cascade; the largest bounds it.
struct ISVGGivenLength
{
  bool given = false;
  double largest = 0.0;    // magnitude in user units of the largest counted; 0 for none
  bool uncounted = false;  // one given is not counted (a percentage, font units, inherit...)
};

// [any-thread] The lengths the element gives name: an attribute only, or also a CSS property
// where `property` (librsvg reads r, width and height from CSS, but not a line's x1 or x2).
ISVGGivenLength GivenLength(const char* name, bool property, const ISVGAttributes& attributes,
                            const std::vector<ICssDeclaration>& declarations);

}  // namespace iplug::igraphics
