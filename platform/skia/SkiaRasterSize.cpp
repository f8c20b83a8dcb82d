/*
 * Chooses a parser by the file's signature and computes a pixel count from header fields, without
 * touching compressed data beyond stepping over it. Products are taken in double, since two 32-bit
 * sides can overflow an integer. The byte readers do not check bounds, so each parser compares
 * offsets with the size before reading. pixels is written only when the result is true.
 */
#include "SkiaRasterSize.h"

#include <cstdint>
#include <cstdlib>

namespace iplug::igraphics
{

namespace
{
// The cast keeps bytes from 0x80 up from being sign-extended.
uint32_t Byte(std::string_view b, size_t at) { return static_cast<unsigned char>(b[at]); }
uint32_t Be16(std::string_view b, size_t at) { return Byte(b, at) << 8 | Byte(b, at + 1); }
uint32_t Le16(std::string_view b, size_t at) { return Byte(b, at) | Byte(b, at + 1) << 8; }
uint32_t Be32(std::string_view b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }
uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
uint32_t Le24(std::string_view b, size_t at) { return Le16(b, at) | Byte(b, at + 2) << 16; }

bool Png(std::string_view b, double& pixels)
{
  // Eight signature bytes and a four-byte length come before the chunk type at 12; width and
  // height follow at 16 and 20.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR")
    return false;
  pixels = double(Be32(b, 16)) * Be32(b, 20);
  return true;
}

// The first start-of-frame marker, walking the segments.
bool Jpeg(std::string_view b, double& pixels)
{
  size_t at = 2;
  while (at + 4 <= b.size())
  {
    if (Byte(b, at) != 0xFF)
      return false;
    const uint32_t marker = Byte(b, at + 1);
    // Extra 0xFF bytes may pad a marker, so step by one and look again.
    if (marker == 0xFF)
    {
      ++at;
      continue;
    }
    // These markers stand alone, with no length field after them.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
    {
      at += 2;
      continue;
    }
    const uint32_t length = Be16(b, at + 2);
    // C4, C8 and CC lie in the range but start no frame.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame)
    {
      if (at + 9 > b.size())
        return false;
      // Marker, length and one precision byte come first, then height and width.
      pixels = double(Be16(b, at + 5)) * Be16(b, at + 7);
      return true;
    }
    if (length < 2)
      return false;
    // The length counts its own two bytes but not the marker: 16 moves on by 18.
    at += 2 + length;
  }
  return false;
}

// The logical screen times the frames, each decoded at the screen's size.
bool Gif(std::string_view b, double& pixels)
{
  if (b.size() < 13)
    return false;
  const double screen = double(Le16(b, 6)) * Le16(b, 8);
  size_t at = 13;
  // The low three bits n mean 2^(n+1) colours of three bytes, so 7 skips 768 bytes.
  if (Byte(b, 10) & 0x80)
    at += 3u << ((Byte(b, 10) & 7) + 1);
  // Each sub-block is a count byte and that many bytes; a zero count ends the chain and is stepped
  // over too.
  auto skipSubBlocks = [&]
  {
    while (at < b.size() && Byte(b, at) != 0)
      at += 1 + Byte(b, at);
    ++at;
  };
  double frames = 0.0;
  while (at < b.size())
  {
    const uint32_t kind = Byte(b, at);
    if (kind == 0x3B)
      break;
    if (kind == 0x21)
    {
      at += 2;
      skipSubBlocks();
    }
    else if (kind == 0x2C)
    {
      // A file cut off here still gives the frames counted so far.
      if (at + 10 > b.size())
        break;
      const uint32_t flags = Byte(b, at + 9);
      at += 10;
      if (flags & 0x80)
        at += 3u << ((flags & 7) + 1);
      ++at;  // the LZW code size
      skipSubBlocks();
      frames += 1.0;
    }
    else
      break;
  }
  // At least one frame is charged: a 100 x 50 screen gives 5000 with none or one, 15000 with
  // three.
  pixels = screen * (frames > 1.0 ? frames : 1.0);
  return true;
}

// The canvas times the animation frames.
bool Webp(std::string_view b, double& pixels)
{
  double canvas = -1.0, frames = 0.0;
  for (size_t at = 12; at + 8 <= b.size();)
  {
    const std::string_view tag = b.substr(at, 4);
    const uint32_t size = Le32(b, at + 4);
    const size_t body = at + 8;
    // Sides are stored less one, so 99 means 100. This canvas also replaces a size taken from an
    // earlier image chunk, while the image chunks only fill in a missing one.
    if (tag == "VP8X" && body + 10 <= b.size())
      canvas = double(Le24(b, body + 4) + 1) * (Le24(b, body + 7) + 1);
    else if (tag == "VP8L" && canvas < 0.0 && body + 5 <= b.size())
    {
      // After one signature byte, width and height less one are packed in 14 bits each.
      const uint32_t bits = Le32(b, body + 1);
      canvas = double((bits & 0x3FFF) + 1) * ((bits >> 14 & 0x3FFF) + 1);
    }
    else if (tag == "VP8 " && canvas < 0.0 && body + 10 <= b.size())
      canvas = double(Le16(b, body + 6) & 0x3FFF) * (Le16(b, body + 8) & 0x3FFF);
    else if (tag == "ANMF")
      frames += 1.0;
    // Chunks are padded to an even length: size 5 moves on by 8 + 5 + 1 = 14.
    at = body + size + (size & 1);
  }
  if (canvas < 0.0)
    return false;
  pixels = canvas * (frames > 1.0 ? frames : 1.0);
  return true;
}

bool Bmp(std::string_view b, double& pixels)
{
  if (b.size() < 26)
    return false;
  // The 12-byte header has 16-bit sides. Otherwise they are 32-bit, and a negative height marks
  // rows stored top down; abs works on a double, so the lowest integer cannot overflow.
  if (Le32(b, 14) == 12)
    pixels = double(Le16(b, 18)) * Le16(b, 20);
  else
    pixels = double(Le32(b, 18)) * std::abs(double(int32_t(Le32(b, 22))));
  return true;
}
}  // namespace

bool RasterPixels(std::string_view b, double& pixels)
{
  // substr shortens at the end of the input, so a short file simply compares unequal.
  if (b.substr(0, 8) == "\x89PNG\r\n\x1a\n")
    return Png(b, pixels);
  if (b.size() >= 3 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF)
    return Jpeg(b, pixels);
  if (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")
    return Gif(b, pixels);
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP")
    return Webp(b, pixels);
  if (b.substr(0, 2) == "BM")
    return Bmp(b, pixels);
  return false;
}

}  // namespace iplug::igraphics
