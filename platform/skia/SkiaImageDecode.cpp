/*
 * Picks a decoder from the leading bytes and returns a surface that the caller must destroy. Both
 * decoders learn the size from the file's header, get a surface from NewImage, write B, G, R, A
 * bytes into its memory and mark it dirty so that Cairo sees them. A failure on the way releases
 * the surface and the library's state and gives null.
 */
#include "SkiaImageDecode.h"

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace iplug::igraphics
{

namespace
{
cairo_surface_t* NewImage(int w, int h)
{
  // Checked before anything is allocated: at the limit on both sides a surface already takes 16384
  // x 16384 x 4 bytes, 1 GiB.
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
    return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo reports failure through an error surface rather than a null pointer, so the status has
  // to be asked.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo wants a flush before its pixels are touched directly; both decoders write to them next.
  cairo_surface_flush(s);
  return s;
}

// Uses libpng's simplified API: the first call reads the header, the second writes the pixels
// straight into the surface. PNG alpha is not premultiplied, so each colour is then scaled with
// rounding: 200 at alpha 128 becomes (200 * 128 + 127) / 255 = 100. Opaque pixels are left as they
// are.
cairo_surface_t* DecodePNG(const uint8_t* data, size_t size)
{
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size))
    return nullptr;
  // 8-bit B, G, R, A in memory order with palette, grey and transparency expanded.
  image.format = PNG_FORMAT_BGRA;
  cairo_surface_t* s = NewImage(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!s)
  {
    png_image_free(&image);
    return nullptr;
  }
  uint8_t* pixels = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  if (!png_image_finish_read(&image, nullptr, pixels, stride, nullptr))
  {
    png_image_free(&image);
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo keeps colours premultiplied by alpha.
  for (int y = 0; y < static_cast<int>(image.height); ++y)
    for (uint8_t *p = pixels + y * stride, *end = p + image.width * 4; p < end; p += 4)
      for (int c = 0; c < 3 && p[3] != 255; ++c)
        p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
  cairo_surface_mark_dirty(s);
  return s;
}

// mManager must stay the first member: libjpeg hands back only a pointer to it, and JpegFail casts
// that to the whole struct to reach mJump.
struct IJpegError
{
  jpeg_error_mgr mManager;
  std::jmp_buf mJump;
};

// libjpeg requires error_exit not to return, and its default ends the process; the jump goes back
// to DecodeJPEG instead.
void JpegFail(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<IJpegError*>(info->err)->mJump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

cairo_surface_t* DecodeJPEG(const uint8_t* data, size_t size)
{
  jpeg_decompress_struct info;
  IJpegError error;
  info.err = jpeg_std_error(&error.mManager);
  error.mManager.error_exit = JpegFail;
  error.mManager.emit_message = JpegQuiet;
  // Everything the jump may skip lives outside this frame's locals that change after setjmp.
  cairo_surface_t* volatile s = nullptr;
  std::vector<uint8_t> row;
  // Errors libjpeg raises after this point land here. s is volatile so that it still holds the
  // surface created since setjmp.
  if (setjmp(error.mJump))
  {
    jpeg_destroy_decompress(&info);
    if (s)
      cairo_surface_destroy(s);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
  {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  // libjpeg converts YCCK to CMYK but neither of them to RGB, so these files are asked for as CMYK
  // and converted below.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  if (!jpeg_start_decompress(&info))
  {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  s = NewImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  // Both output formats have four bytes per pixel; the row size and the direct writes into the
  // surface depend on it.
  if (!s || info.output_components != 4)
  {
    jpeg_destroy_decompress(&info);
    if (s)
      cairo_surface_destroy(s);
    return nullptr;
  }
  uint8_t* pixels = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  row.resize(info.output_width * 4);
  while (info.output_scanline < info.output_height)
  {
    uint8_t* out = pixels + info.output_scanline * stride;
    // BGRA rows are decoded in place; CMYK rows go through the row buffer.
    JSAMPROW rows[1] = {cmyk ? row.data() : out};
    if (jpeg_read_scanlines(&info, rows, 1) != 1)
      longjmp(error.mJump, 1);
    if (!cmyk)
      continue;
    // Adobe's CMYK JPEGs store the inks inverted: each colour is ink x black / 255.
    for (unsigned x = 0; x < info.output_width; ++x)
    {
      // p holds C, M, Y, K and out takes B, G, R, so the order is reversed. A stored cyan of 255
      // with black 128 gives red 128.
      const uint8_t* p = &row[x * 4];
      out[x * 4 + 0] = static_cast<uint8_t>(p[2] * p[3] / 255);
      out[x * 4 + 1] = static_cast<uint8_t>(p[1] * p[3] / 255);
      out[x * 4 + 2] = static_cast<uint8_t>(p[0] * p[3] / 255);
      out[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(s);
  return s;
}
}  // namespace

cairo_surface_t* DecodeImage(const uint8_t* data, size_t size)
{
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!data)
    return nullptr;
  if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0)
    return DecodePNG(data, size);
  if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
    return DecodeJPEG(data, size);
  return nullptr;
}

}  // namespace iplug::igraphics
