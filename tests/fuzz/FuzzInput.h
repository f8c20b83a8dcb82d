#pragma once
// What every fuzz target shares: its input read as a stream of small decisions, and a check that
// stops the run (a crash to libFuzzer, a failure to the replay test) with what did not hold.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#define FUZZ_CHECK(condition)                                                                      \
  do                                                                                               \
  {                                                                                                \
    if (!(condition))                                                                              \
    {                                                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);           \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)

namespace fuzz
{

// Past the end every read gives zeros, so any input is a whole program of decisions.
class FuzzInput
{
public:
  FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  bool Empty() const { return mPos >= mSize; }
  size_t Left() const { return mSize - mPos; }

  uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
  float Float()  // any bit pattern: NaN, infinities and subnormals included
  {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Up to count bytes (fewer at the end).
  std::span<const uint8_t> Take(size_t count)
  {
    const size_t n = count < Left() ? count : Left();
    const std::span<const uint8_t> bytes(mData + mPos, n);
    mPos += n;
    return bytes;
  }
  std::span<const uint8_t> Rest() { return Take(Left()); }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

}  // namespace fuzz
