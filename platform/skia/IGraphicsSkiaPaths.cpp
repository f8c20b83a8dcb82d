// Paths, paints, the transform and the clip. Points are mapped through the user transform when
// they are added; the path is drawn with the transform current at that time on the context, so
// stroke width, dashes and gradients are in the user space of the moment of drawing.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "IGraphicsSkia.h"
#include "SkiaCairo.h"

namespace iplug::igraphics
{

namespace
{
constexpr int kMaxPaintStops = 8;
// Cairo's 24.8 fixed point wraps beyond about 2^23 device pixels.
constexpr double kMaxCoordinate = 1e6;

double Clamped(double v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }

cairo_extend_t Extend(EPatternExtend extend)
{
  switch (extend)
  {
    case kExtendNone:
      return CAIRO_EXTEND_NONE;
    case kExtendReflect:
      return CAIRO_EXTEND_REFLECT;
    case kExtendRepeat:
      return CAIRO_EXTEND_REPEAT;
    default:
      return CAIRO_EXTEND_PAD;
  }
}

struct IStopColor
{
  double r, g, b, a;  // 0..1, unpremultiplied
};

IStopColor StopColor(const IColor& c, const IBlendSpec* blend)
{
  const auto unit = [](int v) { return std::clamp(v, 0, 255) / 255.0; };
  return {unit(c.R), unit(c.G), unit(c.B), BlendedAlpha(c.A, blend) / 255.0};
}

// The sweep gradient in device pixels over the clip extents: angle clockwise from 3 o'clock
// about P0 in the gradient's local space, over 360 x the last offset degrees, transparent
// outside, colours spaced evenly and interpolated unpremultiplied.
cairo_pattern_t* SweepPattern(cairo_t* cr, const IFillPattern& pattern, const IBlendSpec* blend,
                              double p0x, double p0y, const IAffineTransform& final)
{
  const IAffineTransform& t = pattern.mTransform;
  const double d = t.xx * t.yy - t.yx * t.xy;
  // The local matrix: scale-x yy/d, skew-x -yx/d, skew-y -xy/d, scale-y xx/d; points are
  // mapped into local space by its inverse.
  const IAffineTransform local(t.yy / d, -t.xy / d, -t.yx / d, t.xx / d, 0.0, 0.0);
  if (!IsUsableMatrix(local) || !IsUsableMatrix(final))
    return nullptr;
  const cairo_matrix_t localInverse = [&]
  {
    cairo_matrix_t m = ToCairo(local);
    cairo_matrix_invert(&m);
    return m;
  }();
  IPixelBox box;
  if (!DeviceClipBox(cr, box))
    return nullptr;
  const int n = std::min(pattern.mNStops, kMaxPaintStops);
  const double span = 360.0 * pattern.mStops[n - 1].mOffset;
  IStopColor colours[kMaxPaintStops];
  for (int i = 0; i < n; ++i)
    colours[i] = StopColor(pattern.mStops[i].mColor, blend);

  cairo_surface_t* image = RenderDevicePixels(
      box, final,
      [&](double ux, double uy)
      {
        double lx = ux - p0x, ly = uy - p0y;
        cairo_matrix_transform_distance(&localInverse, &lx, &ly);
        double angle = std::atan2(ly, lx) * 180.0 / M_PI;
        if (angle < 0.0)
          angle += 360.0;
        const double tt = angle / span;
        uint32_t argb = 0;
        if (tt >= 0.0 && tt <= 1.0 && std::isfinite(tt))
        {
          const double pos = tt * (n - 1);
          const int i = std::min(static_cast<int>(pos), n - 2 < 0 ? 0 : n - 2);
          const double f = n > 1 ? pos - i : 0.0;
          const IStopColor& c0 = colours[i];
          const IStopColor& c1 = colours[std::min(i + 1, n - 1)];
          const double a = c0.a + (c1.a - c0.a) * f;
          const auto channel = [&](double v0, double v1)
          { return static_cast<uint32_t>(std::lround((v0 + (v1 - v0) * f) * a * 255.0)); };
          argb = static_cast<uint32_t>(std::lround(a * 255.0)) << 24 | channel(c0.r, c1.r) << 16 |
                 channel(c0.g, c1.g) << 8 | channel(c0.b, c1.b);
        }
        return argb;
      });
  cairo_pattern_t* result = cairo_pattern_create_for_surface(image);
  cairo_surface_destroy(image);
  // User space to image pixels: the final matrix, then the image's offset.
  cairo_matrix_t m = ToCairo(final);
  cairo_matrix_t offset;
  cairo_matrix_init_translate(&offset, -box.left, -box.top);
  cairo_matrix_multiply(&m, &m, &offset);
  cairo_pattern_set_matrix(result, &m);
  return result;
}
}  // namespace

// ---- Paints -------------------------------------------------------------------------------------

bool IGraphicsSkia::SetSourcePattern(cairo_t* cr, const IFillPattern& pattern,
                                     const IBlendSpec* blend)
{
  if (pattern.mType == kPatternSolid || pattern.mNStops <= 1)
  {
    const IStopColor c =
        StopColor(pattern.mNStops > 0 ? pattern.mStops[0].mColor : IColor(), blend);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    return true;
  }
  const IAffineTransform& t = pattern.mTransform;
  if (!IsUsableMatrix(t))
    return false;
  cairo_matrix_t inverse = ToCairo(t);
  cairo_matrix_invert(&inverse);
  double p0x = 0.0, p0y = 0.0, p1x = 0.0, p1y = 1.0;
  cairo_matrix_transform_point(&inverse, &p0x, &p0y);
  cairo_matrix_transform_point(&inverse, &p1x, &p1y);

  cairo_pattern_t* source = nullptr;
  if (pattern.mType == kPatternLinear)
    source = cairo_pattern_create_linear(p0x, p0y, p1x, p1y);
  else if (pattern.mType == kPatternRadial)
    source = cairo_pattern_create_radial(p0x, p0y, 0.0, p0x, p0y, std::hypot(p1x - p0x, p1y - p0y));
  else if (pattern.mType == kPatternSweep)
    source = SweepPattern(cr, pattern, blend, p0x, p0y, mFinalMatrix);
  else
  {
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);  // no gradient of that kind: opaque black
    return true;
  }
  if (!source)
    return false;
  if (pattern.mType != kPatternSweep)
  {
    // Offsets pinned to 0..1 and never decreasing (Cairo would sort them).
    double last = 0.0;
    for (int i = 0; i < std::min(pattern.mNStops, kMaxPaintStops); ++i)
    {
      const float offset = pattern.mStops[i].mOffset;
      last = std::max(last, std::isfinite(offset) ? std::clamp<double>(offset, 0.0, 1.0) : 0.0);
      const IStopColor c = StopColor(pattern.mStops[i].mColor, blend);
      cairo_pattern_add_color_stop_rgba(source, last, c.r, c.g, c.b, c.a);
    }
    cairo_pattern_set_extend(source, Extend(pattern.mExtend));
  }
  cairo_set_source(cr, source);
  cairo_pattern_destroy(source);
  return true;
}

// ---- Path building ------------------------------------------------------------------------------

void IGraphicsSkia::PathReset() { mMainPath.Reset(); }
void IGraphicsSkia::PathCloseFigure() { mMainPath.Close(); }
void IGraphicsSkia::PathStartAt(float x, float y) { mMainPath.MoveTo(mMatrix, x, y); }
void IGraphicsSkia::PathAddLine(float x, float y) { mMainPath.LineTo(mMatrix, x, y); }

void IGraphicsSkia::PathAddCubic(float c1x, float c1y, float c2x, float c2y, float x2, float y2)
{
  mMainPath.CubicTo(mMatrix, c1x, c1y, c2x, c2y, x2, y2);
}

void IGraphicsSkia::PathAddQuadratic(float cx, float cy, float x2, float y2)
{
  mMainPath.QuadTo(mMatrix, cx, cy, x2, y2);
}

void IGraphicsSkia::PathAddArc(float cx, float cy, float r, float a1, float a2, bool winding)
{
  mMainPath.Arc(mMatrix, cx, cy, r, a1, a2, winding);
}

bool IGraphicsSkia::EmitPath()
{
  // A singular user transform draws a collapsed, invisible shape: nothing.
  if (!mCanvas || mMainPath.Empty() || !mMainPath.IsFinite() || !mMatrixUsable)
    return false;
  cairo_t* cr = mCanvas;
  cairo_new_path(cr);
  const cairo_matrix_t clip = ToCairo(mClipMatrix);
  cairo_set_matrix(cr, &clip);
  size_t p = 0;
  for (SkiaPath::EVerb verb : mMainPath.mVerbs)
  {
    const auto& pts = mMainPath.mPoints;
    switch (verb)
    {
      case SkiaPath::kMove:
        cairo_move_to(cr, Clamped(pts[p].x), Clamped(pts[p].y));
        ++p;
        break;
      case SkiaPath::kLine:
        cairo_line_to(cr, Clamped(pts[p].x), Clamped(pts[p].y));
        ++p;
        break;
      case SkiaPath::kCubic:
        cairo_curve_to(cr, Clamped(pts[p].x), Clamped(pts[p].y), Clamped(pts[p + 1].x),
                       Clamped(pts[p + 1].y), Clamped(pts[p + 2].x), Clamped(pts[p + 2].y));
        p += 3;
        break;
      case SkiaPath::kClose:
        cairo_close_path(cr);
        break;
    }
  }
  const cairo_matrix_t final = ToCairo(mFinalMatrix);
  cairo_set_matrix(cr, &final);
  return true;
}

// ---- Stroke and fill ----------------------------------------------------------------------------

void IGraphicsSkia::StrokeCurrentPath(const IFillPattern& pattern, float thickness,
                                      const IStrokeStyle& options, const IBlendSpec* blend)
{
  if (!std::isfinite(thickness) || !EmitPath())
  {
    if (!options.mPreserve)
      mMainPath.Reset();
    return;
  }
  cairo_t* cr = mCanvas;
  cairo_save(cr);
  // A width of 0 or less is a hairline of one device pixel.
  double width = thickness;
  if (width <= 0.0)
  {
    double dx = 1.0, dy = 0.0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    width = std::hypot(dx, dy);
  }
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, options.mCapOption == kCapRound    ? CAIRO_LINE_CAP_ROUND
                         : options.mCapOption == kCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                            : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, options.mJoinOption == kJoinRound   ? CAIRO_LINE_JOIN_ROUND
                          : options.mJoinOption == kJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                              : CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, std::isfinite(options.mMiterLimit) ? options.mMiterLimit : 10.0);

  // An odd count repeats to an even list; a negative, non-finite or all-zero list is solid.
  const IDashPattern& dash = options.mDash;
  const int c = std::clamp(dash.mCount, 0, IDashPattern::kMaxDashes);
  if (c > 0)
  {
    double lengths[2 * IDashPattern::kMaxDashes];
    const int n = c % 2 ? 2 * c : c;
    bool usable = false;
    for (int i = 0; i < n; ++i)
    {
      lengths[i] = dash.mLengths[i % c];
      if (!std::isfinite(lengths[i]) || lengths[i] < 0.0)
      {
        usable = false;
        break;
      }
      usable = usable || lengths[i] > 0.0;
    }
    if (usable)
      cairo_set_dash(cr, lengths, n, std::isfinite(dash.mOffset) ? dash.mOffset : 0.0);
  }

  const cairo_operator_t op = BlendOperator(blend);
  // A CLEAR stroke on Cairo 1.16's image surfaces paints the source instead (seen with wide
  // strokes); the masked way gives the bounded result.
  if (!IsUnbounded(op) && op != CAIRO_OPERATOR_CLEAR)
  {
    if (SetSourcePattern(cr, pattern, blend))
    {
      cairo_set_operator(cr, op);
      cairo_stroke(cr);
    }
  }
  else
  {
    // The stroke's coverage, through which the operator's result is put back.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
    cairo_stroke(cr);
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    if (SetSourcePattern(cr, pattern, blend))
      PaintBounded(cr, op, coverage);
    cairo_pattern_destroy(coverage);
  }
  cairo_new_path(cr);
  cairo_restore(cr);
  if (!options.mPreserve)
    mMainPath.Reset();
}

void IGraphicsSkia::FillCurrentPath(const IFillPattern& pattern, const IFillStyle& options,
                                    const IBlendSpec* blend)
{
  if (!EmitPath())
  {
    if (!options.mPreserve)
      mMainPath.Reset();
    return;
  }
  cairo_t* cr = mCanvas;
  cairo_save(cr);
  cairo_set_fill_rule(cr, options.mFillRule == kFillWinding ? CAIRO_FILL_RULE_WINDING
                                                            : CAIRO_FILL_RULE_EVEN_ODD);
  const cairo_operator_t op = BlendOperator(blend);
  if (SetSourcePattern(cr, pattern, blend))
  {
    cairo_set_operator(cr, op);
    if (IsUnbounded(op))
    {
      // The anti-aliased clip to the shape acts as its coverage.
      cairo_clip(cr);
      cairo_paint(cr);
    }
    else
    {
      cairo_fill(cr);
    }
  }
  cairo_new_path(cr);
  cairo_restore(cr);
  if (!options.mPreserve)
    mMainPath.Reset();
}

// ---- Transform and clip -------------------------------------------------------------------------

void IGraphicsSkia::ApplyTransform(const IAffineTransform& matrix)
{
  if (!mCanvas)
    return;
  mMatrix = matrix;
  const double s = static_cast<double>(mUserScale) * mBackingScale;
  double ox = 0.0, oy = 0.0;
  if (!mLayerStack.empty())
  {
    ox = mLayerStack.back()->mRect.L;
    oy = mLayerStack.back()->mRect.T;
  }
  mClipMatrix = IAffineTransform::Scaling(s, s).Multiplied(IAffineTransform::Translation(-ox, -oy));
  mFinalMatrix = mClipMatrix.Multiplied(mMatrix);
  mMatrixUsable = IsUsableMatrix(mMatrix) && IsUsableMatrix(mFinalMatrix);
  const cairo_matrix_t m = ToCairo(mMatrixUsable ? mFinalMatrix : mClipMatrix);
  if (IsUsableMatrix(mMatrixUsable ? mFinalMatrix : mClipMatrix))
    cairo_set_matrix(mCanvas, &m);
}

void IGraphicsSkia::SetClipRect(const IRECT& r)
{
  if (!mCanvas)
    return;
  cairo_t* cr = mCanvas;
  cairo_reset_clip(cr);
  if (IsUsableMatrix(mClipMatrix))
  {
    const cairo_matrix_t clip = ToCairo(mClipMatrix);
    cairo_set_matrix(cr, &clip);
  }
  cairo_new_path(cr);
  // A rectangle without area (or not a number) leaves nothing to draw into.
  const bool hasArea = r.W() > 0.f && r.H() > 0.f && std::isfinite(r.L) && std::isfinite(r.T) &&
                       std::isfinite(r.R) && std::isfinite(r.B);
  if (hasArea)
    cairo_rectangle(cr, Clamped(r.L), Clamped(r.T), Clamped(r.W()), Clamped(r.H()));
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  if (mMatrixUsable)
  {
    const cairo_matrix_t final = ToCairo(mFinalMatrix);
    cairo_set_matrix(cr, &final);
  }
}

// ---- Per-pixel fills ----------------------------------------------------------------------------

void IGraphicsSkia::FillRectPerPixel(const IRECT& r,
                                     const std::function<uint32_t(float x, float y)>& fn)
{
  if (!mCanvas || !mMatrixUsable || !fn || !(r.W() > 0.f) || !(r.H() > 0.f) ||
      !std::isfinite(r.W()) || !std::isfinite(r.H()))
    return;
  cairo_t* cr = mCanvas;
  // The device box of the rectangle, within the clip.
  double x1, y1, x2, y2;
  DeviceBounds(mFinalMatrix, r, x1, y1, x2, y2);
  IPixelBox clip;
  if (!DeviceClipBox(cr, clip))
    return;
  const int left = std::max(clip.left, static_cast<int>(std::floor(x1)));
  const int top = std::max(clip.top, static_cast<int>(std::floor(y1)));
  const int right = std::min(clip.right, static_cast<int>(std::ceil(x2)));
  const int bottom = std::min(clip.bottom, static_cast<int>(std::ceil(y2)));
  cairo_save(cr);
  cairo_identity_matrix(cr);
  if (right > left && bottom > top)
  {
    const IPixelBox box{left, top, right, bottom};
    cairo_surface_t* image = RenderDevicePixels(
        box, mFinalMatrix,
        [&](double ux, double uy)
        {
          // Half-open like IRECT::Contains: each pixel centre belongs to one side of an edge.
          const bool inside = ux >= r.L && ux < r.R && uy >= r.T && uy < r.B;
          return inside ? fn(static_cast<float>(ux - r.L), static_cast<float>(uy - r.T)) : 0u;
        });
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, image, left, top);
    cairo_paint(cr);
    cairo_surface_destroy(image);
  }
  cairo_restore(cr);
}

}  // namespace iplug::igraphics
