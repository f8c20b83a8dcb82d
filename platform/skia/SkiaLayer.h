#pragma once
// The view's drawing layer as the backend sees it: each frame it hands out a pixel buffer (the
// drawable) from a small ring and shows it when it is presented. The buffer on show is never
// handed out, so a frame never draws into the pixels the view is showing.
//
// SkiaPixelRing is the plain implementation: the headless view, the tests and the benchmarks use
// it directly; a platform view presents its buffers to its window.

#include <cstdint>
#include <vector>

namespace iplug::igraphics
{

class ISkiaLayer
{
public:
  virtual ~ISkiaLayer() = default;
  // [main-thread] A buffer of width x height pixels, 4 bytes each (B, G, R, A, premultiplied),
  // rows of stride bytes; false when none is free or a dimension is not positive.
  virtual bool NextDrawable(int width, int height, uint8_t*& pixels, int& stride) = 0;
  // [main-thread] Shows the buffer last handed out.
  virtual void Present() = 0;
};

class SkiaPixelRing final : public ISkiaLayer
{
public:
  static constexpr int kRingSize = 2;

  bool NextDrawable(int width, int height, uint8_t*& pixels, int& stride) override;
  void Present() override;

  // [main-thread] The buffer on show; null before the first present.
  const uint8_t* ShownPixels() const;
  int ShownWidth() const;
  int ShownHeight() const;
  int ShownSlot() const { return mShown; }
  int PresentCount() const { return mPresents; }

private:
  struct Slot
  {
    std::vector<uint8_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
  };
  Slot mSlots[kRingSize];
  int mShown = -1;
  int mHandedOut = -1;
  int mPresents = 0;
};

}  // namespace iplug::igraphics
