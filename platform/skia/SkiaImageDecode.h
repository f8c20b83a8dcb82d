#pragma once
// PNG and JPEG files decoded at once into premultiplied ARGB32 image surfaces, so the caller's
// bytes need not outlive the bitmap. Image files are hostile input: anything that does not decode
// whole gives null.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace iplug::igraphics
{

// [any-thread] A new image surface, or null for bytes that are not a PNG or JPEG image this
// decoder reads, or whose image is larger than kMaxImageSide on a side.
cairo_surface_t* DecodeImage(const uint8_t* data, size_t size);

constexpr int kMaxImageSide = 16384;

}  // namespace iplug::igraphics
