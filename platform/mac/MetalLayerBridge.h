#pragma once
// The view's Metal layer as the drawing backend sees it: each frame a drawable (a pixel buffer of
// the layer's ring) is taken, drawn into and presented through a command buffer, which hands it
// to the window system. Owned by IGraphicsMac while its view exists.

#include <cstdint>

class CAMetalLayer;
class CAMetalDrawable;
class MTLCommandQueue;

namespace iplug::igraphics
{

class MetalLayerBridge
{
public:
  explicit MetalLayerBridge(CAMetalLayer* layer);  // [main-thread] retains the layer
  ~MetalLayerBridge();                             // [main-thread]
  MetalLayerBridge(const MetalLayerBridge&) = delete;
  MetalLayerBridge& operator=(const MetalLayerBridge&) = delete;

  // [main-thread] The next drawable's pixels (B, G, R, A premultiplied, rows of stride bytes), of
  // which the frame covers width x height; false when the layer has none free or it is smaller.
  bool NextDrawable(int width, int height, uint8_t*& pixels, int& stride);
  // [main-thread] Presents the drawable last handed out.
  void Present();

  CAMetalLayer* Layer() const { return mLayer; }

private:
  CAMetalLayer* mLayer;                  // retained
  MTLCommandQueue* mQueue;               // owned
  CAMetalDrawable* mDrawable = nullptr;  // retained from NextDrawable to Present
};

}  // namespace iplug::igraphics
