#include "HostPng.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace host
{

namespace
{

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0)
{
  crc = ~crc;
  for (size_t i = 0; i < size; ++i)
  {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw)
{
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t pos = 0;
  do
  {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    out.push_back(pos + n == raw.size() ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(pos),
               raw.begin() + static_cast<ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw)
  {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, (b << 16) | a);
  return out;
}

uint8_t Unpremultiply(uint8_t c, uint8_t alpha)
{
  return alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255, (c * 255 + alpha / 2) / alpha));
}

}  // namespace

bool WritePng(const std::string& path, const compat::PixelBuffer& image, std::string& error)
{
  if (image.width <= 0 || image.height <= 0)
  {
    error = "there is no frame to write to " + path;
    return false;
  }
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(image.height) * (1 + image.width * 4));
  for (int y = 0; y < image.height; ++y)
  {
    raw.push_back(0);  // no filter
    const uint8_t* row = image.bytes.data() + static_cast<size_t>(y) * image.bytesPerRow;
    for (int x = 0; x < image.width; ++x)
    {
      const uint8_t* p = row + x * 4;
      raw.insert(raw.end(), {Unpremultiply(p[2], p[3]), Unpremultiply(p[1], p[3]),
                             Unpremultiply(p[0], p[3]), p[3]});
    }
  }
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(image.width));
  PutBig32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", ZlibStored(raw));
  Chunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out)
  {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace host
