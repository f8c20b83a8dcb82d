// The backend's ready state, the main offscreen surface, frames presented into the layer's
// drawable pixel buffers, offscreen bitmaps for layers and scaled bitmaps, the draw target, and
// the pixel exchange of layer drop shadows.

#include <cairo.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "IGraphicsSkia.h"
#include "SkiaCairo.h"

namespace iplug::igraphics
{

namespace
{
constexpr int kMaxSurfaceSide = 32767;  // Cairo image surfaces are limited to this per side

// The context takes its own reference to the surface, so the caller still holds one of its own and
// must release both.
cairo_t* NewCanvas(cairo_surface_t* surface)
{
  cairo_t* cr = cairo_create(surface);
  cairo_save(cr);  // the base level SetClipRect returns to
  return cr;
}
}  // namespace

// ---- Bitmaps ------------------------------------------------------------------------------------

IGraphicsSkia::Bitmap::Bitmap(cairo_surface_t* surface, bool isDrawable, float scale,
                              float drawScale)
    : APIBitmap(&mDrawable, cairo_image_surface_get_width(surface),
                cairo_image_surface_get_height(surface), scale, drawScale)
{
  // The bitmap takes over the caller's surface reference and its destructor releases it. Only a
  // drawable bitmap gets a context; an image bitmap leaves mCanvas unset, which is why
  // CompositeShadowMask tests for it.
  mDrawable.mIsSurface = isDrawable;
  if (isDrawable)
  {
    mDrawable.mDrawSurface = surface;
    mDrawable.mCanvas = NewCanvas(surface);
  }
  else
  {
    mDrawable.mImage = surface;
  }
}

IGraphicsSkia::Bitmap::~Bitmap()
{
  if (mDrawable.mCanvas)
    cairo_destroy(mDrawable.mCanvas);
  if (mDrawable.mDrawSurface)
    cairo_surface_destroy(mDrawable.mDrawSurface);
  if (mDrawable.mImage)
    cairo_surface_destroy(mDrawable.mImage);
}

cairo_surface_t* IGraphicsSkia::Bitmap::Surface() const
{
  return mDrawable.mIsSurface ? mDrawable.mDrawSurface : mDrawable.mImage;
}

// ---- Construction -------------------------------------------------------------------------------

IGraphicsSkia::IGraphicsSkia(IGEditorDelegate& delegate, int width, int height, int frameRate,
                             float drawScale)
    : IGraphics(delegate, width, height, frameRate, drawScale)
{
  // The typeface cache is shared by all instances, so its user count changes only under the mutex;
  // the destructor that brings it to 0 empties the cache.
  std::lock_guard<std::mutex> lock(sTypefaceCache.mMutex);
  ++sTypefaceCache.mUserCount;
}

IGraphicsSkia::~IGraphicsSkia()
{
  {
    std::lock_guard<std::mutex> lock(sTypefaceCache.mMutex);
    if (--sTypefaceCache.mUserCount == 0)
      sTypefaceCache.mEntries.DeleteAllItems(true);
  }
  if (mScreenSurface)
    cairo_surface_destroy(mScreenSurface);
  if (mSurfaceCanvas)
    cairo_destroy(mSurfaceCanvas);
  if (mSurface)
    cairo_surface_destroy(mSurface);
  // mCanvas is a borrowed pointer to mSurfaceCanvas or to a layer bitmap's context, so it is
  // cleared here and not destroyed.
  mCanvas = nullptr;
}

// ---- Ready state and surfaces -------------------------------------------------------------------

void IGraphicsSkia::OnDrawingLayerReady(void* layer)
{
  // The context has to exist before ResizeDrawSurface runs, which returns at once without it.
  mGrContext = std::make_shared<SkiaRasterContext>();
  mMTLLayer = static_cast<ISkiaLayer*>(layer);
  ResizeDrawSurface();
}

void IGraphicsSkia::OnDrawingLayerReleased()
{
  // mGrContext and the offscreen surface stay. With mMTLLayer null, StartFrame asks for no
  // drawable.
  DeleteAllControls();
  mMTLLayer = nullptr;
}

void IGraphicsSkia::ResizeDrawSurface()
{
  if (!mGrContext)
    return;
  // The scaled editor size is cut to whole units first, then rounded up to device pixels: a width
  // of 301 at user scale 0.75 gives 225, and at backing scale 1.5 that is 337.5, so 338 pixels.
  const double w = std::ceil(std::trunc(mEditorWidth * mUserScale) * mBackingScale);
  const double h = std::ceil(std::trunc(mEditorHeight * mUserScale) * mBackingScale);
  if (mSurfaceCanvas)
    cairo_destroy(mSurfaceCanvas);
  if (mSurface)
    cairo_surface_destroy(mSurface);
  mSurface = nullptr;
  mSurfaceCanvas = nullptr;
  // A size outside the limits leaves both pointers null; drawing methods then find no mCanvas and
  // return.
  if (w >= 1.0 && h >= 1.0 && w <= kMaxSurfaceSide && h <= kMaxSurfaceSide)
  {
    mSurface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    mSurfaceCanvas = NewCanvas(mSurface);
  }
  // mCanvas may still point to the context destroyed above, so it must be set again before
  // anything draws.
  SyncDrawTarget();
}

APIBitmap* IGraphicsSkia::NewOffscreenBitmap(int width, int height, bool, float scale,
                                             float drawScale)
{
  // Every bitmap is in memory here, so the cacheable flag changes nothing; a zero or oversized
  // request still gets a surface to draw into.
  width = std::clamp(width, 1, kMaxSurfaceSide);
  height = std::clamp(height, 1, kMaxSurfaceSide);
  return new Bitmap(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), true, scale,
                    drawScale);
}

void IGraphicsSkia::SyncDrawTarget()
{
  // Must run after each change of the layer stack or the main surface. Only the pointer moves: the
  // new context keeps its own matrix and clip until ApplyTransform and SetClipRect set them.
  if (mLayerStack.empty())
  {
    mCanvas = mSurfaceCanvas;
    return;
  }
  const APIBitmap* bitmap = mLayerStack.back()->mBitmap.get();
  // A top layer without a bitmap gives a null target, so its drawing is dropped and does not land
  // in the layer below or the main surface.
  mCanvas = bitmap ? static_cast<SkiaDrawable*>(bitmap->GetBitmap())->mCanvas : nullptr;
}

// With an unusable matrix the context does not carry the requested transform, so callers get null
// and draw nothing.
void* IGraphicsSkia::DrawingContext() { return mCanvas && mMatrixUsable ? mCanvas : nullptr; }

bool IGraphicsSkia::CanvasStatusOk() const
{
  // Cairo errors are sticky: after the first one a context ignores further drawing, so one check
  // at the end of a frame covers the calls before it.
  return !mCanvas || cairo_status(mCanvas) == CAIRO_STATUS_SUCCESS;
}

// ---- Frames -------------------------------------------------------------------------------------

void IGraphicsSkia::StartFrame(float scale)
{
  // A wrapper can be left from a frame that FinishFrame ended early.
  if (mScreenSurface)
    cairo_surface_destroy(mScreenSurface);
  mScreenSurface = nullptr;
  if (mGrContext && mMTLLayer)
  {
    // Truncated where ResizeDrawSurface rounds up (337 against 338 in its example), so the
    // offscreen surface covers the whole drawable.
    const int w = static_cast<int>(std::trunc(mEditorWidth * mUserScale) * mBackingScale);
    const int h = static_cast<int>(std::trunc(mEditorHeight * mUserScale) * mBackingScale);
    uint8_t* pixels = nullptr;
    int stride = 0;
    // The surface only wraps the layer's pixels and does not own them, so the buffer must stay
    // valid until FinishFrame destroys the wrapper.
    if (mMTLLayer->NextDrawable(w, h, pixels, stride))
      mScreenSurface =
          cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
  }
  IGraphics::StartFrame(scale);
}

void IGraphicsSkia::FinishFrame()
{
  assert(CanvasStatusOk());
  if (!mScreenSurface || !mSurface)
  {
    // No drawable: the controls were drawn (and marked clean) into the offscreen surface only,
    // so draw the whole editor again next time to get it shown.
    if (mGrContext)
      MarkAllControlsDirty();
    return;
  }
  cairo_surface_flush(mSurface);
  cairo_t* cr = cairo_create(mScreenSurface);
  // SOURCE replaces the drawable's pixels, alpha included; OVER would let its earlier content show
  // through translucent areas.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, mSurface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Pending drawing is flushed and the wrapper dropped before Present, so nothing here touches the
  // buffer afterwards.
  cairo_surface_flush(mScreenSurface);
  cairo_surface_destroy(mScreenSurface);
  mScreenSurface = nullptr;
  mMTLLayer->Present();
}

// ---- Layer shadows ------------------------------------------------------------------------------

void IGraphicsSkia::ReadLayerPixels(const IOffscreenLayer& layer, WDL_TypedBuf<uint8_t>& data)
{
  const auto* bitmap = static_cast<const Bitmap*>(layer.mBitmap.get());
  if (!bitmap || !bitmap->Surface())
    return;
  cairo_surface_t* surface = bitmap->Surface();
  const int w = bitmap->GetWidth();
  const int h = bitmap->GetHeight();
  // Rows are padded to a multiple of 8 pixels: a width of 10 takes 16 pixels, or 64 bytes.
  // CompositeShadowMask computes the same stride, so the two must change together.
  const int stride = (w + 7) / 8 * 8 * 4;
  data.Resize(h * stride);
  // A failed allocation shows up as a size that differs from the request.
  if (data.GetSize() != h * stride)
    return;
  cairo_surface_flush(surface);
  const uint8_t* src = cairo_image_surface_get_data(surface);
  const int srcStride = cairo_image_surface_get_stride(surface);
  std::memset(data.Get(), 0, static_cast<size_t>(data.GetSize()));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      // Cairo keeps B, G, R, A in memory; the graphics object reads R, G, B, A.
      const uint8_t* p = src + y * srcStride + x * 4;
      uint8_t* q = data.Get() + y * stride + x * 4;
      // Only the byte order changes; the colours stay premultiplied.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      q[3] = p[3];
    }
}

void IGraphicsSkia::CompositeShadowMask(IOffscreenLayer& layer, const WDL_TypedBuf<uint8_t>& mask,
                                        const IDropShadow& shadow)
{
  auto* bitmap = static_cast<Bitmap*>(layer.mBitmap.get());
  if (!bitmap || !bitmap->mDrawable.mCanvas)
    return;
  const int w = bitmap->GetWidth();
  const int h = bitmap->GetHeight();
  const int stride = (w + 7) / 8 * 8 * 4;
  // The mask must have the layout ReadLayerPixels writes. A shorter one leaves the layer
  // untouched, as nothing has been cleared yet.
  if (mask.GetSize() < h * stride)
    return;
  cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  uint8_t* a = cairo_image_surface_get_data(alpha);
  const int aStride = cairo_image_surface_get_stride(alpha);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      a[y * aStride + x] = mask.Get()[y * stride + x * 4 + 3];
  // Cairo must be told that the pixels were written directly, not through a context.
  cairo_surface_mark_dirty(alpha);

  cairo_t* cr = bitmap->mDrawable.mCanvas;
  cairo_surface_t* snapshot = nullptr;
  // The copy has to be taken before the clear below, which wipes the layer's own drawing.
  if (shadow.mDrawForeground)
    snapshot = CopyImageSurface(bitmap->Surface());

  cairo_save(cr);
  // Without this the clear and the shadow would stop at the clip left by earlier drawing; the
  // restore at the end brings that clip back.
  cairo_reset_clip(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);

  // The pattern in layer units; the mask in device pixels, moved by the offset.
  const double s = bitmap->GetScale() * bitmap->GetDrawScale();
  cairo_scale(cr, s, s);
  // With s = 2 and mRect.L = 10, x = 15 in layer units lands on pixel 10.
  cairo_translate(cr, -layer.mRect.L, -layer.mRect.T);
  const IBlendSpec weight(kSourceOver, std::clamp(shadow.mOpacity, 0.f, 1.f));
  // If the pattern can't be set, no shadow is drawn, but the foreground is still put back.
  if (SetSourcePattern(cr, shadow.mPattern, &weight))
  {
    cairo_pattern_t* maskPattern = cairo_pattern_create_for_surface(alpha);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_matrix_t offset;
    // A pattern matrix maps user space to mask pixels, so the offset is subtracted: with mXOffset
    // 3 and s = 2, layer pixel 16 reads mask pixel 10, which moves the shadow 6 pixels right.
    cairo_matrix_init_translate(&offset, -shadow.mXOffset * s, -shadow.mYOffset * s);
    cairo_matrix_multiply(&m, &m, &offset);
    cairo_pattern_set_matrix(maskPattern, &m);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_mask(cr, maskPattern);
    cairo_pattern_destroy(maskPattern);
  }
  if (snapshot)
  {
    // The snapshot is in device pixels, so it goes back unscaled, over the shadow.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, snapshot, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(snapshot);
  }
  cairo_restore(cr);
  cairo_surface_destroy(alpha);
}

}  // namespace iplug::igraphics
