// libFuzzer target for the font-file reader: any bytes as a font file, read for the first faces
// and searched by style. Besides the sanitizers' checks, a face the reader calls usable must have
// its tables inside the bytes and a finite, positive em factor.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "IFontBytes.h"

using iplug::igraphics::FaceIndexForStyle;
using iplug::igraphics::IFontBytes;

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 24))
    return 0;
  const int length = int(size);
  IFontBytes font;
  for (int face = 0; face < 3; ++face)
  {
    font.Read(data, length, face);
    if (!font.IsUsable())
      continue;
    const auto* start = static_cast<const uint8_t*>(font.mData.Get());
    Check(font.mFace >= start && font.mFace + 12 <= start + length);
    Check(font.mHeadOffset + 46u <= size && font.mHheaOffset + 10u <= size &&
          font.mNameOffset + 6u <= size);
    const double em = font.EmFactor();
    Check(std::isfinite(em) && em > 0.0);
  }
  FaceIndexForStyle(data, length, "Bold");
  return 0;
}
