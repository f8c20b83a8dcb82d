/*
 * Builds the fixed-size header in one pass: the sizes are worked out first, then a small appender
 * writes the chunks in file order into a zeroed array. The appender checks no bounds, so the
 * appended fields must add up to kWavHeaderBytes.
 */
#include "WavHeader.h"

#include <cstring>

namespace host::files
{

namespace
{
// Appends little-endian fields and chunk ids to the header, in file order.
class HeaderBytes
{
public:
  explicit HeaderBytes(std::array<uint8_t, kWavHeaderBytes>& bytes) : mBytes(bytes) {}
  // The array of five is four characters and the terminating null, which is not copied.
  HeaderBytes& Id(const char (&id)[5])
  {
    std::memcpy(mBytes.data() + mAt, id, 4);
    mAt += 4;
    return *this;
  }
  HeaderBytes& U16(uint64_t value) { return Unsigned(value, 2); }
  HeaderBytes& U32(uint64_t value) { return Unsigned(value, 4); }
  HeaderBytes& U64(uint64_t value) { return Unsigned(value, 8); }
  HeaderBytes& Zeros(size_t count)
  {
    mAt += count;  // the array starts zeroed
    return *this;
  }

private:
  HeaderBytes& Unsigned(uint64_t value, size_t bytes)
  {
    // Low byte first, whatever the machine's own order: 0x1234 as two bytes gives 0x34, 0x12.
    for (size_t i = 0; i < bytes; ++i)
      mBytes[mAt++] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
  }

  std::array<uint8_t, kWavHeaderBytes>& mBytes;
  size_t mAt = 0;
};

constexpr uint32_t kWaveFormatIeeeFloat = 3;
constexpr uint64_t kUnknown32 = UINT32_MAX;  // a 32-bit size that says "see ds64" or "streamed"
constexpr uint32_t kDs64Bytes = 28;          // riff size, data size, frames, empty table
}  // namespace

std::array<uint8_t, kWavHeaderBytes> WavHeader(const WavLayout& layout)
{
  const uint64_t frameBytes = uint64_t(layout.channels) * sizeof(float);
  const bool known = layout.frames >= 0;
  const uint64_t dataBytes = known ? uint64_t(layout.frames) * frameBytes : 0;
  // Two channels and 1000 frames give 8 bytes a frame, 8000 data bytes and 8086 here.
  const uint64_t riffBytes = dataBytes + kWavHeaderCounted;
  const uint64_t frames32 =
      known && uint64_t(layout.frames) < kUnknown32 ? uint64_t(layout.frames) : kUnknown32;
  const bool sizes32 = known && !layout.rf64;

  std::array<uint8_t, kWavHeaderBytes> bytes = {};
  HeaderBytes header(bytes);
  header.Id(layout.rf64 ? "RF64" : "RIFF").U32(sizes32 ? riffBytes : kUnknown32).Id("WAVE");
  // Both branches append 36 bytes, so the chunks after them keep their offsets when a plain header
  // is rewritten as RF64.
  if (layout.rf64)
    header.Id("ds64")
        .U32(kDs64Bytes)
        .U64(riffBytes)
        .U64(dataBytes)
        .U64(uint64_t(layout.frames))
        .U32(0);
  else
    header.Id("JUNK").U32(kDs64Bytes).Zeros(kDs64Bytes);
  // 18 counts the 16 bytes of format fields and the zero 16-bit extension size that ends the
  // chunk.
  header.Id("fmt ").U32(18).U16(kWaveFormatIeeeFloat).U16(uint64_t(layout.channels));
  header.U32(uint64_t(layout.sampleRate)).U32(uint64_t(layout.sampleRate) * frameBytes);
  header.U16(frameBytes).U16(32).U16(0);
  header.Id("fact").U32(4).U32(frames32);
  header.Id("data").U32(sizes32 ? dataBytes : kUnknown32);
  return bytes;
}

}  // namespace host::files
