/*
 * Weighs stroked shapes by the width of their stroke, using facts gathered over earlier calls.
 * Note takes one property at a time and keeps whether anything is stroked, the widest stroke and
 * the densest dash pattern, none of which a later call lowers. ElementWeight reads the first two,
 * so it has to run after the Note calls, or a wider stroke noted later is missed.
 */
#include "SkiaSVGStrokes.h"

#include <algorithm>
#include <cmath>

#include "SkiaSVGDashes.h"
#include "SkiaSVGLimits.h"

namespace iplug::igraphics
{

namespace
{
bool Shape(const std::string& name)
{
  for (const char* shape : {"path", "polyline", "polygon", "line", "rect", "circle", "ellipse"})
    if (name == shape)
      return true;
  return false;
}

// "none", unless the value says anything else ("none !important" in a style sheet).
bool Painted(std::string_view paint)
{
  paint = paint.substr(0, paint.find('!'));
  const size_t start = paint.find_first_not_of(" \t\r\n\f");
  const size_t end = paint.find_last_not_of(" \t\r\n\f");
  // A blank value counts as painted, which errs towards the higher weight.
  return start == std::string_view::npos || paint.substr(start, end + 1 - start) != "none";
}
}  // namespace

void ISVGStrokes::Note(const std::string& name, std::string_view value)
{
  if (name == "style")
  {
    // A declaration of a stroke property names one, or spells it with an escape.
    if (value.find("stroke") == std::string_view::npos &&
        value.find('\\') == std::string_view::npos)
      return;
    std::vector<ICssDeclaration> declarations;
    CssDeclarations(value, declarations);
    // Skipping a declaration named style keeps the recursion one level deep.
    for (const ICssDeclaration& d : declarations)
      if (d.name != "style")
        Note(d.name, d.value);
  }
  else if (name == "stroke")
    mStroked = mStroked || Painted(value);
  else if (name == "stroke-width")
    mWidest = std::fmax(mWidest, std::fabs(SVGLength(value.substr(0, value.find('!')))));
  else if (name == "stroke-dasharray")
    mDashesPerUnit = std::max(mDashesPerUnit, iplug::igraphics::DashesPerUnit(value));
}

double ISVGStrokes::ElementWeight(const std::string& localName, const ISVGAttributes& attributes,
                                  const std::vector<ICssDeclaration>& declarations,
                                  double scale) const
{
  if (!mStroked || !Shape(localName))
    return 1.0;
  const ISVGGivenLength own = GivenLength("stroke-width", true, attributes, declarations);
  // Without a fully counted width of its own, the shape may inherit one, so the widest noted
  // stands in.
  const double width = own.given && !own.uncounted ? own.largest : std::max(own.largest, mWidest);
  // At scale 1, a width of 200 weighs 1 + 200 / 32 = 7.25.
  return 1.0 + width * scale / kSVGStrokePixelsPerElement;
}

}  // namespace iplug::igraphics
