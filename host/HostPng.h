#pragma once
// PNG files of presented frames, encoded by libpng (8-bit straight RGBA) and written whole, as
// every output is (OutputFile.h).

#include <string>

#include "CocoaDriver.h"
#include "OutputFile.h"

namespace host
{

// [main-thread] Writes the buffer (B, G, R, A premultiplied) as a PNG of straight RGBA into the
// output opened at path (named in messages), and finishes it; false with a message that says why,
// the output then abandoned.
bool WritePng(files::OutputFile& output, const std::string& path, const compat::PixelBuffer& image,
              std::string& error);

}  // namespace host
