#pragma once
// Independent readers and writers of the preset file layouts for the tests: big-endian fields at
// fixed offsets, checked against the end of the bytes.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace presetbytes
{

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
  return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
         b.at(at + 3);
}

inline float BeFloat(const std::vector<uint8_t>& b, size_t at)
{
  const uint32_t bits = Be32(b, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
  for (int k = 0; k < 4; ++k)
    b.at(at + k) = uint8_t(v >> (24 - 8 * k));
}

inline void PutFloat(std::vector<uint8_t>& b, size_t at, float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutBe32(b, at, bits);
}

// n bytes at at as text; a range past the end is a test failure, not a read out of bounds.
inline std::string Chars(const std::vector<uint8_t>& b, size_t at, size_t n)
{
  if (at > b.size() || n > b.size() - at)
  {
    ADD_FAILURE() << n << " bytes at " << at << " run past the end (" << b.size() << ")";
    return {};
  }
  return std::string(b.begin() + at, b.begin() + at + n);
}

}  // namespace presetbytes
