// libFuzzer target for image and SVG loading through the drawing backend: the bytes are decoded
// as a PNG or JPEG bitmap and parsed as an SVG document, which is then sized and drawn into a
// small layer. Damaged input must give no bitmap or no document, never a read outside the bytes;
// a document asking for unbounded drawing work (the corpus's limits-* files) is refused unread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/skia/SkiaHeadless.h"

// libxml2 (under librsvg) keeps the text of entity declarations it has parsed when a document
// with entities is refused; that memory is the library's, not ours. fontconfig (under Pango, once
// a document has drawn text) keeps its caches behind encoded pointers, which a leak check run
// after any later input reports as unreachable.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:xmlParseEntityValue\nleak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using namespace skiatest;
  static SkiaTestDelegate delegate;
  static SkiaHeadlessGraphics g(delegate, 64, 64);
  if (size > (1u << 20))
    return 0;
  std::unique_ptr<APIBitmap> bitmap(g.DecodeBitmapData("fuzz", data, static_cast<int>(size), 1));
  DrawSVGDocumentInLayer(g, data, static_cast<int>(size), IRECT(0, 0, 16, 16));
  return 0;
}
