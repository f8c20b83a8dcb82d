#pragma once
// The decoded size of an embedded raster image, read from its header without decoding it: PNG,
// JPEG, GIF (every frame of an animation is decoded whole), WebP (likewise) and BMP. A decoder
// allocates width x height pixels for each frame before it reads the pixel data, so the header
// says what decoding the image costs.

#include <string_view>

namespace iplug::igraphics
{

// [any-thread] Pixels decoding the image allocates (all frames); false when the format is none of
// those or its header cannot be read.
bool RasterPixels(std::string_view bytes, double& pixels);

}  // namespace iplug::igraphics
