#include "MetalLayerBridge.h"

#include "Metal.h"
#include "QuartzCore.h"

namespace iplug::igraphics
{

MetalLayerBridge::MetalLayerBridge(CAMetalLayer* layer)
    : mLayer(compat::Retain(layer)), mQueue(layer->device()->newCommandQueue())
{
}

MetalLayerBridge::~MetalLayerBridge()
{
  if (mDrawable)
    mDrawable->release();
  mQueue->release();
  mLayer->release();
}

bool MetalLayerBridge::NextDrawable(int width, int height, uint8_t*& pixels, int& stride)
{
  if (mDrawable)
  {
    mDrawable->release();
    mDrawable = nullptr;
  }
  if (width <= 0 || height <= 0)
    return false;
  // Called outside any event (a host that draws from its own loop): the drawable is autoreleased.
  NSAutoreleasePool pool;
  CAMetalDrawable* drawable = mLayer->nextDrawable();
  if (!drawable)
    return false;
  MTLTexture* texture = drawable->texture();
  if (texture->width() < static_cast<NSUInteger>(width) ||
      texture->height() < static_cast<NSUInteger>(height))
    return false;
  // The frame covers the render target; the backend clears the rest of the drawable.
  texture->compatSetContentSize(width, height);
  mDrawable = compat::Retain(drawable);
  pixels = texture->compatBytes();
  stride = static_cast<int>(texture->compatBytesPerRow());
  return true;
}

void MetalLayerBridge::Present()
{
  if (!mDrawable)
    return;
  NSAutoreleasePool pool;
  MTLCommandBuffer* commands = mQueue->commandBuffer();
  commands->setLabel("Quillotron frame");
  commands->presentDrawable(mDrawable);
  commands->commit();
  mDrawable->release();
  mDrawable = nullptr;
}

}  // namespace iplug::igraphics
