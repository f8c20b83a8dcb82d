#include "HostPng.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "PrintablePath.h"
#include "RegularFile.h"

namespace host
{

namespace
{
uint8_t Unpremultiply(uint8_t c, uint8_t alpha)
{
  return alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255, (c * 255 + alpha / 2) / alpha));
}

struct PngMessage
{
  char text[200] = "";
};

void OnPngError(png_structp png, png_const_charp message)
{
  auto* to = static_cast<PngMessage*>(png_get_error_ptr(png));
  std::snprintf(to->text, sizeof to->text, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The encoded file gathers in memory, to reach the path whole through the one output writer.
void OnPngBytes(png_structp png, png_bytep data, png_size_t size)
{
  // No exception may cross libpng's C frames: the failure goes its way, by png_error.
  bool grown = true;
  try
  {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), size);
  }
  catch (const std::bad_alloc&)
  {
    grown = false;
  }
  if (!grown)
    png_error(png, "out of memory");
}

void OnPngFlush(png_structp) {}

// libpng reports an error by a long jump back here, so this frame holds nothing to destroy.
bool EncodeRows(std::string& encoded, int width, int height, png_bytep* rows, PngMessage& message)
{
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &encoded, OnPngBytes, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // An editor's flat areas compress best without row filters (a fifth smaller than adaptive
  // filtering), and a reader of the frames need not undo any.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool WritePng(files::OutputFile& output, const std::string& path, const compat::PixelBuffer& image,
              std::string& error)
{
  if (image.width <= 0 || image.height <= 0)
  {
    output.Abandon();
    error = "there is no frame to write to " + files::PrintablePath(path);
    return false;
  }
  // PNG holds straight alpha; the frame holds premultiplied BGRA.
  const size_t stride = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> rgba(stride * static_cast<size_t>(image.height));
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
  {
    const uint8_t* from = image.bytes.data() + static_cast<size_t>(y) * image.bytesPerRow;
    uint8_t* to = rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < image.width; ++x, from += 4, to += 4)
    {
      to[0] = Unpremultiply(from[2], from[3]);
      to[1] = Unpremultiply(from[1], from[3]);
      to[2] = Unpremultiply(from[0], from[3]);
      to[3] = from[3];
    }
  }
  std::string encoded;
  PngMessage message;
  if (!EncodeRows(encoded, image.width, image.height, rows.data(), message))
  {
    output.Abandon();
    error = files::CannotWrite(path, message.text);
    return false;
  }
  return files::WriteWholeFile(output, path, encoded, error);
}

}  // namespace host
