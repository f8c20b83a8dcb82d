#pragma once
// A font as the platform layer opens it for registration: from a resource file, from bytes or
// from the installed fonts. It lives only while a font is registered: the drawing backend takes
// its bytes for a typeface, the platform font cache keeps its descriptor, then it is deleted.

#include <memory>

#include "IFontBytes.h"

namespace iplug::igraphics
{

// The platform's own font descriptor, opaque to the graphics core (a CTFontDescriptorRef).
using FontDescriptor = const void*;

class PlatformFont
{
public:
  explicit PlatformFont(bool isSystemFont) : mIsSystemFont(isSystemFont) {}
  PlatformFont(const PlatformFont&) = delete;
  PlatformFont& operator=(const PlatformFont&) = delete;
  virtual ~PlatformFont() = default;

  // [main-thread] The descriptor, borrowed: not retained for the caller.
  virtual FontDescriptor NativeDescriptor() const = 0;
  // [main-thread] The font file read for this font's face; null when its bytes cannot be had.
  virtual std::unique_ptr<IFontBytes> CopyFontBytes() const = 0;

  bool mIsSystemFont;  // matched among the installed fonts, not opened from a file or bytes
};

using PlatformFontPtr = std::unique_ptr<PlatformFont>;

}  // namespace iplug::igraphics
