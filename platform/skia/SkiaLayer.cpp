#include "SkiaLayer.h"

#include <cstddef>

namespace iplug::igraphics
{

bool SkiaPixelRing::NextDrawable(int width, int height, uint8_t*& pixels, int& stride)
{
  if (width <= 0 || height <= 0)
    return false;
  const int slot = (mShown + 1) % kRingSize;  // never the one on show
  Slot& s = mSlots[slot];
  s.mWidth = width;
  s.mHeight = height;
  // The backend writes every pixel of the frame, so a buffer of the same size is reused as is.
  s.mPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  pixels = s.mPixels.data();
  stride = width * 4;
  mHandedOut = slot;
  return true;
}

void SkiaPixelRing::Present()
{
  if (mHandedOut < 0)
    return;
  mShown = mHandedOut;
  mHandedOut = -1;
  ++mPresents;
}

const uint8_t* SkiaPixelRing::ShownPixels() const
{
  return mShown < 0 ? nullptr : mSlots[mShown].mPixels.data();
}

int SkiaPixelRing::ShownWidth() const { return mShown < 0 ? 0 : mSlots[mShown].mWidth; }
int SkiaPixelRing::ShownHeight() const { return mShown < 0 ? 0 : mSlots[mShown].mHeight; }

}  // namespace iplug::igraphics
