#pragma once
// The blur behind drop shadows: a layer's alpha is blurred into a shadow mask with a byte kernel,
// in two one-dimensional passes on integer sums. Each pass writes its result transposed, so both
// read along rows. The colour bytes are never touched; only alpha is blurred.
//
// Pure functions on caller buffers; the layer stack that reads a layer's pixels and composites
// the mask lives with the graphics object. All run on the main thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace iplug::igraphics
{

// The one-sided taps k[0..n-1] of a Gaussian-like kernel and its normaliser
// N = k[0] + 2 (k[1] + ... + k[n-1]). No taps: the blur was refused.
struct IShadowKernel
{
  std::vector<uint8_t> mTaps;
  int mNormaliser = 0;

  bool Valid() const { return !mTaps.empty() && mNormaliser > 0; }
};

// Widest kernel made; a wider blur is refused (it would spread a layer into nothing).
inline constexpr int kMaxShadowTaps = 4096;

// [main-thread] Kernel for a blur size in editor units at the given pixel scale (the layer
// bitmap's scale times its draw scale): W = max(1, scale x blurSize + 1), n = ceil(W),
// k[i] = round(255 exp(-4.5 i^2 / W^2)). Non-finite input or more than kMaxShadowTaps taps give
// an invalid kernel.
IShadowKernel MakeShadowKernel(float blurSize, float scale);

// [main-thread] Blurs a line of alpha values read with a byte stride; taps that fall outside the
// line add nothing, so the blur fades at the ends. out[j] = min(255, floor(S / N)).
void BlurShadowLine(const IShadowKernel& kernel, const uint8_t* in, size_t inStride, int length,
                    uint8_t* out, size_t outStride);

// [main-thread] Blurs the alpha bytes of a w x h layer copy in place. data holds h rows of
// data.size() / h bytes each (rows may be padded beyond 4 w bytes); alphaIndex is the alpha
// byte within a 4-byte pixel. Refused (false, data unchanged) for an invalid kernel, an empty
// buffer, non-positive sizes, rows too short for w pixels, or an alpha index outside 0..3.
bool BlurShadowAlpha(const IShadowKernel& kernel, std::vector<uint8_t>& data, int w, int h,
                     int alphaIndex);

}  // namespace iplug::igraphics
