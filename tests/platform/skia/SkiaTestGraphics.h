#pragma once
// The headless backend for tests: frames presented into a ring of pixel buffers, and helpers
// that draw into a region and read device pixels back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SkiaHeadless.h"

namespace skiatest
{

inline std::filesystem::path SourceDir()
{
  const char* dir = std::getenv("QUILLOTRON_SOURCE_DIR");
  return dir ? dir : ".";
}

inline std::filesystem::path FontFile(const std::string& name)
{
  return SourceDir() / "resources/fonts" / name;
}

class SkiaTestGraphics : public SkiaHeadlessGraphics
{
public:
  using SkiaHeadlessGraphics::SkiaHeadlessGraphics;

  const char* BundleIdentifier() override { return mBundle.c_str(); }

  // Ready to draw into the whole editor: the layer is set, the surface made, the clip and
  // transform reset as at the start of a control's drawing.
  void Ready(float backingScale = 1.f)
  {
    mBackingScale = backingScale;
    OnDrawingLayerReady(&mRing);
    Region();
  }
  void Region() { PrepareRegion(IRECT(0.f, 0.f, Width(), Height())); }
  // A new transparent surface, ready as above.
  void Clear()
  {
    ResizeDrawSurface();
    Region();
  }

  // The device pixel of the current target, unpremultiplied.
  IColor At(int x, int y) { return ReadPixelColor(x, y); }

  SkiaPixelRing mRing;
  std::string mBundle;
};

// Colours equal within a tolerance per channel (anti-aliasing and resampling differ by a level
// or two between libraries).
inline ::testing::AssertionResult Near(const IColor& actual, const IColor& expected, int tol = 2)
{
  const bool ok = std::abs(actual.A - expected.A) <= tol &&
                  std::abs(actual.R - expected.R) <= tol &&
                  std::abs(actual.G - expected.G) <= tol && std::abs(actual.B - expected.B) <= tol;
  if (ok)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << actual.A << ", " << actual.R << ", " << actual.G << ", " << actual.B
         << "), expected (" << expected.A << ", " << expected.R << ", " << expected.G << ", "
         << expected.B << ")";
}

inline const IColor kRed(255, 255, 0, 0);
inline const IColor kBlue(255, 0, 0, 255);
inline const IColor kWhite(255, 255, 255, 255);
inline const IColor kClear(0, 0, 0, 0);

// A backend object per test, drawing into a 200 x 200 editor at scale 1.
class SkiaTest : public ::testing::Test
{
protected:
  SkiaTest() : g(delegate, 200, 200) { g.Ready(); }
  ~SkiaTest() override { EXPECT_TRUE(g.CanvasStatusOk()); }

  SkiaTestDelegate delegate;
  SkiaTestGraphics g;
};

}  // namespace skiatest
