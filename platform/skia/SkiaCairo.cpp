/*
 * Turns the drawing interface's transforms, blends and rectangles into Cairo's terms and does the
 * pixel work that needs several Cairo calls. The functions keep no state of their own, and a
 * context's matrix, source and operator come back as they were. An operator from BlendOperator can
 * be tested with IsUnbounded, and one that it flags goes through PaintBounded instead of a plain
 * fill. DeviceClipBox and DeviceBounds both answer in device units, so their results can be
 * compared directly.
 */
#include "SkiaCairo.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{

cairo_matrix_t ToCairo(const IAffineTransform& m)
{
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.xx, m.yx, m.xy, m.yy, m.tx, m.ty);
  return c;
}

bool IsUsableMatrix(const IAffineTransform& m)
{
  const double det = m.xx * m.yy - m.yx * m.xy;
  // The reciprocal is tested as well because a tiny determinant such as 1e-310 is nonzero, yet
  // 1/det overflows to infinity.
  return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
         std::isfinite(m.tx) && std::isfinite(m.ty) && std::isfinite(det) && det != 0.0 &&
         std::isfinite(1.0 / det);
}

cairo_operator_t BlendOperator(const IBlendSpec* blend)
{
  if (!blend)
    return CAIRO_OPERATOR_OVER;
  static constexpr cairo_operator_t kOperators[] = {
      CAIRO_OPERATOR_OVER,     CAIRO_OPERATOR_IN,        CAIRO_OPERATOR_OUT,
      CAIRO_OPERATOR_ATOP,     CAIRO_OPERATOR_DEST_OVER, CAIRO_OPERATOR_DEST_IN,
      CAIRO_OPERATOR_DEST_OUT, CAIRO_OPERATOR_DEST_ATOP, CAIRO_OPERATOR_ADD,
      CAIRO_OPERATOR_XOR,
  };
  // Unsigned, so a negative mode becomes a large number and fails the range test instead of
  // indexing before the table.
  const auto mode = static_cast<uint32_t>(blend->mMethod);
  return mode < 10 ? kOperators[mode] : CAIRO_OPERATOR_CLEAR;
}

bool IsUnbounded(cairo_operator_t op)
{
  return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
         op == CAIRO_OPERATOR_DEST_ATOP;
}

void PaintBounded(cairo_t* cr, cairo_operator_t op, cairo_pattern_t* coverage)
{
  cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
  // The target's pixels, the operator applied to them everywhere...
  cairo_push_group(cr);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // cairo_get_target still gives the context's original surface, not the group just pushed, so
  // this fills the group with the existing pixels, one to one under the identity matrix.
  cairo_set_source_surface(cr, cairo_get_target(cr), 0.0, 0.0);
  cairo_paint(cr);
  cairo_restore(cr);
  // Set after the restore because Cairo ties a pattern to the matrix current at this call.
  cairo_set_source(cr, source);
  cairo_set_operator(cr, op);
  cairo_paint(cr);
  cairo_pattern_t* result = cairo_pop_group(cr);
  // ...and back through the coverage only (SOURCE under a mask is bounded by it).
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source(cr, result);
  cairo_mask(cr, coverage);
  cairo_restore(cr);
  cairo_pattern_destroy(result);
  cairo_pattern_destroy(source);
}

int BlendedAlpha(int alpha, const IBlendSpec* blend)
{
  if (!blend)
    return std::clamp(alpha, 0, 255);
  const float a = static_cast<float>(alpha) * blend->mWeight;
  // Negated so that NaN also gives 0. Both limits are tested before the cast, which is undefined
  // for floats outside int's range. Alpha 255 at weight 0.5 is 127.5 and gives 127.
  if (!(a > 0.f))
    return 0;
  return a >= 255.f ? 255 : static_cast<int>(a);
}

bool DeviceClipBox(cairo_t* cr, IPixelBox& box)
{
  double x1, y1, x2, y2;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_restore(cr);
  cairo_surface_t* target = cairo_get_target(cr);
  // Rounded outwards, so partly covered pixels count: a clip from 2.3 to 5.1 gives 2 to 6.
  box.left = std::max(0, static_cast<int>(std::floor(x1)));
  box.top = std::max(0, static_cast<int>(std::floor(y1)));
  box.right = std::min(cairo_image_surface_get_width(target), static_cast<int>(std::ceil(x2)));
  box.bottom = std::min(cairo_image_surface_get_height(target), static_cast<int>(std::ceil(y2)));
  return box.right > box.left && box.bottom > box.top;
}

void DeviceBounds(const IAffineTransform& m, const IRECT& r, double& x1, double& y1, double& x2,
                  double& y2)
{
  // All four corners are mapped, since a rotation can make any of them the extreme one.
  double xs[4] = {r.L, r.R, r.R, r.L}, ys[4] = {r.T, r.T, r.B, r.B};
  x1 = y1 = INFINITY;
  x2 = y2 = -INFINITY;
  for (int i = 0; i < 4; ++i)
  {
    m.TransformPoint(xs[i], ys[i]);
    x1 = std::min(x1, xs[i]);
    y1 = std::min(y1, ys[i]);
    x2 = std::max(x2, xs[i]);
    y2 = std::max(y2, ys[i]);
  }
}

cairo_surface_t* CopyImageSurface(cairo_surface_t* source)
{
  cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(source),
                                                     cairo_image_surface_get_width(source),
                                                     cairo_image_surface_get_height(source));
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The caller owns this reference and must check its status, as a failed allocation returns an
  // error surface, not null.
  return copy;
}

}  // namespace iplug::igraphics
