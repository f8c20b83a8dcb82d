// Bitmaps: supported types, decoding, blits, single-pixel reads, and the quick shadow.

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "IGraphicsSkia.h"
#include "SkiaCairo.h"
#include "SkiaImageDecode.h"

namespace iplug::igraphics
{

// ---- Decoding -----------------------------------------------------------------------------------

bool IGraphicsSkia::IsBitmapTypeSupported(const char* extension)
{
  if (!extension)
    return false;
  // Longer text is judged by its first 31 characters.
  char lower[32] = {};
  for (int i = 0; i < 31 && extension[i]; ++i)
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(extension[i])));
  return std::strstr(lower, "png") || std::strstr(lower, "jpg") || std::strstr(lower, "jpeg");
}

APIBitmap* IGraphicsSkia::DecodeBitmapFile(const char* path, int scale, int, const char*)
{
  std::ifstream file(path ? path : "", std::ios::binary);
  if (!file)
    return nullptr;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  return DecodeBitmapData(path, bytes.data(), static_cast<int>(bytes.size()), scale);
}

APIBitmap* IGraphicsSkia::DecodeBitmapData(const char*, const void* data, int size, int scale)
{
  if (!data || size <= 0 || scale <= 0)
    return nullptr;
  cairo_surface_t* image =
      DecodeImage(static_cast<const uint8_t*>(data), static_cast<size_t>(size));
  return image ? new Bitmap(image, false, static_cast<float>(scale), 1.f) : nullptr;
}

// ---- Blits and pixels ---------------------------------------------------------------------------

void IGraphicsSkia::BlitBitmap(const IBitmapHandle& bitmap, const IRECT& dest, int srcX, int srcY,
                               const IBlendSpec* blend)
{
  const auto* b = static_cast<const Bitmap*>(bitmap.mBitmap);
  if (!mCanvas || !mMatrixUsable || !b || !b->Surface())
    return;
  const double s = static_cast<double>(b->GetScale()) * b->GetDrawScale();
  if (!(s > 0.0) || !std::isfinite(s) || !(dest.W() > 0.f) || !(dest.H() > 0.f) ||
      !std::isfinite(dest.W()) || !std::isfinite(dest.H()))
    return;
  cairo_t* cr = mCanvas;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_new_path(cr);
  cairo_rectangle(cr, dest.L, dest.T, dest.W(), dest.H());
  cairo_clip(cr);
  cairo_translate(cr, dest.L, dest.T);
  cairo_scale(cr, 1.0 / s, 1.0 / s);
  cairo_translate(cr, -srcX * s, -srcY * s);
  // Painting stays on the image: padding only feeds the filter at its edges.
  cairo_rectangle(cr, 0, 0, b->GetWidth(), b->GetHeight());
  cairo_clip(cr);

  cairo_pattern_t* source = cairo_pattern_create_for_surface(b->Surface());
  cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // An integer translation copies pixels exactly (layers, 1:1 bitmaps).
  const bool exact = m.xx == 1.0 && m.yy == 1.0 && m.xy == 0.0 && m.yx == 0.0 &&
                     std::fabs(m.x0 - std::round(m.x0)) < 1e-6 &&
                     std::fabs(m.y0 - std::round(m.y0)) < 1e-6;
  cairo_pattern_set_filter(source, exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_set_source(cr, source);
  cairo_pattern_destroy(source);
  cairo_set_operator(cr, BlendOperator(blend));
  cairo_paint_with_alpha(cr, blend ? BlendedAlpha(255, blend) / 255.0 : 1.0);
  cairo_restore(cr);
}

IColor IGraphicsSkia::ReadPixelColor(int x, int y)
{
  if (!mCanvas)
    return IColor(0, 0, 0, 0);
  cairo_surface_t* target = cairo_get_target(mCanvas);
  cairo_surface_flush(target);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(target) ||
      y >= cairo_image_surface_get_height(target))
    return IColor(0, 0, 0, 0);
  const uint8_t* p =
      cairo_image_surface_get_data(target) + y * cairo_image_surface_get_stride(target) + x * 4;
  const int a = p[3];
  if (a == 0)
    return IColor(0, 0, 0, 0);
  const auto unpremultiply = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
  return IColor(a, unpremultiply(p[2]), unpremultiply(p[1]), unpremultiply(p[0]));
}

// ---- Quick shadow -------------------------------------------------------------------------------

namespace
{
// A separable Gaussian blur of an A8 image in place. Both passes accumulate whole lines tap by
// tap (loops the compiler vectorises); rows with no coverage are skipped.
void BlurAlpha(uint8_t* data, int w, int h, int stride, double sigma)
{
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  if (radius < 1)
    return;
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i)
    sum += std::exp(-0.5 * i * i / (sigma * sigma));
  for (int i = -radius; i <= radius; ++i)
    kernel[i + radius] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)) / sum);

  // Rows: each into a zero-padded line, blurred into the float image.
  std::vector<float> rows(static_cast<size_t>(w) * h, 0.f);
  std::vector<float> padded(w + 2 * radius, 0.f);
  for (int y = 0; y < h; ++y)
  {
    const uint8_t* in = data + y * stride;
    if (std::all_of(in, in + w, [](uint8_t v) { return v == 0; }))
      continue;
    for (int x = 0; x < w; ++x)
      padded[radius + x] = in[x];
    float* out = rows.data() + static_cast<size_t>(y) * w;
    for (int k = 0; k <= 2 * radius; ++k)
    {
      const float weight = kernel[k];
      const float* p = padded.data() + k;
      for (int x = 0; x < w; ++x)
        out[x] += weight * p[x];
    }
  }
  // Columns: each output row sums the rows around it.
  std::vector<float> acc(w);
  for (int y = 0; y < h; ++y)
  {
    std::fill(acc.begin(), acc.end(), 0.f);
    for (int k = -radius; k <= radius; ++k)
    {
      const int from = y + k;
      if (from < 0 || from >= h)
        continue;
      const float weight = kernel[k + radius];
      const float* p = rows.data() + static_cast<size_t>(from) * w;
      for (int x = 0; x < w; ++x)
        acc[x] += weight * p[x];
    }
    uint8_t* out = data + y * stride;
    for (int x = 0; x < w; ++x)
      out[x] = static_cast<uint8_t>(std::clamp(acc[x] + 0.5f, 0.f, 255.f));
  }
}
}  // namespace

void IGraphicsSkia::DrawQuickShadow(const IRECT& inner, const IRECT&, float xyDrop, float roundness,
                                    float blur, const IBlendSpec* blend)
{
  if (!mCanvas || !mMatrixUsable)
    return;
  const IRECT r = inner.GetTranslated(xyDrop, xyDrop);
  if (!(r.W() > 0.f) || !(r.H() > 0.f) || !std::isfinite(r.W()) || !std::isfinite(r.H()) ||
      !std::isfinite(roundness))
    return;
  const IAffineTransform& f = mFinalMatrix;
  const double deviceScale = std::sqrt(std::fabs(f.xx * f.yy - f.yx * f.xy));
  const double sigma = std::isfinite(blur) && blur > 0.f ? blur / 2.0 * deviceScale : 0.0;
  const int margin = static_cast<int>(std::ceil(3.0 * sigma)) + 1;

  // The rectangle's device box with room for the blur, within the clip: the mask reaches margin
  // pixels beyond what is drawn, so the blur sees the shape's edges.
  double x1, y1, x2, y2;
  DeviceBounds(f, r, x1, y1, x2, y2);
  cairo_t* cr = mCanvas;
  IPixelBox clip;
  if (!DeviceClipBox(cr, clip))
    return;
  // (The shape's box and the clip's box, each grown by the margin, intersected.)
  const int left = static_cast<int>(std::floor(std::max(x1, double(clip.left)) - margin));
  const int top = static_cast<int>(std::floor(std::max(y1, double(clip.top)) - margin));
  const int right = static_cast<int>(std::ceil(std::min(x2, double(clip.right)) + margin));
  const int bottom = static_cast<int>(std::ceil(std::min(y2, double(clip.bottom)) + margin));
  if (right <= left || bottom <= top || right - left > 32767 || bottom - top > 32767)
    return;

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
  cairo_t* mc = cairo_create(mask);
  cairo_translate(mc, -left, -top);
  const cairo_matrix_t final = ToCairo(f);
  cairo_transform(mc, &final);
  if (roundness > 0.f)
  {
    // Corners shrink to fit (at most half the shorter side), so a large roundness still gives
    // one convex shape: a square with roundness of half its side or more is a disc.
    const double rr = std::min({double(roundness), r.W() / 2.0, r.H() / 2.0});
    cairo_new_sub_path(mc);
    cairo_arc(mc, r.R - rr, r.T + rr, rr, -M_PI / 2, 0);
    cairo_arc(mc, r.R - rr, r.B - rr, rr, 0, M_PI / 2);
    cairo_arc(mc, r.L + rr, r.B - rr, rr, M_PI / 2, M_PI);
    cairo_arc(mc, r.L + rr, r.T + rr, rr, M_PI, 3 * M_PI / 2);
    cairo_close_path(mc);
  }
  else
  {
    cairo_rectangle(mc, r.L, r.T, r.W(), r.H());
  }
  cairo_fill(mc);
  cairo_destroy(mc);
  cairo_surface_flush(mask);

  uint8_t* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  const int w = right - left, h = bottom - top;
  if (sigma > 0.0)
  {
    // Solid style: the shape itself, and the blur outside it.
    std::vector<uint8_t> shape(data, data + stride * h);
    BlurAlpha(data, w, h, stride, sigma);
    for (int i = 0; i < stride * h; ++i)
      data[i] = static_cast<uint8_t>(shape[i] + data[i] * (255 - shape[i]) / 255);
  }
  cairo_surface_mark_dirty(mask);

  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, BlendedAlpha(kColorHalfBlack.A, blend) / 255.0);
  const cairo_operator_t op = BlendOperator(blend);
  if (IsUnbounded(op))
  {
    // The mask is the shadow's coverage: pixels beyond it keep what they had.
    cairo_pattern_t* coverage = cairo_pattern_create_for_surface(mask);
    cairo_matrix_t at;
    cairo_matrix_init_translate(&at, -left, -top);
    cairo_pattern_set_matrix(coverage, &at);
    PaintBounded(cr, op, coverage);
    cairo_pattern_destroy(coverage);
  }
  else
  {
    cairo_set_operator(cr, op);
    cairo_mask_surface(cr, mask, left, top);
  }
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

}  // namespace iplug::igraphics
