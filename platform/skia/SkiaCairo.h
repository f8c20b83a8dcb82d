#pragma once
// Small conversions between the graphics records and Cairo, shared by the backend's files.

#include <cairo.h>

#include "IGraphicsStructs.h"

namespace iplug::igraphics
{

cairo_matrix_t ToCairo(const IAffineTransform& m);
// Invertible, with finite values.
bool IsUsableMatrix(const IAffineTransform& m);
// The operator of a blend (source-over without one); a mode outside 0..9 clears.
cairo_operator_t BlendOperator(const IBlendSpec* blend);
// Cairo's IN, OUT, DEST_IN and DEST_ATOP change pixels outside the shape; the drawing interface
// expects only covered pixels to change.
bool IsUnbounded(cairo_operator_t op);
// Paints the context's source with such an operator as the bounded one: the operator's result
// over the whole clip, put back only through the coverage (read at the current transform).
void PaintBounded(cairo_t* cr, cairo_operator_t op, cairo_pattern_t* coverage);
// A colour's alpha under a blend: clamp(trunc(alpha x weight)), not rounded.
int BlendedAlpha(int alpha, const IBlendSpec* blend);
// The device-pixel box of a context's clip, as whole pixels within its target surface; false
// when it is empty.
struct IPixelBox
{
  int left = 0, top = 0, right = 0, bottom = 0;
  int W() const { return right - left; }
  int H() const { return bottom - top; }
};
bool DeviceClipBox(cairo_t* cr, IPixelBox& box);
// The bounding box of a rectangle mapped by m, in device units.
void DeviceBounds(const IAffineTransform& m, const IRECT& r, double& x1, double& y1, double& x2,
                  double& y2);

// A new image of the box's size whose pixels come from fn(x, y) at each device pixel centre
// mapped back into user space by the inverse of userToDevice (which must be usable); fn returns
// premultiplied 0xAARRGGBB.
template <class F>
cairo_surface_t* RenderDevicePixels(const IPixelBox& box, const IAffineTransform& userToDevice,
                                    F fn)
{
  cairo_matrix_t deviceToUser = ToCairo(userToDevice);
  cairo_matrix_invert(&deviceToUser);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, box.W(), box.H());
  uint8_t* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
    {
      double ux = x + 0.5, uy = y + 0.5;
      cairo_matrix_transform_point(&deviceToUser, &ux, &uy);
      *reinterpret_cast<uint32_t*>(data + (y - box.top) * stride + (x - box.left) * 4) = fn(ux, uy);
    }
  cairo_surface_mark_dirty(image);
  return image;
}

// A new image surface holding a copy of an image surface's pixels.
cairo_surface_t* CopyImageSurface(cairo_surface_t* source);

}  // namespace iplug::igraphics
