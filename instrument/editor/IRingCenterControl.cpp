/*
 * Turns mouse movement into one or two normalized values and paints the knob from cached shader
 * pixels. Hovering sets mHoverZone, and press, drag and double-click act on that zone rather than
 * on their own coordinates, so a hover has to come first. DrawSelf copies the values and zone
 * colours into mUniforms, TileFor looks for a tile made from identical uniforms, and PixelAt
 * evaluates the pixels that tile still lacks.
 */
#include "IRingCenterControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IGraphics.h"
#include "Quillotron.h"

namespace iplug::igraphics
{
namespace
{
constexpr IColor kRingColor(255, 81, 130, 106);
constexpr IColor kRingHoverColor(255, 49, 98, 74);

void SetColor(float (&dst)[3], const IColor& c)
{
  dst[0] = c.R / 255.f;
  dst[1] = c.G / 255.f;
  dst[2] = c.B / 255.f;
}

IVStyle KnobStyle(const IText& labelStyle)
{
  IVStyle style = kStyleDefault;
  style.labelVisible = true;
  style.labelStyle = labelStyle;
  return style;
}

// Uses floor, so the result is in 0 to 1 for negative positions too: -0.25 gives 0.75.
float Fraction(float v) { return v - std::floor(v); }
}  // namespace

IRingCenterControl::IRingCenterControl(const IRECT& bounds, const char* label, int firstParamIdx,
                                       int secondParamIdx, Quillotron* plug,
                                       const IText& labelStyle, const IColor& centerColor,
                                       const IColor& centerHoverColor)
    : IControl(bounds, std::vector<int>(secondParamIdx < 0 ? 1 : 2, -1)),
      IVectorBase(KnobStyle(labelStyle), false, false), mSingleValue(secondParamIdx < 0),
      mCenterColor(centerColor), mCenterHoverColor(centerHoverColor), mPlug(plug)
{
  mOwnerControl = this;
  BindParameter(firstParamIdx, 0);
  if (!mSingleValue)
    BindParameter(secondParamIdx, 1);
  mEffect = MakeRingShaderEffect();
  mLabelText.Set(label);
  mLabelRect = IRECT(bounds.L, bounds.T + 38.f, bounds.R, bounds.T + 68.f);
  // GetShaderRect is virtual, but during construction this class's version runs. An override in a
  // derived class first reaches uDim through OnBoundsChanged.
  const IRECT s = GetShaderRect();
  mUniforms.uDim[0] = s.W();
  mUniforms.uDim[1] = s.H();
  MarkDirty(false, -1);
}

void IRingCenterControl::OnMouseHover(float x, float y, const IMouseMod& mod)
{
  // The button flags are part of the uniforms that TileFor compares, so a change in them leads to
  // another tile at the next draw.
  mUniforms.uMouseBut[0] = mod.L ? 1.f : 0.f;
  mUniforms.uMouseBut[1] = mod.R ? 1.f : 0.f;
  int zone = 0;
  // The label band is measured by width, not height: on a knob 100 wide it starts 79 below the
  // top.
  if (!(y > mBounds.T + 0.79f * mBounds.W()))
  {
    const IRECT s = GetShaderRect();
    const float px = std::clamp(x - s.L, 0.f, s.W());
    const float py = std::clamp(y - s.T, 0.f, s.H());
    const float qx = 2.f * px / s.W() - 1.f;
    const float qy = 2.f * py / s.H() - 1.f;
    // Distance from the centre in units of half the face. On a face 80 wide, a point 20 right of
    // the centre gives 0.5, the centre zone; 28 gives 0.7, the ring. The corners count as ring
    // too.
    zone = (std::sqrt(qx * qx + qy * qy) < 0.6f || mSingleValue) ? 1 : 2;
  }
  if (zone == mHoverZone)
    return;
  mHoverZone = zone;
  if (zone == 0)
    mPlug->HideParamInfo();
  else
    mPlug->ShowParamInfo(LinkedParamIdx(ZoneValueIndex()));
  MarkDirty(false, -1);
}

void IRingCenterControl::OnMouseExited()
{
  mHovered = false;
  mHoverZone = 0;
  mPlug->HideParamInfo();
  MarkDirty(false, -1);
}

void IRingCenterControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  const int valIdx = ZoneValueIndex();
  if (valIdx < 0)
    return;
  // The drag starts from the stored value, so the knob does not jump when pressed.
  mDragValue = NormalizedValue(valIdx);
  if (IGraphics* ui = GetUI())
    ui->SetCursorHidden(true, true);
  IControl::OnMouseDown(x, y, mod);
}

void IRingCenterControl::OnMouseReleased(float, float, const IMouseMod&)
{
  // Only a press in a zone hid the cursor.
  IGraphics* ui = GetUI();
  if (ui && ui->mPointerHidden)
    ui->SetCursorHidden(false, true);
  MarkDirty(false, -1);
}

void IRingCenterControl::OnMouseDragged(float, float, float, float dY, const IMouseMod&)
{
  const int valIdx = ZoneValueIndex();
  if (valIdx < 0)
    return;
  // Upward movement has negative dY and raises the value. On a knob 100 high, 50 up adds 0.2 to
  // the centre or 0.15 to the ring. Clamping at each step means a reversal past an end takes
  // effect at once.
  const double k = valIdx == 0 ? 0.4 : 0.3;
  mDragValue = std::clamp(mDragValue - k * dY / mBounds.H(), 0.0, 1.0);
  StoreValue(mDragValue, valIdx);
  MarkDirty(true, valIdx);
  mPlug->ShowValueText(static_cast<float>(mDragValue));
}

void IRingCenterControl::OnMouseDoubleClicked(float, float, const IMouseMod&)
{
  const int valIdx = ZoneValueIndex();
  if (valIdx < 0)
    return;
  // Resets to the middle of the normalized range, not to the parameter's default.
  StoreValue(0.5, valIdx);
  MarkDirty(true, valIdx);
}

void IRingCenterControl::OnBoundsChanged()
{
  const IRECT s = GetShaderRect();
  mUniforms.uDim[0] = s.W();
  mUniforms.uDim[1] = s.H();
  MarkDirty(false, -1);
}

void IRingCenterControl::DrawSelf(IGraphics& g)
{
  SetColor(mUniforms.uRingColor, mHoverZone == 2 ? kRingHoverColor : kRingColor);
  SetColor(mUniforms.uCenterColor, mHoverZone == 1 ? mCenterHoverColor : mCenterColor);
  mUniforms.uMouse[0] = static_cast<float>(NormalizedValue(0));
  // -1 lies outside the normalized range, so it cannot be confused with a ring value of 0.
  mUniforms.uMouse[1] = mSingleValue ? -1.f : static_cast<float>(NormalizedValue(1));
  if (mEffect)
  {
    const IRECT s = GetShaderRect();
    // Must follow the uniform updates above, because the lookup compares them and a new program is
    // built from them.
    Tile& tile = TileFor(s, g.CombinedPixelScale());
    g.FillRectPerPixel(s, [this, &tile](float x, float y) { return PixelAt(tile, x, y); });
  }
  DrawLabelText(g);
}

IRingCenterControl::Tile& IRingCenterControl::TileFor(const IRECT& s, float scale)
{
  // The device corner's fraction decides where within the face the pixel centres fall.
  const float fracX = Fraction(s.L * scale), fracY = Fraction(s.T * scale);
  for (Tile& t : mTiles)
    if (t.program && t.scale == scale && t.fracX == fracX && t.fracY == fracY &&
        std::memcmp(&t.uniforms, &mUniforms, sizeof mUniforms) == 0)
      return t;
  // Tiles are replaced in turn, 0, 1, 2, 0, whichever was used last.
  Tile& t = mTiles[mNextTile];
  mNextTile = (mNextTile + 1) % kTiles;
  t.uniforms = mUniforms;
  t.scale = scale;
  t.fracX = fracX;
  t.fracY = fracY;
  // The two spare pixels make room for the corner's fractional offset.
  t.width = static_cast<int>(std::ceil(s.W() * scale)) + 2;
  t.height = static_cast<int>(std::ceil(s.H() * scale)) + 2;
  t.pixels.assign(static_cast<size_t>(t.width) * t.height, 0u);
  // A separate flag per pixel, because 0 is also a possible colour.
  t.done.assign(t.pixels.size(), 0);
  t.program = std::make_unique<RingProgram>(mUniforms);
  return t;
}

uint32_t IRingCenterControl::PixelAt(Tile& t, float x, float y)
{
  // x = (k + 0.5 - frac) / scale for the k-th device column from the corner's pixel.
  // x * scale + fracX is k + 0.5 at the centre of column k (and above -1 at any pixel).
  const int kx = static_cast<int>(x * t.scale + t.fracX + 1.f) - 1;
  // Adding 1 before the cast and taking it off after rounds down instead of towards zero: -0.3
  // becomes -1, not 0.
  const int ky = static_cast<int>(y * t.scale + t.fracY + 1.f) - 1;
  // Pixels outside the tile are evaluated directly and not kept.
  if (kx < 0 || ky < 0 || kx >= t.width || ky >= t.height)
  {
    ++mShadedPixels;
    return t.program->ShadeARGB(x, y);
  }
  const size_t i = static_cast<size_t>(ky) * t.width + kx;
  if (!t.done[i])
  {
    ++mShadedPixels;
    // Evaluated at the pixel's exact centre, so a cached pixel equals a fresh one.
    t.pixels[i] =
        t.program->ShadeARGB((kx + 0.5f - t.fracX) / t.scale, (ky + 0.5f - t.fracY) / t.scale);
    t.done[i] = 1;
  }
  return t.pixels[i];
}

}  // namespace iplug::igraphics
