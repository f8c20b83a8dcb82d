/*
 * Computes the knob face point by point from signed distances, which are negative inside a shape.
 * The constructor turns the two values into marker positions once; Shade then layers ring, ring
 * marker, centre disc and black outline, each mixed over the last, so their order decides what
 * covers what. ShadeARGB packs the result into bytes.
 */
#include "RingShader.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{
namespace
{
constexpr float kPi = 3.1415926538f;
constexpr float kRingDistance = 0.8f;
constexpr float kCenterSize = 0.55f;
constexpr float kCenterIndicatorDistance = 0.35f;
constexpr float kCenterIndicatorRadius = 0.1f;
constexpr float kIndicatorWidthRing = 0.05f;
constexpr float kIndicatorBounds = 0.75f;
constexpr float kSdfAA = 0.05f;
// The bounds planes at -0.375 and +0.375 turn.
const float kBoundsCos = std::cos(2.f * kPi * 0.375f);
const float kBoundsSin = std::sin(2.f * kPi * 0.375f);

// Coverage rises from 0 at the edge to 1 at 0.05 inside, which softens edges: d -0.025 gives 0.5.
float Fill(float d) { return std::clamp(-d / kSdfAA, 0.f, 1.f); }
// Equals |d| - t, a band reaching t to either side of the shape's edge.
float Outline(float d, float t) { return std::max(d - t, -(d + t)); }
void Mix(RingPixel& c, float r, float g, float b, float a, float t)
{
  c.r += (r - c.r) * t;
  c.g += (g - c.g) * t;
  c.b += (b - c.b) * t;
  c.a += (a - c.a) * t;
}
uint32_t Byte(float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

std::shared_ptr<const PixelShaderEffect> MakeRingShaderEffect()
{
  return std::make_shared<const PixelShaderEffect>(
      PixelShaderEffect{static_cast<int>(sizeof(RingUniforms))});
}

RingProgram::RingProgram(const RingUniforms& u) : mU(u)
{
  const float my = u.uMouse[1];
  mHasRing = my >= 0.f;
  // Scaling by 0.95 leaves room for the marker's width: ring value 0 spans turns -0.375 to
  // -0.3375, and 1 spans 0.3375 to 0.375.
  const float a1 = (my * (1.f - kIndicatorWidthRing) - 0.5f) * kIndicatorBounds;
  const float a2 =
      (my * (1.f - kIndicatorWidthRing) + kIndicatorWidthRing - 0.5f) * kIndicatorBounds;
  mA1Cos = std::cos(2.f * kPi * a1);
  mA1Sin = std::sin(2.f * kPi * a1);
  mA2Cos = std::cos(2.f * kPi * a2);
  mA2Sin = std::sin(2.f * kPi * a2);
  const float phi = (u.uMouse[0] - 0.5f) * kIndicatorBounds;
  // With y pointing down, centre value 0 gives about (-0.247, 0.247), the lower left.
  mHoleX = kCenterIndicatorDistance * std::sin(2.f * kPi * phi);
  mHoleY = -kCenterIndicatorDistance * std::cos(2.f * kPi * phi);
}

RingPixel RingProgram::Shade(float cx, float cy) const
{
  // Both axes divide by the width, so circles stay round in a rectangle that is not square.
  const float x = cx * 2.f / mU.uDim[0] - 1.f;
  const float y = cy * 2.f / mU.uDim[0] - 1.f;
  const float len = std::sqrt(x * x + y * y);
  RingPixel col{0.f, 0.f, 0.f, 0.f};
  if (mHasRing)
  {
    const float c0 = len - kRingDistance;
    // Negative inside the quarter turn through 6 o'clock, where the ring is open.
    const float gap = std::max(x * kBoundsCos - y * kBoundsSin, -(x * kBoundsCos + y * kBoundsSin));
    Mix(col, mU.uRingColor[0], mU.uRingColor[1], mU.uRingColor[2], 1.f,
        Fill(std::max(Outline(c0, 0.10f), -gap)));
    // The part between two planes through the centre, cut to a band wider than the ring.
    const float marker = std::max(-(x * mA1Cos + y * mA1Sin), x * mA2Cos + y * mA2Sin);
    Mix(col, 1.f, 1.f, 1.f, 1.f, Fill(std::max(marker, Outline(c0, 0.15f))));
  }
  const float hx = x - mHoleX, hy = y - mHoleY;
  const float hole = std::sqrt(hx * hx + hy * hy) - kCenterIndicatorRadius;
  const float center = std::max(len - kCenterSize, -hole);
  Mix(col, mU.uCenterColor[0], mU.uCenterColor[1], mU.uCenterColor[2], 1.f, Fill(center));
  Mix(col, 0.f, 0.f, 0.f, 1.f, Fill(Outline(center, 0.05f)));
  return col;
}

uint32_t RingProgram::ShadeARGB(float cx, float cy) const
{
  const RingPixel p = Shade(cx, cy);
  return Byte(p.a) << 24 | Byte(p.r) << 16 | Byte(p.g) << 8 | Byte(p.b);
}

}  // namespace iplug::igraphics
