/*
 * Turns a press or drag point into two normalized values and paints a handle where those values
 * lie. A press runs the same path as a drag: both values are stored first, then one MarkDirty call
 * fires the action. Drawing reads the stored values rather than the pointer, so the handle also
 * shows values that were set in another way.
 */
#include "IVXYPadControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

IVXYPadControl::IVXYPadControl(const IRECT& bounds, const std::vector<int>& paramIdxs,
                               const char* label, const IVStyle& style, float handleRadius)
    : IControl(bounds, paramIdxs), IVectorBase(style, false, false), mHandleRadius(handleRadius)
{
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
  mShapeKind = kShapeEllipse;
}

void IVXYPadControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  mPadPressed = true;
  if (mVStyle.hideCursorOnDrag && GetUI())
    GetUI()->SetCursorHidden(true, false);
  OnMouseDragged(x, y, 0.f, 0.f, mod);
}

void IVXYPadControl::OnMouseReleased(float, float, const IMouseMod&)
{
  if (mVStyle.hideCursorOnDrag && GetUI())
    GetUI()->SetCursorHidden(false, true);
  mPadPressed = false;
  MarkDirty(true, -1);
}

void IVXYPadControl::OnMouseDragged(float x, float y, float, float, const IMouseMod&)
{
  const IRECT& b = mBounds;
  // Without width or height there is no position to map to (0 / 0).
  if (!(b.W() > 0.f) || !(b.H() > 0.f))
    return;
  b.Constrain(x, y);
  StoreValue((x - b.L) / b.W(), 0);
  // Screen y grows downward, so it is flipped: in bounds 200 wide and 100 high starting at 0, the
  // point (50, 25) stores 0.25 and 0.75.
  StoreValue(1.0 - (y - b.T) / b.H(), 1);
  MarkDirty(true, -1);
}

void IVXYPadControl::OnBoundsChanged()
{
  LayoutOwner(false);
  MarkDirty(false, -1);
}

void IVXYPadControl::DrawSelf(IGraphics& g)
{
  DrawBackdrop(g, mBounds);
  DrawLabelText(g);
  if (mVStyle.framed)
    g.StrokeRect(Color(kRoleFrame), mWidgetRect, &mBlendSpec, mVStyle.frameWidth);
  DrawBody(g);
}

void IVXYPadControl::DrawBody(IGraphics& g)
{
  DrawTrack(g);
  // Unclipped, the centre stays one radius inside: in a widget 100 wide starting at 0 with radius
  // 10, value 1 puts it at x 90.
  const IRECT pad = mClipHandle ? mWidgetRect : mWidgetRect.GetPadded(-mHandleRadius);
  const float x = pad.L + static_cast<float>(NormalizedValue(0)) * pad.W();
  const float y = pad.B - static_cast<float>(NormalizedValue(1)) * pad.H();
  const float r = mHandleRadius;
  DrawHandle(g, pad, IRECT(x - r, y - r, x + r, y + r));
}

void IVXYPadControl::DrawTrack(IGraphics& g)
{
  g.StrokeVerticalLineInRect(Color(kRoleShadow), mWidgetRect, 0.5f, nullptr, 1.f);
  g.StrokeHorizontalLineInRect(Color(kRoleShadow), mWidgetRect, 0.5f, nullptr, 1.f);
}

void IVXYPadControl::DrawHandle(IGraphics& g, const IRECT& pad, const IRECT& handle)
{
  // Half the frame width is left out so the handle cannot cover the inner half of the frame stroke
  // painted before it.
  if (mClipHandle)
    g.ClipDrawingToRect(pad.GetPadded(-mVStyle.frameWidth / 2.f));
  DrawButtonShape(g, mShapeKind, handle, mPadPressed, mHovered, mIsDisabled);
  if (mClipHandle)
    g.ClipDrawingToRect(IRECT());  // back to the region's clip
}

}  // namespace iplug::igraphics
