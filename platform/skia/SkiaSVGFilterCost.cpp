#include "SkiaSVGFilterCost.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SkiaSVGLimits.h"

namespace iplug::igraphics
{

namespace
{
// A turbulence octave evaluates the noise for four channels: about as much as this many plain
// passes (measured in the SVG documents benchmark).
constexpr double kPassesPerOctave = 12.0;
// A kernel cell or window cell is one multiply-add per channel: a quarter of a plain pass.
constexpr double kPassesPerCell = 0.25;

// The numbers of an attribute ("3" or "3 5"): the first, and the second or the first again.
void Pair(const char* value, double fallback, double& a, double& b)
{
  a = b = fallback;
  if (!value)
    return;
  char* end = nullptr;
  const double first = std::strtod(value, &end);
  if (end == value || !std::isfinite(first))
    return;
  a = b = std::fabs(first);
  while (*end && (std::isspace(static_cast<unsigned char>(*end)) || *end == ','))
    ++end;
  const char* second = end;
  const double next = std::strtod(second, &end);
  if (end != second && std::isfinite(next))
    b = std::fabs(next);
}

// librsvg takes an integer octave count and ignores anything else.
bool TooManyOctaves(const char* value)
{
  if (!value)
    return false;
  while (std::isspace(static_cast<unsigned char>(*value)))
    ++value;
  char* end = nullptr;
  errno = 0;
  const long octaves = std::strtol(value, &end, 10);
  if (end == value)
    return false;
  while (std::isspace(static_cast<unsigned char>(*end)))
    ++end;
  return *end == '\0' && (errno == ERANGE || octaves > kMaxSVGOctaves);
}
}  // namespace

double FilterPrimitivePasses(const std::string& name, const IAttributeLookup& attribute,
                             double scale)
{
  if (name.size() < 3 || name.compare(0, 2, "fe") != 0 || name == "feFuncR" || name == "feFuncG" ||
      name == "feFuncB" || name == "feFuncA" || name == "feDistantLight" ||
      name == "fePointLight" || name == "feSpotLight")
    return 0.0;
  if (name == "feTurbulence")
  {
    if (TooManyOctaves(attribute("numOctaves")))
      return -1.0;
    double octaves = 1.0, unused = 0.0;
    Pair(attribute("numOctaves"), 1.0, octaves, unused);
    return 2.0 + std::min(octaves, double(kMaxSVGOctaves)) * kPassesPerOctave;
  }
  if (name == "feConvolveMatrix")
  {
    double x = 3.0, y = 3.0;
    Pair(attribute("order"), 3.0, x, y);
    return 2.0 + std::floor(x) * std::floor(y) * kPassesPerCell;
  }
  if (name == "feMorphology")
  {
    double rx = 0.0, ry = 0.0;
    Pair(attribute("radius"), 0.0, rx, ry);
    return 2.0 + (2.0 * rx * scale + 1.0) * (2.0 * ry * scale + 1.0) * kPassesPerCell;
  }
  if (name == "feGaussianBlur" || name == "feDropShadow")
    return 16.0;  // three box blurs each way, or a kernel of at most 13 cells each way
  if (name == "feDiffuseLighting" || name == "feSpecularLighting")
    return 16.0;
  return 2.0;
}

}  // namespace iplug::igraphics
