// The backend's surfaces and frames: device sizes, frames presented into the layer's ring of
// pixel buffers (never the one on show), a frame without a drawable, offscreen bitmaps before the
// layer is ready, layers composited exactly, layer pixels handed out as R, G, B, A rows, and the
// layer drop shadow composited from its mask.
#include <cstring>

#include "IControl.h"
#include "SkiaTestGraphics.h"

namespace skiatest
{
namespace
{

// A control filling its bounds with one colour.
class Swatch : public IControl
{
public:
  Swatch(const IRECT& r, const IColor& c) : IControl(r), mColour(c) {}
  void DrawSelf(IGraphics& g) override { g.PaintRect(mColour, mBounds, nullptr); }
  IColor mColour;
};

// B, G, R, A bytes of a shown pixel as a colour (opaque pixels only, so no unpremultiplying).
IColor Shown(const SkiaPixelRing& ring, int x, int y)
{
  const uint8_t* p = ring.ShownPixels() + (y * ring.ShownWidth() + x) * 4;
  return IColor(p[3], p[2], p[1], p[0]);
}

TEST(SkiaSurfaces, DeviceSizesOfSurfaceAndRenderTarget)
{
  const struct
  {
    int width, height;
    float drawScale, backing;
    int surfaceW, surfaceH, targetW, targetH;
  } cases[] = {{928, 683, 1.f, 2.f, 1856, 1366, 1856, 1366},
               {927, 100, 1.f, 1.5f, 1391, 150, 1390, 150},
               {928, 683, 0.5f, 2.f, 928, 682, 928, 682}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.width << " at " << c.drawScale << " x " << c.backing);
    SkiaTestDelegate d;
    SkiaTestGraphics g(d, c.width, c.height, c.drawScale);
    g.Ready(c.backing);
    // A region beyond the editor, so the last (partial) device column can be painted too.
    g.PrepareRegion(IRECT(0, 0, c.width + 10.f, c.height + 10.f));
    g.PaintRect(kRed, IRECT(0, 0, c.width + 10.f, c.height + 10.f), nullptr);
    EXPECT_TRUE(Near(g.At(c.surfaceW - 1, c.surfaceH - 1), kRed));
    EXPECT_TRUE(Near(g.At(c.surfaceW, 0), kClear));  // outside the surface
    EXPECT_TRUE(Near(g.At(0, c.surfaceH), kClear));
    IRECTList dirty;
    dirty.Add(IRECT(0, 0, 10, 10));
    g.DrawDirtyRects(dirty);
    EXPECT_EQ(g.mRing.ShownWidth(), c.targetW);
    EXPECT_EQ(g.mRing.ShownHeight(), c.targetH);
  }
}

TEST(SkiaSurfaces, FramesArePresentedIntoTheRingAndKeepTheWholeImage)
{
  SkiaTestDelegate d;
  SkiaTestGraphics g(d, 60, 40);
  g.AttachBackground(new Swatch(IRECT(0, 0, 60, 40), kWhite), false);
  auto* swatch = new Swatch(IRECT(10, 10, 20, 20), kRed);
  g.AddControl(swatch);
  g.Ready();
  IRECTList dirty;
  ASSERT_TRUE(g.IsDirty(dirty));
  g.DrawDirtyRects(dirty);
  ASSERT_EQ(g.mRing.PresentCount(), 1);
  const int firstSlot = g.mRing.ShownSlot();
  EXPECT_TRUE(Near(Shown(g.mRing, 15, 15), kRed));
  EXPECT_TRUE(Near(Shown(g.mRing, 40, 30), kWhite));

  // Only the swatch is redrawn; the rest of the editor comes from the persistent surface, and
  // the frame goes into the buffer not on show.
  swatch->mColour = kBlue;
  swatch->MarkDirty(false);
  dirty.Clear();
  ASSERT_TRUE(g.IsDirty(dirty));
  g.DrawDirtyRects(dirty);
  EXPECT_NE(g.mRing.ShownSlot(), firstSlot);
  EXPECT_TRUE(Near(Shown(g.mRing, 15, 15), kBlue));
  EXPECT_TRUE(Near(Shown(g.mRing, 40, 30), kWhite));
  EXPECT_TRUE(g.CanvasStatusOk());
  EXPECT_STREQ(g.DrawingBackendName(), "CAIRO | Raster");
}

// A layer that has no drawable to give.
class NoDrawables : public ISkiaLayer
{
public:
  bool NextDrawable(int, int, uint8_t*&, int&) override { return false; }
  void Present() override { ++mPresents; }
  int mPresents = 0;
};

TEST(SkiaSurfaces, FrameWithoutADrawableIsDrawnAgainLater)
{
  SkiaTestDelegate d;
  SkiaTestGraphics g(d, 60, 40);
  auto* swatch = new Swatch(IRECT(10, 10, 20, 20), kRed);
  g.AddControl(swatch);
  NoDrawables layer;
  g.OnDrawingLayerReady(&layer);
  IRECTList dirty;
  ASSERT_TRUE(g.IsDirty(dirty));
  g.DrawDirtyRects(dirty);
  EXPECT_EQ(layer.mPresents, 0);
  // The frame was never shown: the controls must ask to be drawn again.
  dirty.Clear();
  EXPECT_TRUE(g.IsDirty(dirty));
}

TEST(SkiaSurfaces, OffscreenBitmapsWorkBeforeTheLayerIsReady)
{
  SkiaTestDelegate d;
  SkiaTestGraphics g(d, 60, 40);
  EXPECT_EQ(g.DrawingContext(), nullptr);
  std::unique_ptr<APIBitmap> bitmap(g.NewOffscreenBitmap(10, 10, true, 1.f, 1.f));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 10);
  // Layout-time drawing into a layer: no main surface yet, and nothing breaks.
  g.BeginLayer(nullptr, IRECT(0, 0, 10, 10), true);
  g.PaintRect(kRed, IRECT(0, 0, 10, 10), nullptr);
  EXPECT_TRUE(Near(g.At(5, 5), kRed));
  ILayerPtr layer = g.FinishLayer();
  EXPECT_NE(layer, nullptr);
  g.PaintRect(kRed, IRECT(0, 0, 10, 10), nullptr);  // no target: nothing
  EXPECT_TRUE(Near(g.At(5, 5), kClear));
}

TEST(SkiaSurfaces, LayersCompositeExactlyAndReadAsRgbaRows)
{
  SkiaTestDelegate d;
  SkiaTestGraphics g(d, 100, 100);
  g.Ready(2.f);
  g.BeginLayer(nullptr, IRECT(10, 10, 16.5f, 20), true);  // 13 device pixels wide at scale 2
  g.PaintRect(IColor(255, 10, 20, 30), IRECT(10, 10, 13, 20), nullptr);
  g.PaintRect(IColor(128, 0, 0, 255), IRECT(13, 10, 16.5f, 20), nullptr);
  ILayerPtr layer = g.FinishLayer();
  ASSERT_NE(layer, nullptr);
  WDL_TypedBuf<uint8_t> pixels;
  g.ReadLayerPixels(*layer, pixels);
  const int stride = 64;  // 13 rounded up to 16 pixels of 4 bytes
  ASSERT_EQ(pixels.GetSize(), 20 * stride);
  EXPECT_EQ(std::memcmp(pixels.Get() + 2 * stride + 4, "\x0a\x14\x1e\xff", 4), 0);
  const uint8_t* blue = pixels.Get() + 2 * stride + 8 * 4;
  EXPECT_EQ(blue[3], 128);
  EXPECT_EQ(blue[2], 128);  // premultiplied

  g.CompositeLayer(layer, nullptr);
  EXPECT_EQ(g.At(20, 20), IColor(255, 10, 20, 30));  // an exact copy
  EXPECT_TRUE(Near(g.At(30, 30), IColor(128, 0, 0, 255)));
  EXPECT_TRUE(Near(g.At(33, 30), kClear));
}

TEST(SkiaSurfaces, LayerShadowIsColouredByItsPatternUnderTheForeground)
{
  for (bool foreground : {true, false})
  {
    SCOPED_TRACE(foreground);
    SkiaTestDelegate d;
    SkiaTestGraphics g(d, 100, 100);
    g.Ready();
    g.BeginLayer(nullptr, IRECT(0, 0, 100, 100), true);
    g.PaintRect(kRed, IRECT(20, 20, 50, 50), nullptr);
    ILayerPtr layer = g.FinishLayer();
    IDropShadow shadow;
    shadow.mPattern = IFillPattern(kBlue);
    shadow.mXOffset = 10;
    shadow.mYOffset = 10;
    shadow.mOpacity = 2.f;  // clamped to 1
    shadow.mDrawForeground = foreground;
    g.ApplyLayerDropShadow(layer, shadow);
    g.CompositeLayer(layer, nullptr);
    EXPECT_TRUE(Near(g.At(35, 35), foreground ? kRed : kBlue));
    EXPECT_TRUE(Near(g.At(55, 55), kBlue));  // the shadow alone
    EXPECT_TRUE(Near(g.At(25, 55), kClear));
    EXPECT_TRUE(Near(g.At(25, 25), foreground ? kRed : kClear));
  }
}

}  // namespace
}  // namespace skiatest
