// Typefaces made from font bytes through FreeType and cairo-ft, kept in a process-wide cache,
// and text measured and drawn with them. Advances come without kerning or shaping; ascent and
// descent come from the font's own 'hhea' values, so a text's laid-out height is its style's
// size exactly. A font id that never registered falls back to the default font when that one
// registered, else to the first font adopted; with none, text measures 0 and draws nothing.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "IGraphicsSkia.h"
#include "SkiaCairo.h"

namespace iplug::igraphics
{

IResourceCache<SkiaFont> sTypefaceCache;

namespace
{
constexpr const char* kDefaultFontId = "Roboto-Regular";

// What a Cairo face needs for as long as Cairo keeps it: the FreeType face and the bytes it reads
// in place. Released by Cairo when the face's last reference goes.
struct IFaceKeep
{
  std::unique_ptr<IFontBytes> mBytes;
  FT_Face mFace = nullptr;
};
const cairo_user_data_key_t kFaceKeepKey{};

void ReleaseFace(void* keep)
{
  auto* k = static_cast<IFaceKeep*>(keep);
  FT_Done_Face(k->mFace);
  delete k;
}

// One library for the process, made under the typeface cache's lock and never destroyed: faces
// may outlive any cache, down to Cairo's own exit.
FT_Library Library()
{
  static FT_Library sLibrary = []
  {
    FT_Library library = nullptr;
    return FT_Init_FreeType(&library) == 0 ? library : nullptr;
  }();
  return sLibrary;
}

bool IsValidUtf8(const char* text)
{
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s)
  {
    int extra = 0;
    uint32_t cp = 0;
    if (*s < 0x80)
      extra = 0, cp = *s;
    else if ((*s & 0xe0) == 0xc0)
      extra = 1, cp = *s & 0x1f;
    else if ((*s & 0xf0) == 0xe0)
      extra = 2, cp = *s & 0x0f;
    else if ((*s & 0xf8) == 0xf0)
      extra = 3, cp = *s & 0x07;
    else
      return false;
    ++s;
    for (int i = 0; i < extra; ++i, ++s)
    {
      if ((*s & 0xc0) != 0x80)
        return false;
      cp = cp << 6 | (*s & 0x3f);
    }
    static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
      return false;
  }
  return true;
}

// The entry whose typeface draws text in a font id: its own, else the default font's, else the
// first adopted (editors whose default font file is missing still show their text); null when
// nothing was adopted. The caller holds the cache's lock.
const IResourceCacheEntry<SkiaFont>* TextFontEntry(const char* fontId)
{
  const IResourceCacheEntry<SkiaFont>* e = fontId ? sTypefaceCache.FindEntry(fontId, 1.0) : nullptr;
  if (!e)
    e = sTypefaceCache.FindEntry(kDefaultFontId, 1.0);
  if (!e && sTypefaceCache.Size() > 0)
    e = sTypefaceCache.mEntries.Get(0);
  return e;
}

cairo_font_options_t* TextOptions()
{
  cairo_font_options_t* options = cairo_font_options_create();
  // Grey anti-aliasing keeps frames the same on every screen; linear advances position glyphs
  // below whole pixels.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  return options;
}

// True when the clip is one rectangle holding the device box.
bool ClipHolds(cairo_t* cr, double left, double top, double right, double bottom)
{
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  const cairo_rectangle_t* r = list->rectangles;
  const bool holds = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1 &&
                     r->x <= left && r->y <= top && r->x + r->width >= right &&
                     r->y + r->height >= bottom;
  cairo_rectangle_list_destroy(list);
  return holds;
}

// Cairo clips a glyph run to the box of its glyph metrics whenever the clip crosses the run, and
// a hinted glyph placed on whole pixels can reach a pixel beyond that box: a label cut by a dirty
// region lost that pixel, so the incremental frame differed from a full one. A run the clip
// crosses is drawn whole, with no clip, onto a copy of the pixels under it, and the copy goes
// back through the clip: each pixel is then what the uncut run gives it, wherever the clip runs.
void ShowGlyphsUncut(cairo_t* cr, const cairo_glyph_t* glyphs, int count)
{
  if (count <= 0)
    return;
  cairo_text_extents_t ink{};
  cairo_glyph_extents(cr, glyphs, count, &ink);
  if (!(ink.width > 0.0) || !(ink.height > 0.0))
    return;  // blanks only
  // The ink box in device pixels, with room for hinting and whole-pixel placement.
  constexpr int kOverhang = 3;
  const double bx = glyphs[0].x + ink.x_bearing, by = glyphs[0].y + ink.y_bearing;
  double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
  for (const auto& [cx, cy] :
       {std::pair{bx, by}, std::pair{bx + ink.width, by}, std::pair{bx, by + ink.height},
        std::pair{bx + ink.width, by + ink.height}})
  {
    double x = cx, y = cy;
    cairo_user_to_device(cr, &x, &y);
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  const double left = std::floor(x1) - kOverhang, top = std::floor(y1) - kOverhang;
  const double right = std::ceil(x2) + kOverhang, bottom = std::ceil(y2) + kOverhang;
  IPixelBox clip;
  if (!DeviceClipBox(cr, clip) ||
      !(right > clip.left && left < clip.right && bottom > clip.top && top < clip.bottom))
    return;
  const double w = right - left, h = bottom - top;
  // A run inside the clip is not cut; one too large to copy keeps cairo's own clipping.
  if (ClipHolds(cr, left, top, right, bottom) || !(w * h <= double(1 << 24)) || w > 32767.0 ||
      h > 32767.0)
  {
    cairo_show_glyphs(cr, glyphs, count);
    return;
  }
  cairo_surface_t* copy =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS)
  {
    // No memory for the copy: an error surface as a source would leave the context in error.
    cairo_surface_destroy(copy);
    cairo_show_glyphs(cr, glyphs, count);
    return;
  }
  cairo_t* cc = cairo_create(copy);
  cairo_set_operator(cc, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cc, cairo_get_target(cr), -left, -top);
  cairo_paint(cc);
  cairo_matrix_t userToDevice;
  cairo_get_matrix(cr, &userToDevice);
  cairo_translate(cc, -left, -top);
  cairo_transform(cc, &userToDevice);
  cairo_set_scaled_font(cc, cairo_get_scaled_font(cr));
  cairo_set_source(cc, cairo_get_source(cr));
  cairo_set_operator(cc, cairo_get_operator(cr));
  cairo_show_glyphs(cc, glyphs, count);
  cairo_destroy(cc);

  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, copy, left, top);
  cairo_rectangle(cr, left, top, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(copy);
}
}  // namespace

SkiaFont::SkiaFont(const IFontBytes& metrics, cairo_font_face_t* typeface)
    : mUnitsPerEm(metrics.mUnitsPerEm), mAscender(metrics.mAscender),
      mDescender(metrics.mDescender), mEmFactor(metrics.EmFactor()), mTypeface(typeface)
{
}

SkiaFont::~SkiaFont() { cairo_font_face_destroy(mTypeface); }

// ---- Adopting fonts -----------------------------------------------------------------------------

bool IGraphicsSkia::AdoptPlatformFont(const char* fontId, const PlatformFont& font)
{
  if (!fontId)
    return false;
  std::lock_guard<std::mutex> lock(sTypefaceCache.mMutex);
  if (sTypefaceCache.Find(fontId, 1.0))
    return true;  // the first registration under an id stays
  std::unique_ptr<IFontBytes> bytes = font.CopyFontBytes();
  // An empty em box would give an infinite font size: not usable.
  if (!bytes || !bytes->IsUsable() || bytes->mData.GetSize() == 0 || !Library() ||
      !(bytes->EmFactor() > 0.0) || !std::isfinite(bytes->EmFactor()))
    return false;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library(), static_cast<const FT_Byte*>(bytes->mData.Get()),
                         bytes->mData.GetSize(), bytes->mFaceIndex, &face) != 0)
    return false;
  cairo_font_face_t* typeface = cairo_ft_font_face_create_for_ft_face(face, 0);
  auto* keep = new IFaceKeep{nullptr, face};
  if (cairo_font_face_status(typeface) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(typeface, &kFaceKeepKey, keep, ReleaseFace) !=
          CAIRO_STATUS_SUCCESS)
  {
    cairo_font_face_destroy(typeface);
    ReleaseFace(keep);
    return false;
  }
  auto entry = std::make_shared<SkiaFont>(*bytes, typeface);
  keep->mBytes = std::move(bytes);
  sTypefaceCache.Add(std::move(entry), fontId, 1.0);
  return true;
}

std::string IGraphicsSkia::TextFontId(const char* fontId)
{
  std::lock_guard<std::mutex> lock(sTypefaceCache.mMutex);
  const IResourceCacheEntry<SkiaFont>* entry = TextFontEntry(fontId);
  return entry ? entry->mName.Get() : "";
}

// ---- Layout -------------------------------------------------------------------------------------

struct IGraphicsSkia::ITextLayout
{
  cairo_font_face_t* mFace = nullptr;  // one reference, released by the caller
  double mEmSize = 0.0;
  double mX = 0.0;  // baseline origin
  double mY = 0.0;
};

bool IGraphicsSkia::LayoutText(const IText& style, const char* text, IRECT& r, ITextLayout& out)
{
  const double size = style.mSize;
  if (!text || !(size > 0.0) || !std::isfinite(size) || !IsValidUtf8(text))
    return false;
  std::lock_guard<std::mutex> lock(sTypefaceCache.mMutex);
  const IResourceCacheEntry<SkiaFont>* entry = TextFontEntry(style.mFont);
  if (!entry)
    return false;
  const SkiaFont* font = entry->mObject.get();
  const double em = size * font->mEmFactor;
  cairo_matrix_t fontMatrix, identity;
  cairo_matrix_init_scale(&fontMatrix, em, em);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = TextOptions();
  cairo_scaled_font_t* scaled =
      cairo_scaled_font_create(font->mTypeface, &fontMatrix, &identity, options);
  cairo_font_options_destroy(options);
  cairo_text_extents_t extents{};
  cairo_scaled_font_text_extents(scaled, text, &extents);
  const bool ok = cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
  cairo_scaled_font_destroy(scaled);
  if (!ok)
    return false;

  const double w = extents.x_advance;
  const double ascent = -font->mAscender * em / font->mUnitsPerEm;  // negative: above
  const double descent = -font->mDescender * em / font->mUnitsPerEm;
  double x = r.L;
  if (style.mAlign == kAlignCenter)
    x = (r.L + r.R) / 2.0 - w / 2.0;
  else if (style.mAlign == kAlignFar)
    x = r.R - w;
  double y = r.T - ascent;
  if (style.mVAlign == kVAlignMiddle)
    y = (r.T + r.B) / 2.0 - descent + size / 2.0;
  else if (style.mVAlign == kVAlignBottom)
    y = r.B - descent;
  r = IRECT(static_cast<float>(x), static_cast<float>(y + ascent), static_cast<float>(x + w),
            static_cast<float>(y + ascent + size));
  out.mFace = cairo_font_face_reference(font->mTypeface);
  out.mEmSize = em;
  out.mX = x;
  out.mY = y;
  return true;
}

float IGraphicsSkia::PlatformMeasureText(const IText& style, const char* text, IRECT& bounds)
{
  ITextLayout layout;
  IRECT r = bounds;
  if (!LayoutText(style, text, r, layout))
    return 0.f;
  cairo_font_face_destroy(layout.mFace);
  RotateMeasuredTextRect(style, bounds, r);
  bounds = r;
  return bounds.W();
}

void IGraphicsSkia::PlatformDrawText(const IText& style, const char* text, const IRECT& bounds,
                                     const IBlendSpec* blend)
{
  ITextLayout layout;
  IRECT r = bounds;
  if (!mCanvas || !LayoutText(style, text, r, layout))
    return;
  SaveTransformState();
  if (style.mAngle != 0.f)
  {
    double tx = 0.0, ty = 0.0;
    ComputeRotatedTextBounds(style, bounds, r, tx, ty);
    ApplyTranslation(static_cast<float>(tx), static_cast<float>(ty));
    ApplyRotation(style.mAngle);
  }
  if (mMatrixUsable)
  {
    cairo_t* cr = mCanvas;
    cairo_save(cr);
    cairo_set_font_face(cr, layout.mFace);
    cairo_set_font_size(cr, layout.mEmSize);
    cairo_font_options_t* options = TextOptions();
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    const IColor& c = style.mFGColor;
    cairo_set_source_rgba(cr, std::clamp(c.R, 0, 255) / 255.0, std::clamp(c.G, 0, 255) / 255.0,
                          std::clamp(c.B, 0, 255) / 255.0, BlendedAlpha(c.A, blend) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);  // the blend mode does not apply to text
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), layout.mX, layout.mY, text, -1,
                                         &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS)
      ShowGlyphsUncut(cr, glyphs, count);
    cairo_glyph_free(glyphs);
    cairo_restore(cr);
  }
  RestoreTransformState();
  cairo_font_face_destroy(layout.mFace);
}

}  // namespace iplug::igraphics
