/*
 * Splits a control's bounds into label, value and widget rectangles and paints the style's shapes
 * and texts. The texts are drawn into the stored rectangles, so a layout must come first, and
 * again when a new style, label or bounds should move them. The painters work from back to front
 * (shadow, faces, highlight, ripple, frame), so a later layer covers an earlier one. The ripple is
 * shared state: the click action stores its centre, the animation step grows its radius, and a
 * pressed shape draws it while the owner has an animation step.
 */
#include "IVectorBase.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
// Disabled faces are darkened by this fraction of full scale.
constexpr float kDisabledShade = -0.25f;
}  // namespace

IVectorBase::IVectorBase(const IVStyle& style, bool labelOnWidget, bool valueOnWidget)
    : mLabelOnWidget(labelOnWidget), mValueOnWidget(valueOnWidget)
{
  IVectorBase::ApplyStyle(style);
}

IColor IVectorBase::ShadedColor(EVColorRole role, bool disabled) const
{
  const IColor& c = Color(role);
  // The cast cuts towards zero, so -0.25 * 255 = -63.75 becomes -63. With the clamp below, a
  // disabled channel of 200 turns into 137 and one of 40 into 0.
  const int d = static_cast<int>((disabled ? kDisabledShade : 0.f) * 255.f);
  auto shade = [d](int v) { return std::clamp(v + d, 0, 255); };
  return IColor(c.A, shade(c.R), shade(c.G), shade(c.B));
}

const IBlendSpec* IVectorBase::OwnerBlend() const
{
  return mOwnerControl ? &mOwnerControl->mBlendSpec : nullptr;
}

IRECT IVectorBase::MeasureText(const IText& style, const char* text) const
{
  IRECT r;
  if (IGraphics* g = mOwnerControl ? mOwnerControl->GetUI() : nullptr)
    g->MeasureTextBounds(style, text, r);
  return r;
}

// ---- Texts and backdrop -------------------------------------------------------------------------

void IVectorBase::DrawBackdrop(IGraphics& g, const IRECT& r)
{
  if (!HasPositiveArea(r))
    return;
  g.PaintRect(Color(kRoleBackground), r, OwnerBlend());
}

void IVectorBase::DrawLabelText(IGraphics& g)
{
  if (mLabelRect.H() != 0.f && mVStyle.labelVisible && mLabelText.GetLength() > 0)
  {
    IRECT r = mLabelRect;
    g.PlatformDrawText(mVStyle.labelStyle, mLabelText.Get(), r, OwnerBlend());
  }
}

void IVectorBase::DrawValueText(IGraphics& g, bool mouseOver)
{
  if (!HasPositiveArea(mValueRect))
    return;
  // The hover tint goes under the text and does not depend on the text being visible or present.
  if (mouseOver)
    g.PaintRect(kColorFaint, mValueRect, nullptr);
  if (mVStyle.valueVisible && mValueText.GetLength() > 0)
  {
    IRECT r = mValueRect;
    g.PlatformDrawText(mVStyle.valueStyle, mValueText.Get(), r, OwnerBlend());
  }
}

// ---- Layout -------------------------------------------------------------------------------------

IRECT IVectorBase::LayoutRects(const IRECT& bounds, bool insetForShape)
{
  // The stored rectangles keep their old values here, and LayoutOwner then takes the full bounds
  // as the hit area.
  if (!mOwnerControl || !mOwnerControl->GetUI())
    return bounds;
  if (!HasPositiveArea(bounds))
  {
    // The label strip and value box would sit outside the control, the widget inside out.
    mLabelRect = mValueRect = mWidgetRect = IRECT();
    return bounds;
  }
  IRECT area = bounds;

  if (!mLabelOnWidget)
  {
    if (mVStyle.labelVisible && mLabelText.GetLength() > 0)
    {
      // The label sits centred at the top and pushes the rest down by its height: a 40 by 12 text
      // in bounds 0 to 100 gives x 30 to 70, y 0 to 12 and area.T 12. A text that measures 0 by 0
      // still gets a 1 by 1 rectangle.
      const IRECT r = MeasureText(mVStyle.labelStyle, mLabelText.Get());
      const float w = std::max(1.f, r.W());
      const float h = r.H() > 0.f ? r.H() : w;
      const float cy = bounds.T + r.H() / 2.f;
      mLabelRect = IRECT(bounds.MW() - w / 2.f, cy - h / 2.f, bounds.MW() + w / 2.f, cy + h / 2.f);
    }
    else
    {
      mLabelRect = IRECT();
    }
    if (mLabelRect.H() != 0.f)
      area.T = bounds.T + mLabelRect.H();
  }

  const float scale = mVStyle.widgetScale;
  if (!mVStyle.valueVisible || mValueOnWidget)
  {
    mWidgetRect = area.GetScaledAboutCentre(scale);
  }
  else
  {
    const IRECT r = MeasureText(mVStyle.valueStyle, mValueText.Get());
    const float th = r.H();
    // The fraction applies to each half, so the default 0.66 makes the box 1.32 times as wide as
    // the text: 30 wide text gets 19.8 on either side of the centre.
    const float half = r.W() * mValueBoxFraction;
    const float cx = area.MW();
    switch (mVStyle.valueStyle.mVAlign)
    {
      case kVAlignTop:
        mValueRect = IRECT(cx - half, area.T, cx + half, area.T + th);
        mWidgetRect = IRECT(area.L, area.T + th, area.R, area.B).GetScaledAboutCentre(scale);
        break;
      case kVAlignMiddle:
        // The middle box lies over the widget, which keeps the full area; a top or bottom box
        // takes its height away from the widget.
        mValueRect = area.GetCentredInside(2.f * half, th);
        mWidgetRect = area.GetScaledAboutCentre(scale);
        break;
      case kVAlignBottom:
        mValueRect = IRECT(cx - half, area.B - th, cx + half, area.B);
        mWidgetRect = IRECT(area.L, area.T, area.R, area.B - th).GetScaledAboutCentre(scale);
        break;
    }
  }

  if (insetForShape)
  {
    // This replaces the widget rectangle chosen above, starting again from the area below the
    // label. With an area of 0 to 100 both ways, frame width 2 and shadow distance 3, the inset is
    // L 4, T 1, R 96, B 96 before scaling.
    IRECT inset = area;
    if (mVStyle.framed)
      inset.Pad(-mVStyle.frameWidth / 2.f);
    if (mVStyle.shadowed)
      inset = inset.GetPadded(-mVStyle.shadowDistance, 0.f, -mVStyle.shadowDistance,
                              -mVStyle.shadowDistance);
    mWidgetRect = inset.GetScaledAboutCentre(scale);
  }

  // Copied last because the shape inset may have changed the widget rectangle.
  if (mLabelOnWidget)
    mLabelRect = mWidgetRect;
  if (mValueOnWidget)
    mValueRect = mWidgetRect;
  return area;
}

void IVectorBase::LayoutOwner(bool insetForShape)
{
  if (!mOwnerControl)
    return;
  mOwnerControl->mHitArea = LayoutRects(mOwnerControl->mBounds, insetForShape);
  mOwnerControl->mHovered = false;
}

// ---- Button shapes ------------------------------------------------------------------------------

IRECT IVectorBase::DrawButtonShape(IGraphics& g, int shape, const IRECT& bounds, bool pressed,
                                   bool mouseOver, bool disabled)
{
  switch (shape)
  {
    case kShapeRect:
    case kShapeTabbed:
      return DrawRectButton(g, bounds, pressed, mouseOver, disabled, true, true, true, true);
    case kShapeCapped:
      return DrawRectButton(g, bounds, pressed, mouseOver, disabled, true, true, false, false);
    case kShapeEllipse:
      DrawEllipseButton(g, bounds, pressed, mouseOver, disabled);
      return bounds;
    case kShapeTriangle:
      return DrawTriangleButton(g, bounds, pressed, mouseOver, mVStyle.shapeAngle, disabled);
    default:
      return bounds;
  }
}

IRECT IVectorBase::HandleRect(const IRECT& bounds) const
{
  IRECT h = bounds;
  if (mVStyle.framed)
    h.Pad(-mVStyle.frameWidth / 2.f);
  if (mVStyle.shadowed)
  {
    const float o = mVStyle.shadowDistance;
    h = h.GetPadded(-o, 0.f, -o, -o);
  }
  return h;
}

IRECT IVectorBase::DrawRectButton(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                                  bool disabled, bool roundTopLeft, bool roundTopRight,
                                  bool roundBottomLeft, bool roundBottomRight)
{
  const IBlendSpec* blend = OwnerBlend();
  const float o = mVStyle.shadowDistance;
  const IRECT h = HandleRect(bounds);
  if (!HasPositiveArea(h))
    return h;
  const IRECT centre(h.L + o, h.T + o, h.R - o, h.B - o);
  const IRECT shadow = h.GetTranslated(o, o);
  // Half the shorter side is the largest radius that fits, and the rounding scales it: a 40 by 20
  // handle with rounding 0.5 gets radius 5.
  const float radius = std::min(h.W(), h.H()) * 0.5f * mVStyle.cornerRounding;
  const float tl = roundTopLeft ? radius : 0.f;
  const float tr = roundTopRight ? radius : 0.f;
  const float bl = roundBottomLeft ? radius : 0.f;
  const float br = roundBottomRight ? radius : 0.f;
  auto face = [&](const IColor& c, const IRECT& r, const IBlendSpec* b)
  { g.PaintRoundRectCorners(c, r, tl, tr, bl, br, b); };

  if (!pressed)
  {
    if (mVStyle.shadowed)
      face(Color(kRoleShadow), shadow, blend);
    if (mVStyle.layeredFill)
    {
      // The overlapping layers form a raised edge: the pressed colour stays visible along the left
      // and top, the shadow colour along the right and bottom, around the centre fill.
      face(ShadedColor(kRolePressed, disabled), h, nullptr);
      face(ShadedColor(kRoleShadow, disabled), shadow, nullptr);
      face(ShadedColor(kRoleFill, disabled), centre, nullptr);
      if (mouseOver)
        face(Color(kRoleHighlight), centre, blend);
    }
    else
    {
      face(ShadedColor(kRoleFill, disabled), h, nullptr);
      if (mouseOver)
        face(Color(kRoleHighlight), h, blend);
    }
  }
  else
  {
    if (mVStyle.layeredFill)
    {
      face(Color(kRolePressed), h, blend);
      face(Color(kRoleShadow), h, blend);
      // The fill starts o in from the left and top and runs to the far edges, so the mix of
      // pressed and shadow colour remains as a strip on those two sides.
      face(ShadedColor(kRoleFill, disabled), IRECT(h.L + o, h.T + o, h.R, h.B), nullptr);
      face(Color(kRolePressed), centre, blend);
    }
    else
    {
      face(ShadedColor(kRolePressed, disabled), h, nullptr);
    }
    if (OwnerAnimating())
      DrawRipple(g, h);
  }

  if (mVStyle.framed)
    g.StrokeRoundRectCorners(Color(kRoleFrame), h, tl, tr, bl, br, blend, mVStyle.frameWidth);
  return h;
}

void IVectorBase::DrawEllipseButton(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver,
                                    bool disabled)
{
  if (!HasPositiveArea(bounds))
    return;
  const IBlendSpec* blend = OwnerBlend();
  const float o = mVStyle.shadowDistance;
  const IRECT inner = bounds.GetPadded(-o);
  const IRECT shadow = bounds.GetTranslated(o, o);

  // A disabled ellipse drops this shadow, while a disabled rectangle or triangle keeps it.
  if (!pressed && !disabled && mVStyle.shadowed)
    g.PaintEllipse(Color(kRoleShadow), shadow, nullptr);

  if (pressed)
  {
    if (mVStyle.layeredFill)
    {
      g.PaintEllipse(Color(kRolePressed), bounds, blend);
      g.PaintEllipse(Color(kRoleShadow), bounds, blend);
      g.PaintEllipse(ShadedColor(kRoleFill, disabled),
                     IRECT(bounds.L + o, bounds.T + o, bounds.R, bounds.B), nullptr);
      g.PaintEllipse(ShadedColor(kRolePressed, disabled), inner, nullptr);
    }
    else
    {
      g.PaintEllipse(ShadedColor(kRolePressed, disabled), bounds, nullptr);
    }
    if (OwnerAnimating())
      DrawRipple(g, bounds);
  }
  else if (mVStyle.layeredFill)
  {
    g.PaintEllipse(ShadedColor(kRolePressed, disabled), bounds, nullptr);
    g.PaintEllipse(ShadedColor(kRoleShadow, disabled), shadow, nullptr);
    g.PaintEllipse(ShadedColor(kRoleFill, disabled), inner, nullptr);
    if (mouseOver)
      g.PaintEllipse(Color(kRoleHighlight), inner, blend);
  }
  else
  {
    g.PaintEllipse(ShadedColor(kRoleFill, disabled), bounds, nullptr);
    if (mouseOver)
      g.PaintEllipse(Color(kRoleHighlight), bounds, blend);
  }

  if (mVStyle.framed)
    g.StrokeEllipse(Color(kRoleFrame), bounds, blend, mVStyle.frameWidth);
}

IRECT IVectorBase::DrawTriangleButton(IGraphics& g, const IRECT& bounds, bool pressed,
                                      bool mouseOver, float angleDegrees, bool disabled)
{
  const IBlendSpec* blend = OwnerBlend();
  const float o = mVStyle.shadowDistance;
  const IRECT h = HandleRect(bounds);
  if (!HasPositiveArea(h))
    return h;
  const float cx = h.MW();
  const float cy = h.MH();
  const float theta = angleDegrees * static_cast<float>(M_PI) / 180.f;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  // Bottom-left, top-centre, bottom-right: pointing up before the turn.
  float x[3] = {h.L, cx, h.R};
  float y[3] = {h.B, h.T, h.B};
  // Turns each corner about the handle's centre; with y growing downward a positive angle is
  // clockwise. At 90 degrees the top corner of a 20 by 10 handle lands 5 to the right of the
  // centre, so the triangle points right. The corners of a handle that is not square can leave its
  // rectangle: here the bottom-left one ends 10 above the centre.
  for (int i = 0; i < 3; ++i)
  {
    const float dx = x[i] - cx;
    const float dy = y[i] - cy;
    x[i] = cx + c * dx - s * dy;
    y[i] = cy + s * dx + c * dy;
  }
  auto paint = [&](const IColor& color, float dx, float dy, const IBlendSpec* b)
  { g.PaintTriangle(color, x[0] + dx, y[0] + dy, x[1] + dx, y[1] + dy, x[2] + dx, y[2] + dy, b); };

  if (pressed)
  {
    paint(ShadedColor(kRolePressed, disabled), 0.f, 0.f, nullptr);
  }
  else
  {
    if (mVStyle.shadowed)
      paint(Color(kRoleShadow), o, o, blend);
    paint(ShadedColor(kRoleFill, disabled), 0.f, 0.f, nullptr);
  }
  if (mouseOver)
    paint(Color(kRoleHighlight), 0.f, 0.f, blend);
  // The empty rectangle sets no clip of the shape's own, so the ripple may run past the triangle's
  // edges.
  if (pressed && OwnerAnimating())
    DrawRipple(g, IRECT());
  if (mVStyle.framed)
    g.StrokeTriangle(Color(kRoleFrame), x[0], y[0], x[1], y[1], x[2], y[2], blend,
                     mVStyle.frameWidth);
  return h;
}

void IVectorBase::DrawRipple(IGraphics& g, const IRECT& clip)
{
  // The clip holds for the circle only and is given back below; otherwise later drawing would be
  // cut to this shape.
  g.ClipDrawingToRect(clip);
  g.PaintCircle(Color(kRoleHighlight), mRippleX, mRippleY, mRippleRadius, nullptr);
  g.ClipDrawingToRect(IRECT());
}

int RectIndexAt(const WDL_TypedBuf<IRECT>& rects, float x, float y)
{
  for (int i = 0; i < rects.GetSize(); ++i)
  {
    if (rects.Get()[i].Contains(x, y))
      return i;
  }
  return -1;
}

// ---- Ripple action ------------------------------------------------------------------------------

void RippleAnimationStep(IControl* control)
{
  auto* vector = dynamic_cast<IVectorBase*>(control);
  const double fraction = control->AnimationElapsedFraction();
  // Exactly 1.0 still shows the full radius, and only a later step finishes. In between the radius
  // follows the elapsed time: a fraction of 0.5 with the default maximum of 50 gives 25. A control
  // without the vector part also runs to the end, just without a radius.
  if (fraction > 1.0)
  {
    control->FinishAnimation();
    return;
  }
  if (vector)
    vector->mRippleRadius = static_cast<float>(fraction) * vector->mRippleMaxRadius;
  control->MarkDirty(false, -1);
}

void RippleClickAction(IControl* control)
{
  auto* vector = dynamic_cast<IVectorBase*>(control);
  if (!vector)
    return;
  if (IGraphics* g = control->GetUI())
  {
    vector->mRippleX = g->mPressX;
    vector->mRippleY = g->mPressY;
  }
  // Setting the step makes OwnerAnimating true, which is what lets a pressed shape draw the
  // ripple.
  control->mAnimationStep = RippleAnimationStep;
  control->SetAnimationTiming(kClickAnimationMs);
}

// ---- Graphics object ----------------------------------------------------------------------------

void IGraphics::StyleAllVectorControls(const IVStyle& style)
{
  // The cast goes sideways from the control to its vector part and gives null for a control
  // without one, which is skipped. This function itself lays out nothing and marks nothing dirty;
  // that is left to an ApplyStyle override or to the caller.
  ForListedControls(
      [&style](IControl* c)
      {
        if (auto* vector = dynamic_cast<IVectorBase*>(c))
          vector->ApplyStyle(style);
      });
}

}  // namespace iplug::igraphics
