// Bitmap and SVG resources: finding their files (with variants for higher screen scales),
// having the backend decode them, rescaling a bitmap found only at another scale, and keeping
// the results in the process-wide caches that every editor shares.
//
// The bitmap cache's mutex is not recursive: a fetch holds it once for the whole
// lookup-decode-store sequence and calls only the ...Locked helpers, which assume it is held;
// the public store, drop and scale operations take it themselves.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "IGraphics.h"
#include "IPlugPaths.h"
#include "IResourceCache.h"

namespace iplug::igraphics
{

namespace
{
// The text after the last "." of the name; the whole name when it has none.
const char* ExtensionOf(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  return dot ? dot + 1 : name;
}

IBitmapHandle MakeHandle(APIBitmap* bitmap, const char* name, int frames, bool horizontal)
{
  IBitmapHandle handle;
  handle.mBitmap = bitmap;
  if (bitmap && bitmap->GetScale() > 0.f)
  {
    handle.mW = static_cast<int>(static_cast<float>(bitmap->GetWidth()) / bitmap->GetScale());
    handle.mH = static_cast<int>(static_cast<float>(bitmap->GetHeight()) / bitmap->GetScale());
  }
  handle.mNumFrames = frames;
  handle.mFramesAreHorizontal = horizontal;
  handle.mResourceName.Set(name);
  return handle;
}

// The first steps of both fetches, under the cache's lock: a null name becomes "" and a target
// scale of 0 the screen's scale rounded up; true with the handle to return when the name is
// cached at the target scale (that bitmap) or its type is not supported (empty).
bool BeginFetch(IGraphics& g, const char*& name, int& targetScale, int frames, bool horizontal,
                IBitmapHandle& out)
{
  if (!name)
    name = "";
  if (targetScale == 0)
    targetScale = static_cast<int>(std::ceil(g.GetScreenScale()));
  if (APIBitmap* cached = sBitmapCache.Find(name, targetScale))
  {
    out = MakeHandle(cached, name, frames, horizontal);
    return true;
  }
  return !g.IsBitmapTypeSupported(ExtensionOf(name));
}

// Target first, then 3, 2 and 1 without repeating it.
int ScalesInSearchOrder(int targetScale, int (&scales)[4])
{
  int n = 0;
  scales[n++] = targetScale;
  for (int s : {3, 2, 1})
    if (s != targetScale)
      scales[n++] = s;
  return n;
}
}  // namespace

// ---- Searching ----------------------------------------------------------------------------------

int IGraphics::SearchBitmapFile(const char* name, const char* extension, WDL_StringBuf& path,
                                int targetScale, int& foundScale)
{
  int scales[4];
  const int n = ScalesInSearchOrder(targetScale, scales);
  // The base is the name cut at its last "." that comes after the last path separator.
  const char* slash = std::strrchr(name, '/');
  const char* backslash = std::strrchr(name, '\\');
  const char* lastSeparator = slash > backslash ? slash : backslash;
  const char* dot = std::strrchr(name, '.');
  if (dot && lastSeparator && dot < lastSeparator)
    dot = nullptr;
  const int baseLength = dot ? static_cast<int>(dot - name) : static_cast<int>(std::strlen(name));
  for (int i = 0; i < n; ++i)
  {
    const std::string fileName = scales[i] == 1
                                     ? std::string(name)
                                     : std::string(name, static_cast<size_t>(baseLength)) + "@" +
                                           std::to_string(scales[i]) + "x" + (dot ? dot : "");
    if (FindResourcePath(fileName.c_str(), extension, path, BundleIdentifier(),
                         ResourceModuleHandle(), mSharedResourceFolder.Get()))
    {
      foundScale = scales[i];
      return 1;
    }
  }
  return 0;
}

IBitmapHandle IGraphics::SearchBitmapInCacheLocked(const char* name, int targetScale)
{
  int scales[4];
  const int n = ScalesInSearchOrder(targetScale, scales);
  for (int i = 1; i < n; ++i)
    if (APIBitmap* bitmap = sBitmapCache.Find(name, scales[i]))
      return MakeHandle(bitmap, name, 1, false);
  return IBitmapHandle();
}

// ---- Fetching bitmaps ---------------------------------------------------------------------------

IBitmapHandle IGraphics::FetchBitmap(const char* name, int frames, bool framesAreHorizontal,
                                     int targetScale)
{
  std::unique_lock<std::mutex> lock(sBitmapCache.mMutex);
  IBitmapHandle early;
  if (BeginFetch(*this, name, targetScale, frames, framesAreHorizontal, early))
    return early;
  const char* extension = ExtensionOf(name);

  std::unique_ptr<APIBitmap> decoded;  // never cached when it has to be rescaled
  APIBitmap* source = nullptr;
  WDL_StringBuf path;
  int foundScale = 0;
  if (const int location = SearchBitmapFile(name, extension, path, targetScale, foundScale))
  {
    if (foundScale != targetScale)
      source = sBitmapCache.Find(name, foundScale);
    if (!source)
    {
      decoded.reset(DecodeBitmapFile(path.Get(), foundScale, location, extension));
      source = decoded.get();
    }
  }
  else
  {
    source = SearchBitmapInCacheLocked(name, targetScale).mBitmap;
  }
  if (!source)
    return IBitmapHandle();

  const IBitmapHandle handle = MakeHandle(source, name, frames, framesAreHorizontal);
  if (source->GetScale() != static_cast<float>(targetScale))
    return ScaleAndStoreLocked(handle, name, targetScale);
  if (decoded)
    sBitmapCache.Add(std::shared_ptr<APIBitmap>(decoded.release()), name, source->GetScale());
  return handle;
}

IBitmapHandle IGraphics::FetchBitmap(const char* name, const void* data, int size, int frames,
                                     bool framesAreHorizontal, int targetScale)
{
  std::unique_lock<std::mutex> lock(sBitmapCache.mMutex);
  IBitmapHandle early;
  if (BeginFetch(*this, name, targetScale, frames, framesAreHorizontal, early))
    return early;

  IBitmapHandle other = SearchBitmapInCacheLocked(name, targetScale);
  if (other.mBitmap)
    return ScaleAndStoreLocked(MakeHandle(other.mBitmap, name, frames, framesAreHorizontal), name,
                               targetScale);
  if (!data || size <= 0)
    return IBitmapHandle();
  std::unique_ptr<APIBitmap> decoded(DecodeBitmapData(name, data, size, 1));
  if (!decoded)
    return IBitmapHandle();
  const IBitmapHandle handle = MakeHandle(decoded.get(), name, frames, framesAreHorizontal);
  if (decoded->GetScale() != static_cast<float>(targetScale))
    return ScaleAndStoreLocked(handle, name, targetScale);
  const float scale = decoded->GetScale();
  sBitmapCache.Add(std::shared_ptr<APIBitmap>(decoded.release()), name, scale);
  return handle;
}

IBitmapHandle IGraphics::FetchBitmapAtScreenScale(const IBitmapHandle& bitmap)
{
  return FetchBitmap(bitmap.mResourceName.Get(), bitmap.mNumFrames, bitmap.mFramesAreHorizontal,
                     static_cast<int>(std::ceil(mBackingScale)));
}

// ---- Scaling and the cache ----------------------------------------------------------------------

IBitmapHandle IGraphics::MakeScaledBitmap(const IBitmapHandle& source, const char* cacheName,
                                          int targetScale)
{
  std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
  return ScaleAndStoreLocked(source, cacheName ? cacheName : "", targetScale);
}

IBitmapHandle IGraphics::ScaleAndStoreLocked(const IBitmapHandle& source, const char* cacheName,
                                             int targetScale)
{
  if (!source.mBitmap || targetScale <= 0)
    return IBitmapHandle();
  const float keptScreenScale = mBackingScale;
  const float keptDrawScale = mUserScale;
  const IAffineTransform keptMatrix = mCurrentMatrix;
  mBackingScale = static_cast<float>(targetScale);
  mUserScale = source.mBitmap->GetDrawScale();

  const IRECT bounds(0.f, 0.f, static_cast<float>(source.mW) / mUserScale,
                     static_cast<float>(source.mH) / mUserScale);
  const float s = CombinedPixelScale();
  const IRECT aligned = bounds.GetPixelAligned(s);
  const int pixelWidth = static_cast<int>(std::ceil(std::ceil(aligned.W()) * s));
  const int pixelHeight = static_cast<int>(std::ceil(std::ceil(aligned.H()) * s));
  IBitmapHandle result;
  if (pixelWidth > 0 && pixelHeight > 0)
  {
    auto layer = std::make_unique<IOffscreenLayer>();
    layer->mBitmap.reset(
        NewOffscreenBitmap(pixelWidth, pixelHeight, true, mBackingScale, mUserScale));
    layer->mRect = aligned;
    if (layer->mBitmap)
    {
      PushDrawingLayer(layer.get());
      BlitBitmap(source, bounds, 0, 0, nullptr);
      PopDrawingLayer();
      result = MakeHandle(layer->mBitmap.get(), cacheName, source.mNumFrames,
                          source.mFramesAreHorizontal);
      sBitmapCache.Add(std::shared_ptr<APIBitmap>(layer->mBitmap.release()), cacheName,
                       result.mBitmap->GetScale());
    }
  }

  // Put back the scales and the transform and clip of the drawing under way: the layer switch
  // set them for the temporary scales.
  mBackingScale = keptScreenScale;
  mUserScale = keptDrawScale;
  mCurrentMatrix = keptMatrix;
  ApplyClip(mLayerStack.empty() ? mClipArea : mLayerStack.back()->mRect);
  return result;
}

void IGraphics::StoreBitmapInCache(const IBitmapHandle& bitmap, const char* cacheName)
{
  if (!bitmap.mBitmap)
    return;
  std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
  // A bitmap stored a second time shares the first entry's ownership: it is deleted once.
  std::shared_ptr<APIBitmap> owner = sBitmapCache.Share(bitmap.mBitmap);
  if (!owner)
    owner.reset(bitmap.mBitmap);
  sBitmapCache.Add(std::move(owner), cacheName ? cacheName : "", bitmap.mBitmap->GetScale());
}

void IGraphics::DropBitmapFromCache(const IBitmapHandle& bitmap)
{
  std::lock_guard<std::mutex> lock(sBitmapCache.mMutex);
  sBitmapCache.Remove(bitmap.mBitmap);
}

// ---- Resource files and SVG documents -----------------------------------------------------------

void IGraphics::ReadResourceFile(const char* name, const char* type, WDL_TypedBuf<uint8_t>& out)
{
  out.Resize(0, true);
  WDL_StringBuf path;
  if (!name || !FindResourcePath(name, type ? type : "", path, BundleIdentifier(),
                                 ResourceModuleHandle(), mSharedResourceFolder.Get()))
    return;
  FILE* file = std::fopen(path.Get(), "rb");
  if (!file)
    return;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0)
    size = std::ftell(file);
  if (size > 0 && size < (1l << 30) && std::fseek(file, 0, SEEK_SET) == 0)
  {
    out.Resize(static_cast<int>(size));
    if (std::fread(out.Get(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
      out.Resize(0, true);
  }
  std::fclose(file);
}

ISVGHandle IGraphics::FetchSVG(const char* fileName, const char* units, float dpi)
{
  if (!fileName)
    return ISVGHandle();
  {
    std::lock_guard<std::mutex> lock(sSVGCache.mMutex);
    if (ISVGDocument* cached = sSVGCache.Find(fileName, 1.0))
      return ISVGHandle{sSVGCache.Share(cached)};
  }
  WDL_TypedBuf<uint8_t> bytes;
  ReadResourceFile(fileName, "svg", bytes);
  if (bytes.GetSize() == 0)
    return ISVGHandle();
  return FetchSVG(fileName, bytes.Get(), bytes.GetSize(), units, dpi);
}

ISVGHandle IGraphics::FetchSVG(const char* name, const void* data, int size, const char* units,
                               float dpi)
{
  if (!name)
    name = "";
  std::lock_guard<std::mutex> lock(sSVGCache.mMutex);
  if (ISVGDocument* cached = sSVGCache.Find(name, 1.0))
    return ISVGHandle{sSVGCache.Share(cached)};
  if (!data || size <= 0)
    return ISVGHandle();
  std::shared_ptr<ISVGDocument> document = ParseSVGDocument(data, size);
  if (!document)
    return ISVGHandle();
  // Without a usable width of its own, the document is drawn at its intrinsic size; when it has
  // none either, it stays 0 x 0 and draws nothing.
  if (document->mContainerWidth == 0.f)
  {
    float w = 0.f, h = 0.f;
    if (!document->IntrinsicSize(units ? units : "px", dpi, w, h))
      w = h = 0.f;
    document->mContainerWidth = w;
    document->mContainerHeight = h;
  }
  sSVGCache.Add(document, name, 1.0);
  return ISVGHandle{document};
}

}  // namespace iplug::igraphics
