/*
 * Builds key events from text, rotation and skew matrices from degrees, and gradients stop by stop
 * within a fixed array.
 */
#include "IGraphicsStructs.h"

namespace iplug
{

IKeyPress::IKeyPress(const char* text, int vk, bool s, bool c, bool a) : VK(vk), S(s), C(c), A(a)
{
  // utf8 starts zeroed, so copying at most four bytes keeps the terminator.
  if (text)
    std::strncpy(utf8, text, sizeof(utf8) - 1);
}

namespace igraphics
{

namespace
{
// The drawing interface converts degrees with pi as a float, so angles match the backend's.
double DegreesToRadians(double degrees)
{
  return degrees / 180.0 * static_cast<double>(3.1415927f);
}
}  // namespace

IAffineTransform IAffineTransform::Rotation(double degrees)
{
  const double angle = DegreesToRadians(degrees);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return IAffineTransform(c, s, -s, c, 0.0, 0.0);
}

IAffineTransform IAffineTransform::Skew(double xDegrees, double yDegrees)
{
  // The constructor takes yx before xy, so the y angle's tangent comes first.
  return IAffineTransform(1.0, std::tan(DegreesToRadians(yDegrees)),
                          std::tan(DegreesToRadians(xDegrees)), 1.0, 0.0, 0.0);
}

bool IFillPattern::AddStop(const IColor& color, float offset)
{
  if (mNStops >= kMaxStops)
    return false;
  // Stops keep call order, with offsets stored as given.
  mStops[mNStops++] = {color, offset};
  return true;
}

}  // namespace igraphics
}  // namespace iplug
