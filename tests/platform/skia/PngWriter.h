#pragma once
// A PNG encoder small enough to read: 8-bit RGBA rows in stored (uncompressed) deflate blocks,
// so tests can make image files of exactly known pixels without an image library.
#include <cstdint>
#include <string>
#include <vector>

namespace skiatest
{

using Bytes = std::vector<uint8_t>;

inline uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0)
{
  crc = ~crc;
  for (size_t i = 0; i < n; ++i)
  {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void Put32(Bytes& out, uint32_t v)
{
  for (int s = 24; s >= 0; s -= 8)
    out.push_back(static_cast<uint8_t>(v >> s));
}

inline void Chunk(Bytes& out, const char* type, const Bytes& data)
{
  Put32(out, static_cast<uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Put32(out, Crc32(typed.data(), typed.size()));
}

// rgba: width x height pixels, R, G, B, A bytes each (unpremultiplied).
inline Bytes EncodePng(int width, int height, const Bytes& rgba)
{
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(out, "IHDR", header);

  Bytes raw;
  for (int y = 0; y < height; ++y)
  {
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
  }
  Bytes z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw)
  {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  for (size_t at = 0; at < raw.size() || at == 0;)
  {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (last)
      break;
  }
  Put32(z, b << 16 | a);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

// A width x height image of one colour.
inline Bytes SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha = 255)
{
  Bytes rgba;
  for (int i = 0; i < width * height; ++i)
    rgba.insert(rgba.end(), {r, g, b, alpha});
  return EncodePng(width, height, rgba);
}

}  // namespace skiatest
