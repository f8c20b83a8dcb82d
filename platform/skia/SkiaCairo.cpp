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
  const auto mode = static_cast<uint32_t>(blend->mMethod);
  return mode < 10 ? kOperators[mode] : CAIRO_OPERATOR_CLEAR;
}

bool IsUnbounded(cairo_operator_t op)
{
  return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
         op == CAIRO_OPERATOR_DEST_ATOP;
}

int BlendedAlpha(int alpha, const IBlendSpec* blend)
{
  if (!blend)
    return std::clamp(alpha, 0, 255);
  const float a = static_cast<float>(alpha) * blend->mWeight;
  if (!(a > 0.f))
    return 0;
  return a >= 255.f ? 255 : static_cast<int>(a);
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
  return copy;
}

}  // namespace iplug::igraphics
