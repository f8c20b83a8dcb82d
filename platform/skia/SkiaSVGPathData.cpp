#include "SkiaSVGPathData.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace iplug::igraphics
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;

bool Separator(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == ','; }

// The number at text[at] as librsvg reads one in path data (a sign, digits, a fraction, an
// exponent; no blank before it), `at` moved past it; false, `at` unchanged, where there is none or
// it is not finite.
bool ReadSVGNumber(std::string_view text, size_t& at, double& value)
{
  size_t from = at;
  if (from < text.size() && text[from] == '+')
    ++from;  // from_chars takes no plus sign
  const char* first = text.data() + from;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value))
    return false;
  at = from + size_t(end - first);
  return true;
}

// The reading position in path data, and the numbers and flags it gives.
struct IPathReader
{
  std::string_view data;
  size_t at = 0;

  void Skip()
  {
    while (at < data.size() && Separator(data[at]))
      ++at;
  }
  // False at a command letter, the end, or a number librsvg would not read (nor go past).
  bool Number(double& value)
  {
    Skip();
    return ReadSVGNumber(data, at, value);
  }
  // Arc flags are one digit each and may be written without a separator ("a1 1 0 00 1 1").
  bool Flag()
  {
    Skip();
    if (at == data.size() || (data[at] != '0' && data[at] != '1'))
      return false;
    ++at;
    return true;
  }
  bool Numbers(double* values, int count)
  {
    for (int i = 0; i < count; ++i)
      if (!Number(values[i]))
        return false;
    return true;
  }
};

struct IPoint
{
  double x = 0.0, y = 0.0;
};

double Distance(IPoint a, IPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }
}  // namespace

IPathCounts CountPathData(std::string_view data)
{
  IPathCounts counts;
  bool inNumber = false;
  for (char c : data)
  {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    if (digit && !inNumber)
      counts.numbers += 1.0;
    else if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E')
      counts.commands += 1.0;
    inNumber = digit || c == 'e' || c == 'E';
  }
  return counts;
}

double MarkerVertices(const IPathCounts& counts, bool points)
{
  const double n = counts.numbers + counts.commands;
  return points ? 2.0 + n / 2.0 : 2.0 + n;
}

double PathPoints(const IPathCounts& counts) { return counts.numbers / 2.0 + counts.commands; }

double PathLengthBound(std::string_view data)
{
  IPathReader in{data};
  IPoint current, start,
      control;  // control: the last curve's last control point, reflected by S and T
  double length = 0.0;
  char command = 0;
  for (;;)
  {
    in.Skip();
    if (in.at == data.size())
      break;
    if (std::isalpha(static_cast<unsigned char>(data[in.at])))
    {
      command = data[in.at++];
      if (command == 'Z' || command == 'z')
      {
        length += Distance(current, start);
        current = control = start;
        continue;
      }
    }
    else if (command == 0 || command == 'Z' || command == 'z')
      break;  // numbers without a command: librsvg stops here
    const bool relative = std::islower(static_cast<unsigned char>(command));
    const IPoint origin = relative ? current : IPoint{};
    auto at = [&](double x, double y) { return IPoint{origin.x + x, origin.y + y}; };
    double v[7];
    IPoint next = current, c1 = current, c2 = current;
    switch (std::toupper(static_cast<unsigned char>(command)))
    {
      case 'M':
      case 'L':
      case 'T':
        if (!in.Numbers(v, 2))
          return length;
        next = at(v[0], v[1]);
        if (command == 'M' || command == 'm')
        {
          current = start = control = next;
          command = relative ? 'l' : 'L';  // pairs after the first are lines
          continue;
        }
        c1 = std::toupper(static_cast<unsigned char>(command)) == 'T'
                 ? IPoint{2 * current.x - control.x, 2 * current.y - control.y}
                 : current;
        c2 = c1;
        break;
      case 'H':
        if (!in.Numbers(v, 1))
          return length;
        next.x = origin.x + v[0];
        break;
      case 'V':
        if (!in.Numbers(v, 1))
          return length;
        next.y = origin.y + v[0];
        break;
      case 'C':
        if (!in.Numbers(v, 6))
          return length;
        c1 = at(v[0], v[1]);
        c2 = at(v[2], v[3]);
        next = at(v[4], v[5]);
        break;
      case 'S':
      case 'Q':
        if (!in.Numbers(v, 4))
          return length;
        c1 = std::toupper(static_cast<unsigned char>(command)) == 'S'
                 ? IPoint{2 * current.x - control.x, 2 * current.y - control.y}
                 : at(v[0], v[1]);
        c2 = at(v[0], v[1]);
        next = at(v[2], v[3]);
        break;
      case 'A':
        if (!in.Numbers(v, 3) || !in.Flag() || !in.Flag() || !in.Numbers(v + 5, 2))
          return length;
        next = at(v[5], v[6]);
        // librsvg scales radii too small to reach the end up to half the chord.
        length += kTwoPi * std::fmax(std::fmax(std::fabs(v[0]), std::fabs(v[1])),
                                     Distance(current, next) / 2.0);
        current = control = next;
        continue;
      default:
        return length;  // not a command: librsvg stops here
    }
    length += Distance(current, c1) + Distance(c1, c2) + Distance(c2, next);
    const char curve = char(std::toupper(static_cast<unsigned char>(command)));
    control = curve == 'C' || curve == 'S' || curve == 'Q' || curve == 'T' ? c2 : next;
    current = next;
  }
  return length;
}

double PointsLength(std::string_view points)
{
  IPathReader in{points};
  IPoint first, current;
  double length = 0.0;
  double v[2];
  for (bool any = false; in.Numbers(v, 2); any = true)
  {
    const IPoint next{v[0], v[1]};
    if (any)
      length += Distance(current, next);
    else
      first = next;
    current = next;
  }
  return length + Distance(current, first);
}

}  // namespace iplug::igraphics
