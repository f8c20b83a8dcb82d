#pragma once
// The graphics tests' recording backend and fake platform, with what the canvas menu and text
// field need on top: a text model (every character 6 units wide, W and M 10, as high as the
// style's size), the filled shapes and texts they draw written to the log, a clipboard string and
// a count of tooltip refreshes.

#include <string>

#include "ITextEntryUtf.h"
#include "TestGraphics.h"

namespace iplug::igraphics::test
{

inline std::string Color(const IColor& c)
{
  return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," +
         std::to_string(c.B);
}

inline std::string Weight(const IBlendSpec* blend) { return Num(blend ? blend->mWeight : 1.f); }

class CanvasTestGraphics : public TestGraphics
{
public:
  using TestGraphics::TestGraphics;

  static float TextWidth(const char* text)
  {
    float width = 0.f;
    for (char32_t c : DecodeUtf8(text))
      width += (c == U'W' || c == U'M') ? 10.f : 6.f;
    return width;
  }

  // The text's box aligned in bounds as the style says.
  float PlatformMeasureText(const IText& style, const char* text, IRECT& bounds) override
  {
    const float w = TextWidth(text);
    const float h = style.mSize;
    const float x = style.mAlign == kAlignNear     ? bounds.L
                    : style.mAlign == kAlignCenter ? bounds.MW() - w / 2.f
                                                   : bounds.R - w;
    const float y = style.mVAlign == kVAlignTop      ? bounds.T
                    : style.mVAlign == kVAlignMiddle ? bounds.MH() - h / 2.f
                                                     : bounds.B - h;
    bounds = IRECT(x, y, x + w, y + h);
    return w;
  }
  void PlatformDrawText(const IText& style, const char* text, const IRECT& bounds,
                        const IBlendSpec* blend) override
  {
    Log("text '" + std::string(text) + "' " + Rect(bounds) + " " + Color(style.mFGColor) + " " +
        Weight(blend));
  }
  void PaintRect(const IColor& color, const IRECT& r, const IBlendSpec* blend) override
  {
    Log("rect " + Rect(r) + " " + Color(color) + " " + Weight(blend));
  }
  void PaintRoundRect(const IColor& color, const IRECT& r, float radius,
                      const IBlendSpec* blend) override
  {
    Log("round rect " + Rect(r) + " " + Num(radius) + " " + Color(color) + " " + Weight(blend));
  }
  void PaintTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                     float y3, const IBlendSpec* blend) override
  {
    Log("triangle " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " + Num(x3) +
        " " + Num(y3) + " " + Color(color) + " " + Weight(blend));
  }
  void DrawQuickShadow(const IRECT& inner, const IRECT& outer, float xyDrop, float roundness,
                       float blur, const IBlendSpec* blend) override
  {
    Log("quick shadow " + Rect(inner) + " " + Rect(outer) + " " + Num(xyDrop) + " " +
        Num(roundness) + " " + Num(blur) + " " + Weight(blend));
  }

  bool ReadClipboardText(WDL_StringBuf& out) override
  {
    out.Set(mClipboard.c_str());
    return mClipboardFull;
  }
  bool WriteClipboardText(const char* text) override
  {
    mClipboard = text;
    mClipboardFull = true;
    return true;
  }
  void UpdateTooltips() override { ++mTooltipUpdates; }

  // One tick of the view's timer: the animations step, and when anything is dirty every control
  // is marked clean and the dirty areas drawn. Returns whether a frame was drawn.
  bool Frame()
  {
    IRECTList rects;
    if (!IsDirty(rects))
      return false;
    MarkAllControlsClean();
    DrawDirtyRects(rects);
    return true;
  }

  std::string mClipboard;
  bool mClipboardFull = false;
  int mTooltipUpdates = 0;
};

}  // namespace iplug::igraphics::test
