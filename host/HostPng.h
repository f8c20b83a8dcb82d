#pragma once
// PNG files of presented frames, written without a library: 8-bit RGBA, stored (uncompressed)
// deflate blocks. Frames are small and written rarely; readers take them like any PNG.

#include <string>

#include "CocoaDriver.h"

namespace host
{

// Writes the buffer (B, G, R, A premultiplied) as a PNG of straight RGBA; false with a message.
bool WritePng(const std::string& path, const compat::PixelBuffer& image, std::string& error);

}  // namespace host
