#pragma once
// The vector look shared by every vector-drawn control. IVectorBase is a second base beside
// IControl: it knows nothing of input. It keeps a copy of an IVStyle, splits the control's bounds
// into a label strip, a value box and a widget area, draws the label and value texts, and paints
// button shapes (rectangle, ellipse, triangle) in their normal, hovered, pressed and disabled
// looks with frame, shadow, layered fill and press ripple. Colours always come from the style's
// palette by role. Everything runs on the main thread.

#include "IControl.h"
#include "IGraphicsStructs.h"
#include "WDLHeapBuf.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{
class IGraphics;

// [main-thread] The vector part of a control.
class IVectorBase
{
public:
  IVectorBase(const IVStyle& style, bool labelOnWidget, bool valueOnWidget);
  IVectorBase(const IVectorBase&) = delete;
  IVectorBase& operator=(const IVectorBase&) = delete;

  // [main-thread] Copies the style; the caller lays out again or marks the control dirty.
  virtual void ApplyStyle(const IVStyle& style) { mVStyle = style; }
  // [main-thread] r in the background role, with the owner's blend.
  virtual void DrawBackdrop(IGraphics& g, const IRECT& r);
  virtual void DrawBody(IGraphics& /*g*/) {}
  virtual void DrawLabelText(IGraphics& g);
  virtual void DrawValueText(IGraphics& g, bool mouseOver);
  // [main-thread] The handle rectangle for rectangles and triangles; the bounds otherwise.
  virtual IRECT DrawButtonShape(IGraphics& g, int shape, const IRECT& bounds, bool pressed,
                                bool mouseOver, bool disabled);

  // [main-thread] Sets the label, value and widget rectangles; returns the bounds less the label
  // strip. Text is measured through the owner's graphics, so nothing happens before attaching.
  // Bounds without area lay out nothing: every rectangle is empty.
  IRECT LayoutRects(const IRECT& bounds, bool insetForShape);
  // [main-thread] The common bounds change of vector controls: the owner's hit area becomes the
  // laid-out area (bounds less the label strip) and its hover flag is cleared.
  void LayoutOwner(bool insetForShape);

  // [main-thread] The painters, also used directly by controls that draw several shapes. A shape
  // whose rectangle has no positive area (after the frame and shadow insets) paints nothing.
  IRECT DrawRectButton(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                       bool disabled, bool roundTopLeft, bool roundTopRight, bool roundBottomLeft,
                       bool roundBottomRight);
  void DrawEllipseButton(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                         bool disabled);
  IRECT DrawTriangleButton(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                           float angleDegrees, bool disabled);
  void DrawRipple(IGraphics& g, const IRECT& clip);

  const IColor& Color(EVColorRole role) const { return mVStyle.palette.GetColor(role); }
  // The role's colour darkened by a quarter when disabled (alpha kept).
  IColor ShadedColor(EVColorRole role, bool disabled) const;

  IControl* mOwnerControl = nullptr;  // borrowed: the control this part draws for
  IVStyle mVStyle;
  bool mLabelOnWidget;
  bool mValueOnWidget;
  float mRippleRadius = 0.f;
  float mRippleX = 0.f;
  float mRippleY = 0.f;
  float mRippleMaxRadius = 50.f;
  float mTrackThickness = 2.f;
  float mValueBoxFraction = 0.66f;
  IRECT mWidgetRect;
  IRECT mLabelRect;
  IRECT mValueRect;
  WDL_StringBuf mLabelText;
  WDL_StringBuf mValueText;
  int32_t mShapeKind = kShapeRect;

protected:
  // Destroyed only as part of its control, never through this base.
  ~IVectorBase() = default;

  // The owner's blend, or none before the owner is set.
  const IBlendSpec* OwnerBlend() const;
  // The handle of a rectangle or triangle: frame inset, then the shadow inset of left, right and
  // bottom (the top stays).
  IRECT HandleRect(const IRECT& bounds) const;
  bool OwnerAnimating() const { return mOwnerControl && mOwnerControl->mAnimationStep; }
  // Measures text with the owner's graphics from an all-zero rectangle.
  IRECT MeasureText(const IText& style, const char* text) const;
};

// A rectangle with positive width and height: one without (empty, zero-size or inside out) is
// never laid out or painted. False for NaN sides too.
inline bool HasPositiveArea(const IRECT& r) { return r.W() > 0.f && r.H() > 0.f; }

// [main-thread] The first of the rectangles holding the point (half-open), -1 for none.
int RectIndexAt(const WDL_TypedBuf<IRECT>& rects, float x, float y);

// ---- Ready-made actions of vector controls -------------------------------------------------
// [main-thread] For a control that is also an IVectorBase; others are left alone.
void RippleClickAction(IControl* control);    // ripple from the last press, 100 ms
void RippleAnimationStep(IControl* control);  // grows the ripple, finishes after the time

}  // namespace iplug::igraphics
