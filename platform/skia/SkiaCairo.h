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
// A colour's alpha under a blend: clamp(trunc(alpha x weight)), not rounded.
int BlendedAlpha(int alpha, const IBlendSpec* blend);
// A new image surface holding a copy of an image surface's pixels.
cairo_surface_t* CopyImageSurface(cairo_surface_t* source);

}  // namespace iplug::igraphics
