/*
 * Builds a one-sided byte kernel and applies it to the alpha of a pixel buffer. MakeShadowKernel
 * comes first; BlurShadowAlpha then checks the kernel and the buffer's shape before it runs
 * BlurShadowLine over rows and columns. The two passes go through a scratch buffer, and the second
 * transposes the image back.
 */
#include "IShadowKernels.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{

IShadowKernel MakeShadowKernel(float blurSize, float scale)
{
  IShadowKernel kernel;
  if (!std::isfinite(blurSize) || !std::isfinite(scale))
    return kernel;
  // A blur of zero or less gives W = 1, so one tap of 255 and a normaliser of 255, which leaves
  // alpha unchanged. Blur 4 at scale 1 gives W = 5, taps 255, 213, 124, 50, 14 and normaliser 255
  // + 2 x 401 = 1057.
  const double w = std::max(1.0, static_cast<double>(scale) * blurSize + 1.0);
  // Tested before the conversion to int, which a huge W would overflow.
  if (w > kMaxShadowTaps)
    return kernel;
  const int n = static_cast<int>(std::ceil(w));
  kernel.mTaps.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    // std::round rounds halves away from zero.
    const double tap = std::round(255.0 * std::exp(-i * i * 4.5 / (w * w)));
    kernel.mTaps[static_cast<size_t>(i)] = static_cast<uint8_t>(tap);
    kernel.mNormaliser += (i == 0 ? 1 : 2) * static_cast<int>(tap);
  }
  return kernel;
}

void BlurShadowLine(const IShadowKernel& kernel, const uint8_t* in, size_t inStride, int length,
                    uint8_t* out, size_t outStride)
{
  // The kernel must be valid, since an empty one has a normaliser of 0 to divide by.
  const int n = static_cast<int>(kernel.mTaps.size());
  for (int j = 0; j < length; ++j)
  {
    int64_t sum = 0;
    const int first = std::max(0, j - (n - 1));
    const int last = std::min(length - 1, j + (n - 1));
    for (int t = first; t <= last; ++t)
      sum += static_cast<int64_t>(kernel.mTaps[static_cast<size_t>(std::abs(t - j))]) *
             in[static_cast<size_t>(t) * inStride];
    out[static_cast<size_t>(j) * outStride] =
        static_cast<uint8_t>(std::min<int64_t>(255, sum / kernel.mNormaliser));
  }
}

bool BlurShadowAlpha(const IShadowKernel& kernel, std::vector<uint8_t>& data, int w, int h,
                     int alphaIndex)
{
  if (!kernel.Valid() || data.empty() || w <= 0 || h <= 0 || alphaIndex < 0 || alphaIndex > 3)
    return false;
  const size_t size = data.size();
  const size_t rowBytes = size / static_cast<size_t>(h);
  if (rowBytes < 4 * static_cast<size_t>(w))
    return false;
  // The transposed image's rows; at least 4 h bytes, since size >= 4 w h.
  const size_t scratchRowBytes = size / static_cast<size_t>(w);

  // All refusals come before this point, and the layer is first written in pass 2.
  std::vector<uint8_t> scratch(size);
  const size_t a = static_cast<size_t>(alphaIndex);
  // Pass 1: row y of the layer becomes column y of the scratch.
  for (int y = 0; y < h; ++y)
    BlurShadowLine(kernel, data.data() + static_cast<size_t>(y) * rowBytes + a, 4, w,
                   scratch.data() + static_cast<size_t>(y) * 4 + a, scratchRowBytes);
  // Pass 2: row x of the scratch becomes column x of the layer again.
  for (int x = 0; x < w; ++x)
    BlurShadowLine(kernel, scratch.data() + static_cast<size_t>(x) * scratchRowBytes + a, 4, h,
                   data.data() + static_cast<size_t>(x) * 4 + a, rowBytes);
  return true;
}

}  // namespace iplug::igraphics
