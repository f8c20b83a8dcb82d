#pragma once
// Controls drawn from bitmap strips through IBitmapBase: a button, a switch and a knob showing the
// frame for their value, a knob turning the whole bitmap, a slider moving a handle bitmap along a
// track, and a text drawn with a strip of glyphs. Input is that of the control bases. Every one
// fetches its strip again when the screen's scale changes. Everything runs on the main thread.

#include "IControlBases.h"
#include "IPictureControls.h"
#include "ITextControls.h"

namespace iplug::igraphics
{

// [main-thread] The frame for the value: pressed while value 0 is 1.
class IBButtonControl : public IButtonControlBase, public IBitmapBase
{
public:
  // Bounds: one frame at (x, y), or one frame centred in bounds.
  IBButtonControl(float x, float y, const IBitmapHandle& bitmap, IActionFunction action);
  IBButtonControl(const IRECT& bounds, const IBitmapHandle& bitmap, IActionFunction action);

  void OnScaleChanged() override { RefetchAtScreenScale(GetUI()); }
  void DrawSelf(IGraphics& g) override { BlitCurrentFrame(g); }
};

// [main-thread] One frame per state, stepped by presses.
class IBSwitchControl : public ISwitchControlBase, public IBitmapBase
{
public:
  IBSwitchControl(float x, float y, const IBitmapHandle& bitmap, int paramIdx);
  IBSwitchControl(const IRECT& bounds, const IBitmapHandle& bitmap, int paramIdx);

  // Steps to the bitmap's next frame, after the last back to the first.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnScaleChanged() override { RefetchAtScreenScale(GetUI()); }
  void DrawSelf(IGraphics& g) override { BlitCurrentFrame(g); }
};

// [main-thread] The frame for the value, dragged like a knob.
class IBKnobControl : public IKnobControlBase, public IBitmapBase
{
public:
  IBKnobControl(float x, float y, const IBitmapHandle& bitmap, int paramIdx,
                EDirection direction = kAlongY, double gearing = kDefaultGearing);
  IBKnobControl(const IRECT& bounds, const IBitmapHandle& bitmap, int paramIdx,
                EDirection direction = kAlongY, double gearing = kDefaultGearing);

  void OnScaleChanged() override { RefetchAtScreenScale(GetUI()); }
  void DrawSelf(IGraphics& g) override { BlitCurrentFrame(g); }

  static constexpr double kDefaultGearing = 4.0;
};

// [main-thread] One bitmap turned by the value.
class IBKnobRotaterControl : public IBKnobControl
{
public:
  using IBKnobControl::IBKnobControl;

  // The whole bitmap turned about the bounds' centre, -130 degrees at 0 to 130 at 1.
  void DrawSelf(IGraphics& g) override;
};

// [main-thread] A handle bitmap moved along a track.
class IBSliderControl : public ISliderControlBase, public IBitmapBase
{
public:
  // Bounds: length along the axis, the handle bitmap's size across it.
  IBSliderControl(float x, float y, float length, const IBitmapHandle& handleBitmap,
                  const IBitmapHandle& trackBitmap, int paramIdx, EDirection dir, double gearing);
  IBSliderControl(const IRECT& bounds, const IBitmapHandle& handleBitmap,
                  const IBitmapHandle& trackBitmap, int paramIdx, EDirection dir, double gearing);

  // Only the handle is fetched again; the track stays.
  void OnScaleChanged() override { RefetchAtScreenScale(GetUI()); }
  // The track: the track bitmap centred in the bounds, else a strip the handle's size across.
  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;
  // [main-thread] The handle's rectangle at value (a negative value: the current value 0).
  IRECT GetHandleBounds(double value = -1.0) const;

  IBitmapHandle mTrackBitmap;
};

// [main-thread] A text drawn with a strip of glyphs.
class IBTextControl : public ITextControl, public IBitmapBase
{
public:
  // glyphs: one frame per character from the space on; blend with weight 1.
  IBTextControl(const IRECT& bounds, const IBitmapHandle& glyphs, const IText& text,
                const char* str, int charWidth, int charHeight, int charOffset, bool multiLine,
                bool vCentre, EBlendMode blend);

  void OnScaleChanged() override { RefetchAtScreenScale(GetUI()); }
  void DrawSelf(IGraphics& g) override;

  int32_t mCharWidth;
  int32_t mCharHeight;
  int32_t mCharOffset;
  bool mMultiLine;
  bool mVCentre;
};

}  // namespace iplug::igraphics
