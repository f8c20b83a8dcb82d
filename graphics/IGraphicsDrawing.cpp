// The drawing primitives: every shape, line and fitted or rotated image is written once here in
// terms of the backend's path interface (reset, move, line, arc, close, stroke, fill, transform,
// blit), so a backend needs only those few operations to draw every control.

#include <algorithm>
#include <cmath>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
// Only PathRadialSegment needs this, as it works out its own points; the other angles are passed
// on in degrees.
constexpr float kPi = 3.1415927f;

// The stroke every primitive uses: miter limit 10, butt caps, miter joins, solid or one dash.
IStrokeStyle PrimitiveStroke(float dashLength = 0.f)
{
  IStrokeStyle style;
  // Zero means solid: StrokeLine and StrokeRect forward 0 to their dotted counterparts, and the
  // default style then goes out with no dash set.
  if (dashLength != 0.f)
  {
    style.mDash.mLengths[0] = dashLength;
    style.mDash.mCount = 1;
  }
  return style;
}

// A count of 1 passes, so a polygon may shrink to a single closed point; null arrays and counts of
// 0 or less are turned away before any element is read.
bool HasPoints(const float* x, const float* y, int count) { return x && y && count >= 1; }
}  // namespace

// ---- Paths --------------------------------------------------------------------------------------

void IGraphics::PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
{
  // Like the other Path methods, this only appends a figure. The caller resets the path beforehand
  // and strokes or fills it afterwards, so several figures can share one path.
  PathStartAt(x1, y1);
  PathAddLine(x2, y2);
  PathAddLine(x3, y3);
  PathCloseFigure();
}

void IGraphics::PathRect(const IRECT& r)
{
  PathStartAt(r.L, r.T);
  PathAddLine(r.R, r.T);
  PathAddLine(r.R, r.B);
  PathAddLine(r.L, r.B);
  PathCloseFigure();
}

void IGraphics::PathRoundRect(const IRECT& r, float radius)
{
  PathRoundRect(r, radius, radius, radius, radius);
}

void IGraphics::PathRoundRect(const IRECT& r, float tl, float tr, float bl, float br)
{
  // Only when no corner is rounded does the plain rectangle take over; a single positive radius is
  // enough to go through the arcs.
  if (tl <= 0.f && tr <= 0.f && bl <= 0.f && br <= 0.f)
  {
    PathRect(r);
    return;
  }
  // Each arc joins the previous point with a line; a radius of 0 is a corner point.
  PathStartAt(r.L, r.T + tl);
  // Arc angles are in degrees, with 0 at the top and growing clockwise. With r.L = 10, r.T = 10
  // and tl = 8, the path starts at (10, 18), which is the 270 degree point of the circle around
  // (18, 18), and the arc ends at its top, (18, 10).
  PathAddArc(r.L + tl, r.T + tl, tl, 270.f, 360.f);
  PathAddArc(r.R - tr, r.T + tr, tr, 0.f, 90.f);
  // The outline runs clockwise, so br is visited before bl although the parameters come in the
  // opposite order. Swapping these two arcs would make the outline cross itself.
  PathAddArc(r.R - br, r.B - br, br, 90.f, 180.f);
  PathAddArc(r.L + bl, r.B - bl, bl, 180.f, 270.f);
  PathCloseFigure();
}

void IGraphics::PathConvexPolygon(const float* x, const float* y, int count)
{
  // A rejected list leaves the path as it was. StrokePolygon and PaintPolygon make the same test
  // themselves, because this return does not tell them that nothing was added.
  if (!HasPoints(x, y, count))
    return;
  PathStartAt(x[0], y[0]);
  for (int i = 1; i < count; ++i)
    PathAddLine(x[i], y[i]);
  // Closing supplies the last edge, so the arrays need not repeat their first point.
  PathCloseFigure();
}

void IGraphics::PathCircle(float cx, float cy, float r)
{
  // This is the arc's own 0 degree point, so no joining line appears between the start and the
  // arc.
  PathStartAt(cx, cy - r);
  PathAddArc(cx, cy, r, 0.f, 360.f);
  PathCloseFigure();
}

void IGraphics::PathEllipse(const IRECT& r)
{
  PathEllipse(r.MW(), r.MH(), r.W() / 2.f, r.H() / 2.f, 0.f);
}

void IGraphics::PathEllipse(float x, float y, float r1, float r2, float angle)
{
  // Written as negated comparisons so that NaN is refused along with zero and negative radii. The
  // path then gains nothing, and a zero scale never reaches the current matrix.
  if (!(r1 > 0.f) || !(r2 > 0.f))
    return;
  // The backend maps points through the transform current when they are added, so the unit
  // circle is stored as the ellipse.
  SaveTransformState();
  // The calls go from the outermost step inwards: a point is scaled first, then rotated, then
  // moved. With x = 50, y = 30, r1 = 20, r2 = 10 and no rotation, the start point (0, -1) becomes
  // (0, -10) and then (50, 20). Another order would skew the ellipse or shift its centre.
  ApplyTranslation(x, y);
  ApplyRotation(angle);
  ApplyScaling(r1, r2);
  PathStartAt(0.f, -1.f);
  PathAddArc(0.f, 0.f, 1.f, 0.f, 360.f);
  PathCloseFigure();
  // Restoring here means the later stroke or fill runs under the caller's transform, not under the
  // ellipse's scaling.
  RestoreTransformState();
}

void IGraphics::PathRadialSegment(float cx, float cy, float angle, float rMin, float rMax)
{
  // Cosine and sine measure from the x axis, so 90 is taken off to put 0 degrees at the top, as
  // the arcs have it. An angle of 0 gives the direction (0, -1), and 90 gives (1, 0).
  const float a = (angle - 90.f) / 180.f * kPi;
  PathStartAt(cx + std::cos(a) * rMin, cy + std::sin(a) * rMin);
  PathAddLine(cx + std::cos(a) * rMax, cy + std::sin(a) * rMax);
}

// ---- Transforms ---------------------------------------------------------------------------------

void IGraphics::ApplyRotation(double degrees) { ApplyMatrix(IAffineTransform::Rotation(degrees)); }

void IGraphics::ApplyScaling(float s) { ApplyScaling(s, s); }

void IGraphics::ApplySkew(double xDegrees, double yDegrees)
{
  ApplyMatrix(IAffineTransform::Skew(xDegrees, yDegrees));
}

void IGraphics::ApplyMatrix(const IAffineTransform& n)
{
  // The product is kept in mCurrentMatrix and handed over whole, so the backend receives the
  // complete transform each time and not just the latest step. PrepareRegion sets the same member
  // back to identity before each control is drawn.
  mCurrentMatrix = mCurrentMatrix.Multiplied(n);
  ApplyTransform(mCurrentMatrix);
}

// ---- Stroked primitives -------------------------------------------------------------------------

void IGraphics::StrokeLine(const IColor& color, float x1, float y1, float x2, float y2,
                           const IBlendSpec* blend, float thickness)
{
  StrokeDottedLine(color, x1, y1, x2, y2, blend, thickness, 0.f);
}

void IGraphics::StrokeDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                                 const IBlendSpec* blend, float thickness, float dashLength)
{
  // Every Stroke and Paint primitive begins with a reset, so figures left over from earlier path
  // calls are not drawn again with this one.
  PathReset();
  PathStartAt(x1, y1);
  PathAddLine(x2, y2);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(dashLength), blend);
}

void IGraphics::StrokeTriangle(const IColor& color, float x1, float y1, float x2, float y2,
                               float x3, float y3, const IBlendSpec* blend, float thickness)
{
  PathReset();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokeRect(const IColor& color, const IRECT& r, const IBlendSpec* blend,
                           float thickness)
{
  StrokeDottedRect(color, r, blend, thickness, 0.f);
}

void IGraphics::StrokeDottedRect(const IColor& color, const IRECT& r, const IBlendSpec* blend,
                                 float thickness, float dashLength)
{
  PathReset();
  PathRect(r);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(dashLength), blend);
}

void IGraphics::StrokeRoundRect(const IColor& color, const IRECT& r, float radius,
                                const IBlendSpec* blend, float thickness)
{
  StrokeRoundRectCorners(color, r, radius, radius, radius, radius, blend, thickness);
}

void IGraphics::StrokeRoundRectCorners(const IColor& color, const IRECT& r, float tl, float tr,
                                       float bl, float br, const IBlendSpec* blend, float thickness)
{
  PathReset();
  PathRoundRect(r, tl, tr, bl, br);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokeArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                          const IBlendSpec* blend, float thickness)
{
  PathReset();
  // No start point is set, so the arc is stroked alone and left open. PaintArc starts at the
  // centre instead, to get a closed wedge.
  PathAddArc(cx, cy, r, a1, a2);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokeCircle(const IColor& color, float cx, float cy, float r,
                             const IBlendSpec* blend, float thickness)
{
  PathReset();
  PathCircle(cx, cy, r);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokeEllipse(const IColor& color, const IRECT& r, const IBlendSpec* blend,
                              float thickness)
{
  PathReset();
  PathEllipse(r);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokeEllipseRotated(const IColor& color, float x, float y, float r1, float r2,
                                     float angle, const IBlendSpec* blend, float thickness)
{
  PathReset();
  PathEllipse(x, y, r1, r2, angle);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokePolygon(const IColor& color, const float* x, const float* y, int count,
                              const IBlendSpec* blend, float thickness)
{
  // The reset comes before the test, so even a refused polygon discards the previous path.
  PathReset();
  if (!HasPoints(x, y, count))
    return;
  PathConvexPolygon(x, y, count);
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokeGrid(const IColor& color, const IRECT& r, float xStep, float yStep,
                           const IBlendSpec* blend, float thickness)
{
  PathReset();
  // A step of 1 or less, or NaN, draws no lines in this direction, which also keeps a zero or
  // negative step from looping without end. The two directions are tested separately, so a grid
  // can have lines one way only.
  if (xStep > 1.f)
    for (int k = 1; r.L + k * xStep < r.R; ++k)
    {
      // Each position is multiplied out from k instead of summed, so rounding does not build up.
      // With r.L = 0, r.R = 100 and xStep = 25 the lines fall at 25, 50 and 75; the edges
      // themselves get none.
      PathStartAt(r.L + k * xStep, r.T);
      PathAddLine(r.L + k * xStep, r.B);
    }
  if (yStep > 1.f)
    for (int k = 1; r.T + k * yStep < r.B; ++k)
    {
      PathStartAt(r.L, r.T + k * yStep);
      PathAddLine(r.R, r.T + k * yStep);
    }
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

void IGraphics::StrokeDataPlot(const IColor& color, const IRECT& r, const float* yValues, int count,
                               const float* xValues, const IBlendSpec* blend, float thickness)
{
  PathReset();
  if (!yValues || count < 1)
    return;
  // The first point is on the left edge, also when x values are given.
  PathStartAt(r.L, r.B - r.H() * yValues[0]);
  for (int i = 1; i < count; ++i)
  {
    // Values are fractions of the rectangle, not clamped, so those outside 0 to 1 land outside it.
    // Without x values the points are spread evenly: r.L = 10, r.W() = 200 and count = 5 give 60,
    // 110, 160 and 210 after the first. The division by count - 1 cannot be by zero, as the loop
    // only runs from count 2 upwards.
    const float x = xValues ? r.L + r.W() * xValues[i]
                            : r.L + static_cast<float>(i) * r.W() / static_cast<float>(count - 1);
    PathAddLine(x, r.B - r.H() * yValues[i]);
  }
  StrokeCurrentPath(IFillPattern(color), thickness, PrimitiveStroke(), blend);
}

// ---- Filled primitives --------------------------------------------------------------------------

void IGraphics::PlotPoint(const IColor& color, float x, float y, const IBlendSpec* blend)
{
  // The point is a square one unit wide with (x, y) as its corner, not its centre, and it is
  // scaled by the current transform like any rectangle.
  PaintRect(color, IRECT(x, y, x + 1.f, y + 1.f), blend);
}

void IGraphics::PaintTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                              float y3, const IBlendSpec* blend)
{
  PathReset();
  PathTriangle(x1, y1, x2, y2, x3, y3);
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

void IGraphics::PaintRect(const IColor& color, const IRECT& r, const IBlendSpec* blend)
{
  PathReset();
  PathRect(r);
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

void IGraphics::PaintRoundRect(const IColor& color, const IRECT& r, float radius,
                               const IBlendSpec* blend)
{
  PaintRoundRectCorners(color, r, radius, radius, radius, radius, blend);
}

void IGraphics::PaintRoundRectCorners(const IColor& color, const IRECT& r, float tl, float tr,
                                      float bl, float br, const IBlendSpec* blend)
{
  PathReset();
  PathRoundRect(r, tl, tr, bl, br);
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

void IGraphics::PaintCircle(const IColor& color, float cx, float cy, float r,
                            const IBlendSpec* blend)
{
  PathReset();
  PathCircle(cx, cy, r);
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

void IGraphics::PaintEllipse(const IColor& color, const IRECT& r, const IBlendSpec* blend)
{
  PathReset();
  PathEllipse(r);
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

void IGraphics::PaintEllipseRotated(const IColor& color, float x, float y, float r1, float r2,
                                    float angle, const IBlendSpec* blend)
{
  PathReset();
  PathEllipse(x, y, r1, r2, angle);
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

void IGraphics::PaintArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                         const IBlendSpec* blend)
{
  PathReset();
  // Starting at the centre makes the arc's joining line one side of the wedge, and closing the
  // figure draws the other side back to the centre.
  PathStartAt(cx, cy);
  PathAddArc(cx, cy, r, a1, a2);
  PathCloseFigure();
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

void IGraphics::PaintPolygon(const IColor& color, const float* x, const float* y, int count,
                             const IBlendSpec* blend)
{
  PathReset();
  if (!HasPoints(x, y, count))
    return;
  PathConvexPolygon(x, y, count);
  FillCurrentPath(IFillPattern(color), IFillStyle(), blend);
}

// ---- Bitmaps and SVG documents ------------------------------------------------------------------

void IGraphics::DrawBitmapRotated(const IBitmapHandle& bitmap, float cx, float cy, double angle,
                                  const IBlendSpec* blend)
{
  // The draw scale is checked here because the next two lines divide by it.
  if (!bitmap.mBitmap || bitmap.mBitmap->GetDrawScale() <= 0.f)
    return;
  // The handle's size is divided by the draw scale to get the drawn size: 200 at a draw scale of 2
  // is drawn 100 wide.
  const float w = static_cast<float>(bitmap.mW) / bitmap.mBitmap->GetDrawScale();
  const float h = static_cast<float>(bitmap.mH) / bitmap.mBitmap->GetDrawScale();
  if (w <= 0.f || h <= 0.f)
    return;
  SaveTransformState();
  ApplyTranslation(cx, cy);
  ApplyRotation(angle);
  // The rectangle is centred on the origin, which the translation has moved to (cx, cy), so the
  // image turns about its own middle.
  BlitBitmap(bitmap, IRECT(-w / 2.f, -h / 2.f, w / 2.f, h / 2.f), 0, 0, blend);
  RestoreTransformState();
}

void IGraphics::DrawBitmapFitted(const IBitmapHandle& bitmap, const IRECT& bounds,
                                 const IBlendSpec* blend)
{
  // An empty handle or empty bounds has nothing to stretch (the scale would be 0 or infinite).
  if (!bitmap.mBitmap || bitmap.mW <= 0 || bitmap.mH <= 0 || !(bounds.W() > 0.f) ||
      !(bounds.H() > 0.f))
    return;
  const float w = static_cast<float>(bitmap.mW);
  const float h = static_cast<float>(bitmap.mH);
  SaveTransformState();
  ApplyTranslation(bounds.L, bounds.T);
  // Each axis has its own factor, so the image fills the bounds and its proportions may change: a
  // width of 400 in bounds 100 wide is scaled by 0.25.
  ApplyScaling(bounds.W() / w, bounds.H() / h);
  BlitBitmap(bitmap, IRECT(0.f, 0.f, w, h), 0, 0, blend);
  RestoreTransformState();
}

void IGraphics::DrawSVGFitted(const ISVGHandle& svg, const IRECT& bounds, const IBlendSpec*)
{
  const float w = svg.W();
  const float h = svg.H();
  if (!svg || !(w > 0.f) || !(h > 0.f) || !(bounds.W() > 0.f) || !(bounds.H() > 0.f))
    return;
  // The smaller factor keeps the proportions and fits the whole document inside. A 100 by 50
  // document in 200 by 200 bounds gets min(2, 4) = 2 and is drawn 200 by 100, starting at the
  // corner (bounds.L, bounds.T).
  const float s = std::min(bounds.W() / w, bounds.H() / h);
  SaveTransformState();
  ApplyTranslation(bounds.L, bounds.T);
  ApplyScaling(s);
  RenderSVGDocument(svg);
  RestoreTransformState();
}

void IGraphics::DrawSVGRotated(const ISVGHandle& svg, float cx, float cy, float width, float height,
                               double angle, const IBlendSpec* blend)
{
  SaveTransformState();
  ApplyTranslation(cx, cy);
  ApplyRotation(angle);
  // DrawSVGFitted saves and restores the transform itself, and its early return comes before its
  // save, so the pair here stays balanced either way.
  DrawSVGFitted(svg, IRECT(-width / 2.f, -height / 2.f, width / 2.f, height / 2.f), blend);
  RestoreTransformState();
}

void IGraphics::RenderSVGDocument(const ISVGHandle& svg)
{
  // The backend gives no context while its transform cannot be drawn with.
  if (void* context = svg ? DrawingContext() : nullptr)
    svg.mDocument->Render(context);
}

// ---- SVG paints ---------------------------------------------------------------------------------

IFillPattern IGraphics::PatternFromSVGPaint(const ISVGPaint& paint, float opacity)
{
  // Rounded to the nearest step, so 0.5 gives 128; the clamp keeps an opacity below 0 or above 1
  // within a colour's range.
  const int alpha = std::clamp(static_cast<int>(std::lround(opacity * 255.f)), 0, 255);
  const auto colour = [](uint32_t packed, int a)
  {
    // The lowest byte is red, then green, then blue, so 0x0080ff gives red 255, green 128, blue 0.
    // The top byte is ignored and alpha comes from the argument.
    return IColor(a, static_cast<int>(packed & 0xff), static_cast<int>((packed >> 8) & 0xff),
                  static_cast<int>((packed >> 16) & 0xff));
  };
  if (paint.mType == kSVGPaintColor)
    return IFillPattern(colour(paint.mColor, alpha));
  // Any type other than a plain colour or the two gradients becomes black at the given opacity.
  if (paint.mType != kSVGPaintLinear && paint.mType != kSVGPaintRadial)
    return IFillPattern(IColor(alpha, 0, 0, 0));
  // An unrecognised spread value falls back to padding.
  const EPatternExtend extend = paint.mSpread == kSVGSpreadReflect  ? kExtendReflect
                                : paint.mSpread == kSVGSpreadRepeat ? kExtendRepeat
                                                                    : kExtendPad;
  IFillPattern pattern(paint.mType == kSVGPaintLinear ? kPatternLinear : kPatternRadial, extend);
  // A null stop array leaves the gradient without stops, and stops beyond kMaxStops are dropped
  // from the end.
  for (int i = 0; paint.mStops && i < paint.mNStops && i < IFillPattern::kMaxStops; ++i)
    pattern.AddStop(colour(paint.mStops[i].mColor, 255), paint.mStops[i].mOffset);
  const float* m = paint.mXform;
  // The six values are passed on in their stored order, without being inverted here.
  pattern.mTransform = IAffineTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
  return pattern;
}

}  // namespace iplug::igraphics
