#pragma once
// The graphics tests' drawing log and fake platform, with what the canvas menu and text field need
// on top: a text model (every character 6 units wide, W and M 10, as high as the style's size), a
// clipboard string and a count of tooltip refreshes.

#include <string>

#include "ITextEntryUtf.h"
#include "DrawingLogGraphics.h"

namespace iplug::igraphics::test
{

class CanvasTestGraphics : public DrawingLogGraphics
{
public:
  using DrawingLogGraphics::DrawingLogGraphics;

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
    return PlaceText(style, TextWidth(text), bounds);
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
