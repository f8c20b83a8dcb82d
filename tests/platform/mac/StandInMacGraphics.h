#pragma once
// The Mac graphics object the platform tests open. On the Cairo backend it is IGraphicsMac
// itself; without a backend in the build, a stand-in fills each drawn control's area with one
// colour on a dark background, keeps the picture between frames and presents it through the
// view's layer, as the backend does.

#include <cstdint>
#include <vector>

#include "IGraphicsMac.h"

namespace iplug::igraphics::test
{

#if QUILLOTRON_MAC_HAS_BACKEND
using StandInMacGraphics = IGraphicsMac;
#else
class StandInMacGraphics : public IGraphicsMac
{
public:
  using IGraphicsMac::IGraphicsMac;

  void OnDrawingLayerReady(void* layer) override { mLayer = static_cast<MetalLayerBridge*>(layer); }
  void OnDrawingLayerReleased() override { mLayer = nullptr; }
  void StartFrame(float scale) override;
  void AfterControlDrawn(const IRECT& clippedArea) override;
  void FinishFrame() override;

  void BlitBitmap(const IBitmapHandle&, const IRECT&, int, int, const IBlendSpec*) override {}
  void DrawBitmapRotated(const IBitmapHandle&, float, float, double, const IBlendSpec*) override {}
  void PaintCircle(const IColor&, float, float, float, const IBlendSpec*) override {}
  void* DrawingContext() override { return nullptr; }
  const char* DrawingBackendName() override { return "stand-in"; }
  void ReadLayerPixels(const IOffscreenLayer&, WDL_TypedBuf<uint8_t>& data) override
  {
    data.Resize(0);
  }
  void CompositeShadowMask(IOffscreenLayer&, const WDL_TypedBuf<uint8_t>&,
                           const IDropShadow&) override
  {
  }
  void PathReset() override {}
  void ApplyTransform(const IAffineTransform&) override {}
  void SetClipRect(const IRECT&) override {}
  APIBitmap* NewOffscreenBitmap(int, int, bool, float, float) override { return nullptr; }
  int AlphaByteIndex() override { return 3; }
  bool LayerRowsFlipped() override { return false; }

  static constexpr uint32_t kBackground = 0xFF202020;  // premultiplied ARGB
  static constexpr uint32_t kControl = 0xFFC0C0C0;

private:
  MetalLayerBridge* mLayer = nullptr;  // borrowed from IGraphicsMac
  int mWidth = 0;                      // the render target, device pixels
  int mHeight = 0;
  std::vector<uint32_t> mImage;
};
#endif

}  // namespace iplug::igraphics::test
