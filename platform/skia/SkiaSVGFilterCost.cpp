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
// Measured in the SVG documents benchmark at the editor's size, in passes of a group opacity
// (one surface composited): any primitive costs about 45 (librsvg converts the surface to linear
// RGB and back around it), a blur 150, lighting 90, each turbulence octave 90 more (four channels
// of noise), each kernel or window cell 5 to 7 more.
constexpr double kPassesPerPrimitive = 45.0;
constexpr double kPassesPerBlur = 150.0;
constexpr double kPassesPerLighting = 90.0;
constexpr double kPassesPerOctave = 90.0;
constexpr double kPassesPerKernelCell = 5.0;
constexpr double kPassesPerWindowCell = 7.0;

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
      return kTooManyOctaves;
    double octaves = 1.0, unused = 0.0;
    Pair(attribute("numOctaves"), 1.0, octaves, unused);
    return kPassesPerPrimitive + std::min(octaves, double(kMaxSVGOctaves)) * kPassesPerOctave;
  }
  if (name == "feConvolveMatrix")
  {
    double x = 3.0, y = 3.0;
    Pair(attribute("order"), 3.0, x, y);
    if (std::floor(x) * std::floor(y) > kMaxSVGKernelCells)
      return kKernelTooLarge;
    return kPassesPerPrimitive + std::floor(x) * std::floor(y) * kPassesPerKernelCell;
  }
  if (name == "feMorphology")
  {
    double rx = 0.0, ry = 0.0;
    Pair(attribute("radius"), 0.0, rx, ry);
    return kPassesPerPrimitive +
           (2.0 * rx * scale + 1.0) * (2.0 * ry * scale + 1.0) * kPassesPerWindowCell;
  }
  if (name == "feGaussianBlur" || name == "feDropShadow")
    return kPassesPerBlur;  // three box blurs each way, or a kernel of at most 13 cells each way
  if (name == "feDiffuseLighting" || name == "feSpecularLighting")
    return kPassesPerLighting;
  return kPassesPerPrimitive;
}

}  // namespace iplug::igraphics
