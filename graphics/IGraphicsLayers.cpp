// Offscreen layers, the transform stack and the clip. The backend owns the surfaces and applies
// the transform and clip; the graphics object keeps the stacks and tells it when either changes.

#include <algorithm>
#include <cmath>

#include "IControl.h"
#include "IGraphics.h"
#include "IShadowKernels.h"

namespace iplug::igraphics
{

namespace
{
// A handle for drawing a layer's bitmap: its 1x size, one frame.
IBitmapHandle LayerHandle(const IOffscreenLayer& layer)
{
  IBitmapHandle handle;
  const APIBitmap& bitmap = *layer.mBitmap;
  handle.mBitmap = layer.mBitmap.get();
  if (bitmap.GetScale() > 0.f)
  {
    handle.mW = static_cast<int>(bitmap.GetWidth() / bitmap.GetScale());
    handle.mH = static_cast<int>(bitmap.GetHeight() / bitmap.GetScale());
  }
  return handle;
}
}  // namespace

// ---- Layers -------------------------------------------------------------------------------------

void IGraphics::BeginLayer(IControl* owner, const IRECT& r, bool memoryBacked)
{
  const float scale = CombinedPixelScale();
  const IRECT aligned = r.GetPixelAligned(scale);
  // At least one pixel each way: an empty rectangle (a control before its bounds are set) still
  // gets a surface to draw into.
  const int pixelWidth = std::max(1, static_cast<int>(std::ceil(std::ceil(aligned.W()) * scale)));
  const int pixelHeight = std::max(1, static_cast<int>(std::ceil(std::ceil(aligned.H()) * scale)));
  auto* layer = new IOffscreenLayer;
  layer->mBitmap.reset(
      NewOffscreenBitmap(pixelWidth, pixelHeight, memoryBacked, mBackingScale, mUserScale));
  layer->mOwner = owner;
  layer->mOwnerBounds = owner ? owner->mBounds : IRECT();
  layer->mRect = aligned;
  PushDrawingLayer(layer);
}

ILayerPtr IGraphics::FinishLayer() { return ILayerPtr(PopDrawingLayer()); }

void IGraphics::PushDrawingLayer(IOffscreenLayer* layer)
{
  if (!layer)
    return;
  mLayerStack.push_back(layer);
  SyncDrawTarget();
  mCurrentMatrix = IAffineTransform();
  ApplyTransform(mCurrentMatrix);
  ApplyClip(layer->mRect);
  PathReset();
}

void IGraphics::PushOwnedLayer(ILayerPtr& layer)
{
  if (layer)
    PushDrawingLayer(layer.release());
}

IOffscreenLayer* IGraphics::PopDrawingLayer()
{
  IOffscreenLayer* layer = nullptr;
  if (!mLayerStack.empty())
  {
    layer = mLayerStack.back();
    mLayerStack.pop_back();
  }
  SyncDrawTarget();
  mCurrentMatrix = IAffineTransform();
  ApplyTransform(mCurrentMatrix);
  ApplyClip(mLayerStack.empty() ? mClipArea : mLayerStack.back()->mRect);
  PathReset();
  return layer;
}

bool IGraphics::IsLayerValid(const ILayerPtr& layer)
{
  if (!layer || !layer->mBitmap)
    return false;
  if (layer->mOwner && layer->mOwner->mBounds != layer->mOwnerBounds)
  {
    layer->mOwnerBounds = layer->mOwner->mBounds;
    layer->mInvalid = true;
  }
  if (layer->mInvalid)
    return false;
  return layer->mBitmap->GetDrawScale() == mUserScale &&
         layer->mBitmap->GetScale() == mBackingScale;
}

void IGraphics::CompositeLayer(const ILayerPtr& layer, const IBlendSpec* blend)
{
  if (!layer || !layer->mBitmap)
    return;
  SaveTransformState();
  mCurrentMatrix = IAffineTransform();
  ApplyTransform(mCurrentMatrix);
  BlitBitmap(LayerHandle(*layer), layer->mRect, 0, 0, blend);
  RestoreTransformState();
}

void IGraphics::DrawLayerFitted(const ILayerPtr& layer, const IRECT& bounds,
                                const IBlendSpec* blend)
{
  if (!layer || !layer->mBitmap)
    return;
  const IBitmapHandle handle = LayerHandle(*layer);
  // A layer without extent has nothing to scale into the bounds (and would divide by zero).
  if (handle.mW <= 0 || handle.mH <= 0)
    return;
  SaveTransformState();
  ApplyTranslation(bounds.L, bounds.T);
  ApplyScaling(bounds.W() / static_cast<float>(handle.mW),
               bounds.H() / static_cast<float>(handle.mH));
  BlitBitmap(handle, IRECT(0.f, 0.f, static_cast<float>(handle.mW), static_cast<float>(handle.mH)),
             0, 0, blend);
  RestoreTransformState();
}

void IGraphics::DrawLayerRotated(const ILayerPtr& layer, double angleDegrees)
{
  if (!layer || !layer->mBitmap)
    return;
  SaveTransformState();
  mCurrentMatrix = IAffineTransform();
  ApplyTransform(mCurrentMatrix);
  DrawBitmapRotated(LayerHandle(*layer), layer->mRect.MW(), layer->mRect.MH(), angleDegrees,
                    nullptr);
  RestoreTransformState();
}

void IGraphics::ApplyLayerDropShadow(ILayerPtr& layer, const IDropShadow& shadow)
{
  if (!layer || !layer->mBitmap)
    return;
  WDL_TypedBuf<uint8_t> data;
  ReadLayerPixels(*layer, data);
  if (data.GetSize() == 0)
    return;
  const APIBitmap& bitmap = *layer->mBitmap;
  const IShadowKernel kernel =
      MakeShadowKernel(shadow.mBlurSize, bitmap.GetScale() * bitmap.GetDrawScale());
  // Which way the rows run does not matter: each row's blur lands in the column of its own row.
  std::vector<uint8_t> pixels(data.Get(), data.Get() + data.GetSize());
  if (!BlurShadowAlpha(kernel, pixels, bitmap.GetWidth(), bitmap.GetHeight(), AlphaByteIndex()))
    return;
  std::copy(pixels.begin(), pixels.end(), data.Get());
  CompositeShadowMask(*layer, data, shadow);
}

// ---- Clip ---------------------------------------------------------------------------------------

void IGraphics::ApplyClip(const IRECT& r)
{
  // The backend clips in untransformed units: set it under the identity, then put the current
  // transform back.
  ApplyTransform(IAffineTransform());
  SetClipRect(r);
  ApplyTransform(mCurrentMatrix);
}

void IGraphics::ClipDrawingToRect(const IRECT& r)
{
  const IRECT base = mLayerStack.empty() ? mClipArea : mLayerStack.back()->mRect;
  ApplyClip(r.Empty() ? base : r.Intersect(base));
}

// ---- Transforms ---------------------------------------------------------------------------------

void IGraphics::SaveTransformState() { mMatrixStack.push_back(mCurrentMatrix); }

void IGraphics::RestoreTransformState()
{
  if (mMatrixStack.empty())
    return;
  mCurrentMatrix = mMatrixStack.back();
  mMatrixStack.pop_back();
  ApplyTransform(mCurrentMatrix);
}

void IGraphics::ApplyTranslation(float x, float y)
{
  IAffineTransform& m = mCurrentMatrix;
  m.tx += m.xx * x + m.xy * y;
  m.ty += m.yx * x + m.yy * y;
  ApplyTransform(m);
}

void IGraphics::ApplyScaling(float sx, float sy)
{
  IAffineTransform& m = mCurrentMatrix;
  m.xx *= sx;
  m.yx *= sx;
  m.xy *= sy;
  m.yy *= sy;
  ApplyTransform(m);
}

void IGraphics::ResetTransform(bool clearStack)
{
  if (clearStack)
    mMatrixStack.clear();
  mCurrentMatrix = IAffineTransform();
  ApplyTransform(mCurrentMatrix);
}

}  // namespace iplug::igraphics
