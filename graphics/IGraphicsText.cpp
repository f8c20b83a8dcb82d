// Fonts and text, and the drawing helpers built on them and on the path interface: font
// registration (platform opens, backend adopts, platform remembers), the text entry points and
// the bounds of rotated text, frames of bitmap strips, text drawn with a bitmap font, and lines.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
constexpr float kPi = 3.1415927f;
}  // namespace

// ---- Registration -------------------------------------------------------------------------------

namespace
{
// The platform font goes when this returns, adopted or not: the backend and the platform cache
// keep what they need of it.
bool RegisterOpened(IGraphics& g, const char* fontId, const PlatformFontPtr& font)
{
  if (!font || !fontId)
    return false;
  if (!g.AdoptPlatformFont(fontId, *font))
    return false;
  g.RememberPlatformFont(fontId, *font);
  return true;
}
}  // namespace

bool IGraphics::RegisterFontFile(const char* fontId, const char* fileName)
{
  return RegisterOpened(*this, fontId, OpenPlatformFontFile(fontId, fileName));
}

bool IGraphics::RegisterFontData(const char* fontId, const void* data, int size)
{
  return RegisterOpened(*this, fontId, OpenPlatformFontData(fontId, data, size));
}

bool IGraphics::RegisterSystemFont(const char* fontId, const char* family, int style)
{
  return RegisterOpened(*this, fontId, OpenPlatformSystemFont(fontId, family, style));
}

// ---- Text ---------------------------------------------------------------------------------------

float IGraphics::MeasureTextBounds(const IText& style, const char* text, IRECT& bounds)
{
  if (!text || !*text)
    return 0.f;
  return PlatformMeasureText(style, text, bounds);
}

void IGraphics::DrawTextInRect(const IText& style, const char* text, const IRECT& bounds,
                               const IBlendSpec* blend)
{
  if (!text || !*text)
    return;
  PlatformDrawText(style, text, bounds, blend);
}

void IGraphics::DrawTextAtPoint(const IText& style, const char* text, float x, float y,
                                const IBlendSpec* blend)
{
  DrawTextInRect(style, text, IRECT(x, y, x, y), blend);
}

void IGraphics::ComputeRotatedTextBounds(const IText& style, const IRECT& bounds, IRECT& rect,
                                         double& tx, double& ty)
{
  if (style.mAngle == 0.f)
    return;
  const float a = style.mAngle / 180.f * kPi;
  const float c = std::cos(a);
  const float s = std::sin(a);
  const float xs[4] = {rect.L, rect.R, rect.R, rect.L};
  const float ys[4] = {rect.T, rect.T, rect.B, rect.B};
  IRECT box(INFINITY, INFINITY, -INFINITY, -INFINITY);
  for (int i = 0; i < 4; ++i)
  {
    const float x = xs[i] * c - ys[i] * s;
    const float y = xs[i] * s + ys[i] * c;
    box = IRECT(std::min(box.L, x), std::min(box.T, y), std::max(box.R, x), std::max(box.B, y));
  }
  rect = box;
  switch (style.mAlign)
  {
    case kAlignNear:
      tx = bounds.L - rect.L;
      break;
    case kAlignCenter:
      tx = bounds.MW() - rect.MW();
      break;
    default:
      tx = bounds.R - rect.R;
      break;
  }
  switch (style.mVAlign)
  {
    case kVAlignTop:
      ty = bounds.T - rect.T;
      break;
    case kVAlignMiddle:
      ty = bounds.MH() - rect.MH();
      break;
    default:
      ty = bounds.B - rect.B;
      break;
  }
}

void IGraphics::RotateMeasuredTextRect(const IText& style, const IRECT& bounds, IRECT& rect)
{
  double tx = 0.0, ty = 0.0;
  ComputeRotatedTextBounds(style, bounds, rect, tx, ty);
  rect.Translate(static_cast<float>(tx), static_cast<float>(ty));
}

// ---- Bitmap frames and bitmap fonts -------------------------------------------------------------

namespace
{
// A float that converts to int without leaving its range (NaN and infinities do not).
bool FitsCount(float v) { return std::fabs(v) < 2147483520.f; }

// The source offset of a frame (1-based, clamped to the strip) in 1x units.
void FrameOffset(const IBitmapHandle& bitmap, int frame, int& srcX, int& srcY)
{
  srcX = srcY = 0;
  const int n = bitmap.mNumFrames;
  if (n < 2)
    return;
  const int i = std::clamp(frame, 1, n);
  if (i < 2)
    return;
  if (bitmap.mFramesAreHorizontal)
    srcX = (i - 1) * bitmap.mW / n;
  else
    srcY = (i - 1) * bitmap.mH / n;
}
}  // namespace

void IGraphics::DrawBitmapFrame(const IBitmapHandle& bitmap, const IRECT& bounds, int frame,
                                const IBlendSpec* blend)
{
  if (!bitmap.mBitmap)
    return;
  int srcX = 0, srcY = 0;
  FrameOffset(bitmap, frame, srcX, srcY);
  BlitBitmap(bitmap, bounds, srcX, srcY, blend);
}

void IGraphics::DrawBitmapFontText(const IBitmapHandle& font, const IRECT& bounds,
                                   const IText& style, const IBlendSpec* blend, const char* str,
                                   bool centreVertically, bool multiline, int charWidth,
                                   int charHeight, int charOffset)
{
  // A character cell without extent would make the per-line count infinite; bounds that are not
  // finite, or so large that the counts below leave the int range, draw nothing.
  if (!str || !*str || !font.mBitmap || charWidth <= 0 || charHeight <= 0 || !FitsCount(bounds.L) ||
      !FitsCount(bounds.T) || !FitsCount(bounds.R) || !FitsCount(bounds.B))
    return;
  const int len = static_cast<int>(std::strlen(str));
  const float width = bounds.W();
  const float y0 =
      bounds.T + (centreVertically ? (bounds.H() - static_cast<float>(charHeight)) / 2.f : 0.f);
  const float textWidth = static_cast<float>(charWidth) * static_cast<float>(len);
  float x0 = bounds.L;
  if (style.mAlign == kAlignFar)
    x0 = bounds.R - textWidth;
  else if (style.mAlign == kAlignCenter)
    x0 = (width - textWidth) / 2.f + bounds.L;

  const float cellsPerLine = width / static_cast<float>(charWidth);
  int perLine = 0, lines = 1;
  if (multiline && textWidth > width)
  {
    // A line narrower than one cell draws nothing (and would make the line count unbounded).
    if (!(cellsPerLine >= 1.f) || !FitsCount(textWidth / width + 1.f))
      return;
    perLine = static_cast<int>(cellsPerLine);
    lines = static_cast<int>(textWidth / width) + 1;
  }
  else if (multiline)
    perLine = len;
  else if (FitsCount(cellsPerLine))
    perLine = static_cast<int>(cellsPerLine);
  if (lines < 1 || perLine < 1)
    return;

  const char* next = str;
  for (int k = 0; k < lines; ++k)
    for (int i = 0; i < perLine; ++i)
    {
      const unsigned char c = static_cast<unsigned char>(*next++);
      if (c == 0)
        return;
      const int frame = c < 33 || c >= 128 ? 1 : std::min(c - 31, font.mNumFrames);
      int srcX = 0, srcY = 0;
      FrameOffset(font, frame, srcX, srcY);
      // In float: the int products could overflow for large cells.
      const float left = x0 + static_cast<float>(i) *
                                  (static_cast<float>(charWidth) + static_cast<float>(charOffset));
      const float top = static_cast<float>(charHeight) * static_cast<float>(k) + y0;
      BlitBitmap(font,
                 IRECT(left, top, left + static_cast<float>(charWidth),
                       top + static_cast<float>(charHeight)),
                 srcX, srcY, blend);
    }
}

// ---- Lines --------------------------------------------------------------------------------------

void IGraphics::StrokeVerticalLineInRect(const IColor& color, const IRECT& r, float x,
                                         const IBlendSpec* blend, float thickness)
{
  x = std::clamp(x, 0.f, 1.f);
  const float xi = r.L + std::trunc(r.W() * x);
  StrokeLine(color, xi, r.T, xi, r.B, blend, thickness);
}

void IGraphics::StrokeHorizontalLineInRect(const IColor& color, const IRECT& r, float y,
                                           const IBlendSpec* blend, float thickness)
{
  y = std::clamp(y, 0.f, 1.f);
  const float yi = r.B - r.H() * y;
  StrokeLine(color, r.L, yi, r.R, yi, blend, thickness);
}

void IGraphics::StrokeVerticalLine(const IColor& color, float x, float yLow, float yHigh,
                                   const IBlendSpec* blend, float thickness)
{
  StrokeLine(color, x, yLow, x, yHigh, blend, thickness);
}

void IGraphics::StrokeHorizontalLine(const IColor& color, float y, float xLow, float xHigh,
                                     const IBlendSpec* blend, float thickness)
{
  StrokeLine(color, xLow, y, xHigh, y, blend, thickness);
}

void IGraphics::StrokeRadialSegment(const IColor& color, float cx, float cy, float angle,
                                    float rMin, float rMax, const IBlendSpec* blend,
                                    float thickness)
{
  const float a = (angle - 90.f) / 180.f * kPi;
  StrokeLine(color, cx + std::cos(a) * rMin, cy + std::sin(a) * rMin, cx + std::cos(a) * rMax,
             cy + std::sin(a) * rMax, blend, thickness);
}

}  // namespace iplug::igraphics
