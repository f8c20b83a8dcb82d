// The ring program against a plain reference: the same shapes written out again in double
// precision, evaluated at pixel centres of a knob face in several states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RingShader.h"

using namespace iplug::igraphics;

namespace
{
struct Ref
{
  // Colours are kept multiplied by coverage: white at half coverage over nothing gives r = g = b =
  // a = 0.5.
  double r, g, b, a;
};

// The knob face written directly from its description: angles in turns clockwise from 12
// o'clock, y downwards.
Ref Reference(const RingUniforms& u, double cx, double cy)
{
  const double pi = 3.14159265358979;
  // Both axes divide by the width, which keeps circles round on the 55 by 75 face; y therefore
  // runs on to about 1.73 at the bottom.
  const double x = cx * 2 / u.uDim[0] - 1, y = cy * 2 / u.uDim[0] - 1;
  // Signed distance to the line through the centre at angle a, positive on its clockwise side:
  // plane(0) is simply x.
  auto plane = [&](double a) { return x * std::cos(2 * pi * a) + y * std::sin(2 * pi * a); };
  // Coverage is 0 on the edge and full from 0.05 inside it, so d = -0.025 gives 0.5.
  auto fill = [](double d) { return std::clamp(-d / 0.05, 0.0, 1.0); };
  auto outline = [](double d, double t) { return std::abs(d) - t; };
  Ref c{0, 0, 0, 0};
  auto mix = [&](double r, double g, double b, double t) {
    c = {c.r + (r - c.r) * t, c.g + (g - c.g) * t, c.b + (b - c.b) * t, c.a + (1 - c.a) * t};
  };
  const double len = std::hypot(x, y);
  const double ring = u.uMouse[1];
  if (ring >= 0)
  {
    // Negative only in the bottom quarter, where y > |x|; negated below, it cuts that quarter out
    // of the ring.
    const double gap = std::max(plane(-0.375), -plane(0.375));
    mix(u.uRingColor[0], u.uRingColor[1], u.uRingColor[2],
        fill(std::max(outline(len - 0.8, 0.1), -gap)));
    // The marker stays within the arc: ring 0 gives -0.375 to -0.3375 turns, ring 1 gives 0.3375
    // to 0.375.
    const double a1 = (ring * 0.95 - 0.5) * 0.75, a2 = a1 + 0.0375;
    mix(1, 1, 1, fill(std::max(std::max(-plane(a1), plane(a2)), outline(len - 0.8, 0.15))));
  }
  const double phi = (u.uMouse[0] - 0.5) * 0.75;
  // At centre 0.5 phi is 0 and the hole sits straight up, at (0, -0.35).
  const double hole =
      std::hypot(x - 0.35 * std::sin(2 * pi * phi), y + 0.35 * std::cos(2 * pi * phi)) - 0.1;
  const double center = std::max(len - 0.55, -hole);
  mix(u.uCenterColor[0], u.uCenterColor[1], u.uCenterColor[2], fill(center));
  // Drawn last, so the black line covers the fill along both the disc's edge and the hole's.
  mix(0, 0, 0, fill(outline(center, 0.05)));
  return c;
}

RingUniforms Knob(float centre, float ring)
{
  RingUniforms u;
  u.uDim[0] = 55.f;
  u.uDim[1] = 75.f;
  u.uMouse[0] = centre;
  u.uMouse[1] = ring;
  const float rc[3] = {81 / 255.f, 130 / 255.f, 106 / 255.f};
  const float cc[3] = {1.f, 186 / 255.f, 8 / 255.f};
  std::copy(rc, rc + 3, u.uRingColor);
  std::copy(cc, cc + 3, u.uCenterColor);
  return u;
}
}  // namespace

TEST(RingShader, MatchesTheReferenceAtEveryPixelCentre)
{
  // The states include both ends of each value and a negative ring, which leaves out the ring and
  // its marker.
  for (const RingUniforms& u :
       {Knob(0.f, 0.f), Knob(0.5f, 1.f), Knob(0.83f, 0.27f), Knob(1.f, -1.f), Knob(0.2f, 0.6f)})
  {
    const RingProgram program(u);
    for (int scale : {1, 2})
      for (int py = 0; py < 75 * scale; ++py)
        for (int px = 0; px < 55 * scale; ++px)
        {
          const float cx = (px + 0.5f) / scale, cy = (py + 0.5f) / scale;
          const RingPixel got = program.Shade(cx, cy);
          const Ref want = Reference(u, cx, cy);
          // The tolerance is about half of one 8-bit colour step (1/255).
          ASSERT_NEAR(got.r, want.r, 2e-3) << px << "," << py;
          ASSERT_NEAR(got.g, want.g, 2e-3) << px << "," << py;
          ASSERT_NEAR(got.b, want.b, 2e-3) << px << "," << py;
          ASSERT_NEAR(got.a, want.a, 2e-3) << px << "," << py;
        }
  }
}
