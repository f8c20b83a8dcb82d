#pragma once
// The editor's drawing backend: every abstract drawing operation of IGraphics carried out with
// Cairo on CPU image surfaces. Controls draw only into a persistent offscreen surface (so a frame
// redraws only its dirty rectangles); at the end of a frame the whole image is copied into the
// drawable pixel buffer of the view's layer and presented.
//
// Cairo puts a context into a permanent error state on a singular or non-finite matrix, a bad
// dash list, NaN gradient offsets or invalid UTF-8, after which every drawing of that surface is
// silently lost. Nothing of that kind is handed to it: the user transform is kept here and given
// to Cairo only when it is invertible and finite (until then drawing does nothing), paths with
// non-finite points are not drawn, dash lists and texts are checked first.
//
// There is no GPU: the "GPU context" is the ready state of this raster backend. Only this
// backend's files include Cairo, FreeType, librsvg, libpng and libjpeg headers.
//
// Everything runs on the main thread; the typeface cache is shared by every editor in the
// process and guarded by its mutex.

#include <functional>
#include <memory>
#include <string>

#include "IGraphics.h"
#include "IResourceCache.h"
#include "SkiaLayer.h"
#include "SkiaPath.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace iplug::igraphics
{

// A cairo_matrix_t's six values, kept here so the header needs no Cairo include.
using SkiaMatrix = IAffineTransform;

// The ready state of the raster backend (Skia's GPU context on the Mac).
struct SkiaRasterContext
{
  const char* mName = "Raster";
};

// A typeface of the process-wide cache: the font's metrics and the Cairo face made over its
// bytes (the face owns the bytes and its FreeType face, since Cairo may keep it alive longer).
struct SkiaFont
{
  SkiaFont(const IFontBytes& metrics, cairo_font_face_t* typeface);
  ~SkiaFont();
  SkiaFont(const SkiaFont&) = delete;
  SkiaFont& operator=(const SkiaFont&) = delete;

  uint16_t mUnitsPerEm;
  int16_t mAscender;
  int16_t mDescender;
  double mEmFactor;              // unitsPerEm / (ascender - descender)
  cairo_font_face_t* mTypeface;  // one reference owned
};

extern IResourceCache<SkiaFont> sTypefaceCache;

class IGraphicsSkia : public IGraphics
{
public:
  // A drawable surface (layers, scaled bitmaps) or a decoded image.
  struct SkiaDrawable
  {
    bool mIsSurface = false;
    cairo_surface_t* mImage = nullptr;        // owned; decoded images
    cairo_surface_t* mDrawSurface = nullptr;  // owned; drawable surfaces
    cairo_t* mCanvas = nullptr;               // owned; drawable surfaces only
  };

  class Bitmap final : public APIBitmap
  {
  public:
    // Takes over the surface; a drawable one gets its own context with one save.
    Bitmap(cairo_surface_t* surface, bool isDrawable, float scale, float drawScale);
    ~Bitmap() override;
    cairo_surface_t* Surface() const;
    SkiaDrawable mDrawable;
  };

  IGraphicsSkia(IGEditorDelegate& delegate, int width, int height, int frameRate, float drawScale);
  ~IGraphicsSkia() override;

  // ---- Frames and surfaces ([main-thread]) ---------------------------------------------------
  // layer: the view's ISkiaLayer (borrowed, outlives the view).
  void OnDrawingLayerReady(void* layer) override;
  void OnDrawingLayerReleased() override;
  void StartFrame(float scale) override;
  void FinishFrame() override;
  void ResizeDrawSurface() override;
  APIBitmap* NewOffscreenBitmap(int width, int height, bool cacheable, float scale,
                                float drawScale) override;
  void SyncDrawTarget() override;
  void ReadLayerPixels(const IOffscreenLayer& layer, WDL_TypedBuf<uint8_t>& data) override;
  void CompositeShadowMask(IOffscreenLayer& layer, const WDL_TypedBuf<uint8_t>& mask,
                           const IDropShadow& shadow) override;
  int AlphaByteIndex() override { return 3; }
  bool LayerRowsFlipped() override { return false; }
  // The current cairo_t with the transform and clip applied; null while there is no target or
  // the user transform cannot be drawn with.
  void* DrawingContext() override;
  const char* DrawingBackendName() override { return "CAIRO | Raster"; }

  // ---- Paths, paints, transform and clip ([main-thread & drawing]) ---------------------------
  void PathReset() override;
  void PathCloseFigure() override;
  void PathAddArc(float cx, float cy, float r, float a1, float a2, bool winding = false) override;
  void PathStartAt(float x, float y) override;
  void PathAddLine(float x, float y) override;
  void PathAddCubic(float c1x, float c1y, float c2x, float c2y, float x2, float y2) override;
  void PathAddQuadratic(float cx, float cy, float x2, float y2) override;
  void StrokeCurrentPath(const IFillPattern& pattern, float thickness, const IStrokeStyle& options,
                         const IBlendSpec* blend) override;
  void FillCurrentPath(const IFillPattern& pattern, const IFillStyle& options,
                       const IBlendSpec* blend) override;
  void ApplyTransform(const IAffineTransform& matrix) override;
  void SetClipRect(const IRECT& r) override;
  void FillRectPerPixel(const IRECT& r,
                        const std::function<uint32_t(float x, float y)>& fn) override;

  // ---- Bitmaps, pixels and shadows ([main-thread]) -------------------------------------------
  bool IsBitmapTypeSupported(const char* extension) override;
  APIBitmap* DecodeBitmapFile(const char* path, int scale, int location,
                              const char* extension) override;
  APIBitmap* DecodeBitmapData(const char* name, const void* data, int size, int scale) override;
  void BlitBitmap(const IBitmapHandle& bitmap, const IRECT& dest, int srcX, int srcY,
                  const IBlendSpec* blend) override;
  IColor ReadPixelColor(int x, int y) override;
  void DrawQuickShadow(const IRECT& inner, const IRECT& outer, float xyDrop, float roundness,
                       float blur, const IBlendSpec* blend) override;
  std::shared_ptr<ISVGDocument> ParseSVGDocument(const void* data, int size) override;

  // ---- Fonts and text ([main-thread]) ---------------------------------------------------------
  bool AdoptPlatformFont(const char* fontId, const PlatformFont& font) override;
  float PlatformMeasureText(const IText& style, const char* text, IRECT& bounds) override;
  void PlatformDrawText(const IText& style, const char* text, const IRECT& bounds,
                        const IBlendSpec* blend) override;
  // [any-thread] The id of the font that text in fontId is drawn with: fontId when adopted, else
  // "Roboto-Regular" when adopted, else the first adopted font; empty when none is.
  static std::string TextFontId(const char* fontId);

  // [main-thread] False when the current context has entered an error state (a fault of this
  // backend: every later drawing of that target would be lost). Checked after every frame in
  // debug builds, and by the tests.
  bool CanvasStatusOk() const;

  cairo_surface_t* mSurface = nullptr;  // main offscreen surface; owned
  cairo_t* mSurfaceCanvas = nullptr;    // its context, with one save; owned
  cairo_t* mCanvas = nullptr;           // the current target's context; borrowed
  SkiaPath mMainPath;
  SkiaMatrix mMatrix;         // the user transform
  SkiaMatrix mClipMatrix;     // device scale and layer offset
  SkiaMatrix mFinalMatrix;    // mClipMatrix x mMatrix
  bool mMatrixUsable = true;  // mMatrix is invertible and finite
  std::shared_ptr<SkiaRasterContext> mGrContext;
  cairo_surface_t* mScreenSurface = nullptr;  // over this frame's drawable; owned
  ISkiaLayer* mMTLLayer = nullptr;            // borrowed

private:
  // The user-space path emitted on the current context; false when there is nothing to draw.
  bool EmitPath();
  // Sets the source of the current context from the pattern, under the current matrix.
  bool SetSourcePattern(cairo_t* cr, const IFillPattern& pattern, const IBlendSpec* blend);
  // The text layout: the font (the default one for an unknown id), the baseline and rectangle.
  struct ITextLayout;
  bool LayoutText(const IText& style, const char* text, IRECT& r, ITextLayout& out);
};

}  // namespace iplug::igraphics
