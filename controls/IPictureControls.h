#pragma once
// Pictures, backgrounds and the window grip: a bitmap strip showing the frame for a value, an SVG
// document fitted to its bounds (optionally cached in a layer), a pattern-filled panel and the
// corner resizer. Everything runs on the main thread.

#include "IControl.h"
#include "IGraphicsLayer.h"
#include "ISVGDocument.h"

namespace iplug::igraphics
{

// [main-thread] Mix-in: a bitmap strip whose frame follows the value 0 of mFrameOwner.
class IBitmapBase
{
public:
  explicit IBitmapBase(const IBitmapHandle& bitmap) : mStripBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;

  // [main-thread & drawing] The owner's frame centred on its bounds, with its blend; nothing for
  // an empty handle.
  void BlitCurrentFrame(IGraphics& g);
  // Size of one frame in 1x units; a strip without frames counts as one frame.
  static int FrameWidth(const IBitmapHandle& bitmap);
  static int FrameHeight(const IBitmapHandle& bitmap);

  IBitmapHandle mStripBitmap;
  IControl* mFrameOwner = nullptr;  // borrowed: the control whose value and bounds are used
};

// [main-thread] A bitmap strip at its natural size.
class IBitmapControl : public IControl, public IBitmapBase
{
public:
  // Bounds: one frame's size at (x, y).
  IBitmapControl(float x, float y, const IBitmapHandle& bitmap, int paramIdx, int blendMode);

  // Fetches the bitmap again at the screen's scale; keeps the strip when that finds nothing.
  void OnScaleChanged() override;
  void DrawSelf(IGraphics& g) override { BlitCurrentFrame(g); }
};

// [main-thread] An SVG document fitted to the bounds, anchored top-left.
class ISVGControl : public IControl
{
public:
  ISVGControl(const IRECT& bounds, const ISVGHandle& document, bool cacheInLayer);

  // A missing document, or one without size, draws nothing.
  void DrawSelf(IGraphics& g) override;

  bool mCacheInLayer;
  ILayerPtr mRenderLayer;  // made at the first cached draw
  ISVGHandle mDocument;
};

// [main-thread] A rectangle filled with a pattern, framed on request.
class IPanelControl : public IControl
{
public:
  IPanelControl(const IRECT& bounds, const IFillPattern& pattern, bool showFrame);

  void DrawSelf(IGraphics& g) override;

  IFillPattern mPanelFill;
  bool mShowFrame;
};

// [main-thread] A triangular grip in the editor's bottom-right corner; dragging it resizes the
// editor, a double click restores the size it was made with.
class ICornerResizerControl : public IControl
{
public:
  ICornerResizerControl(const IRECT& editorRect, float size, const IColor& color,
                        const IColor& hoverColor, const IColor& dragColor);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDoubleClicked(float x, float y, const IMouseMod& mod) override;
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  // Moves to the editor's corner, the grip keeping its size on screen.
  void OnScaleChanged() override;
  void DrawSelf(IGraphics& g) override;

  float mGripSize;
  bool mGripHovered = false;
  int32_t mSavedCursor = 0;
  IRECT mInitialEditorRect;
  IColor mGripColor;
  IColor mGripHoverColor;
  IColor mGripDragColor;
};

}  // namespace iplug::igraphics
