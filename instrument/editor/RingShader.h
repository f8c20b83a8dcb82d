#pragma once
// The ring knob's pixel program: a function of the knob's uniforms evaluated at a point of the
// knob's face. It draws a ring with a marker (when the knob has a ring value), a centre disc with
// a hole near its rim at the centre value, and a black outline around the centre. Both markers
// turn clockwise as their value grows, over 0.75 turn from 7:30 to 4:30.

#include <cstdint>
#include <memory>

namespace iplug::igraphics
{

// The uniforms, in the order and layout of the program's uniform block: 13 packed floats.
struct RingUniforms
{
  float uTime = 0.f;                // never written
  float uDim[2] = {0.f, 0.f};       // width, height of the shader rectangle
  float uMouse[2] = {0.f, 0.f};     // centre value, ring value (-1: no ring)
  float uMouseBut[2] = {0.f, 0.f};  // left and right buttons at the last hover
  float uRingColor[3] = {0.f, 0.f, 0.f};
  float uCenterColor[3] = {0.f, 0.f, 0.f};
};
static_assert(sizeof(RingUniforms) == 52);

// A premultiplied colour, components 0..1.
struct RingPixel
{
  float r, g, b, a;
};

// The program bound to one set of uniforms, with what depends only on them worked out once.
// [main-thread] c is the local coordinate of a pixel centre in the shader rectangle.
class RingProgram
{
public:
  explicit RingProgram(const RingUniforms& u);
  RingPixel Shade(float cx, float cy) const;
  // Premultiplied 0xAARRGGBB, each component rounded from x * 255.
  uint32_t ShadeARGB(float cx, float cy) const;

private:
  RingUniforms mU;
  bool mHasRing;
  float mA1Cos, mA1Sin, mA2Cos, mA2Sin;  // the ring marker's planes
  float mHoleX, mHoleY;                  // the centre marker's centre
};

// The compiled effect as the knob keeps it: the size of the uniform block it was made for. The
// program is the C++ above, so making the effect cannot fail here; a knob whose effect is null
// (as a failed compilation leaves it) draws only its label.
struct PixelShaderEffect
{
  int mUniformSize;
};

// [main-thread] The knob's effect.
std::shared_ptr<const PixelShaderEffect> MakeRingShaderEffect();

}  // namespace iplug::igraphics
