/*
 * Draws each frame into a pixel buffer in memory, then copies it row by row into the layer's next
 * drawable. StartFrame must run first because it sizes the buffer that control areas are clamped
 * to and that FinishFrame copies.
 */
#include "StandInMacGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MetalLayerBridge.h"

namespace iplug::igraphics::test
{

#if !QUILLOTRON_MAC_HAS_BACKEND
void StandInMacGraphics::StartFrame(float scale)
{
  IGraphics::StartFrame(scale);
  // The backend's render target: the editor's size at the draw scale, then at the backing scale,
  // each truncated to whole pixels.
  const int w = static_cast<int>(static_cast<int>(Width() * GetDrawScale()) * GetScreenScale());
  const int h = static_cast<int>(static_cast<int>(Height() * GetDrawScale()) * GetScreenScale());
  if (w != mWidth || h != mHeight)
  {
    mWidth = w;
    mHeight = h;
    // Unchanged sizes keep the old pixels, so a frame that redraws one control still presents the
    // others.
    mImage.assign(static_cast<size_t>(w) * h, kBackground);
  }
}

void StandInMacGraphics::AfterControlDrawn(const IRECT& area)
{
  // Rounding outwards covers partly touched pixels: 10.2 to 20.1 fills 10 up to 21.
  const float s = CombinedPixelScale();
  const int l = std::clamp(static_cast<int>(std::floor(area.L * s)), 0, mWidth);
  const int r = std::clamp(static_cast<int>(std::ceil(area.R * s)), 0, mWidth);
  const int t = std::clamp(static_cast<int>(std::floor(area.T * s)), 0, mHeight);
  const int b = std::clamp(static_cast<int>(std::ceil(area.B * s)), 0, mHeight);
  for (int y = t; y < b; ++y)
    std::fill(mImage.begin() + y * mWidth + l, mImage.begin() + y * mWidth + r, kControl);
}

void StandInMacGraphics::FinishFrame()
{
  uint8_t* pixels = nullptr;
  int stride = 0;
  if (!mLayer || !mLayer->NextDrawable(mWidth, mHeight, pixels, stride))
    return;
  // The stride counts bytes and the image counts pixels, so rows are copied separately.
  for (int y = 0; y < mHeight; ++y)
    std::memcpy(pixels + y * stride, mImage.data() + y * mWidth, mWidth * 4);
  mLayer->Present();
}
#endif

}  // namespace iplug::igraphics::test
