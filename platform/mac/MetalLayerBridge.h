#pragma once
// The view's Metal layer as the drawing backend sees it: each frame a drawable (a pixel buffer of
// the layer's ring) is taken, drawn into and presented through a command buffer, which hands it
// to the window system. Owned by IGraphicsMac while its view exists. With the drawing backend in
// the build it is the backend's layer interface (the functions below then override its own).

#include <cstdint>

#include "IGraphicsMacBackend.h"
#if QUILLOTRON_MAC_HAS_BACKEND
#include "SkiaLayer.h"
#endif

class CAMetalLayer;
class CAMetalDrawable;
class MTLCommandQueue;

namespace iplug::igraphics
{

class MetalLayerBridge
#if QUILLOTRON_MAC_HAS_BACKEND
    : public ISkiaLayer
#endif
{
public:
  explicit MetalLayerBridge(CAMetalLayer* layer);  // [main-thread] retains the layer
  virtual ~MetalLayerBridge();                     // [main-thread]
  MetalLayerBridge(const MetalLayerBridge&) = delete;
  MetalLayerBridge& operator=(const MetalLayerBridge&) = delete;

  // [main-thread] The next drawable's pixels (B, G, R, A premultiplied, rows of stride bytes), of
  // which the frame covers width x height; false when the layer has none free or it is smaller.
  virtual bool NextDrawable(int width, int height, uint8_t*& pixels, int& stride);
  // [main-thread] Presents the drawable last handed out.
  virtual void Present();

  CAMetalLayer* Layer() const { return mLayer; }

private:
  CAMetalLayer* mLayer;                  // retained
  MTLCommandQueue* mQueue;               // owned
  CAMetalDrawable* mDrawable = nullptr;  // retained from NextDrawable to Present
};

}  // namespace iplug::igraphics
