#pragma once
// The bytes in front of the samples of a 32-bit float WAV file. A plain WAV keeps a JUNK chunk
// where an RF64 file has its ds64 chunk (the 64-bit sizes), so that a file whose length was not
// known at the start can become RF64 at the end, if it has passed what a RIFF header counts, by
// rewriting these bytes alone; below that it stays a plain WAV that any reader takes. Both carry
// the float format (16 bytes) and a fact chunk; neither a PEAK chunk, whose time stamp would make
// the same samples give different bytes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace host::files
{

// 12 (RIFF) + 36 (JUNK or ds64) + 26 (fmt) + 12 (fact) + 8 (data's id and size).
constexpr size_t kWavHeaderBytes = 94;
// What a RIFF size counts besides the samples: the header less its first 8 bytes.
constexpr int64_t kWavHeaderCounted = int64_t{kWavHeaderBytes} - 8;

struct WavLayout
{
  int sampleRate = 0;
  int channels = 0;
  bool rf64 = false;   // RF64 with a ds64 chunk; else a plain WAV with a JUNK chunk
  int64_t frames = 0;  // -1 when not known (a stream): the sizes are then the largest there are
};

// [any-thread] The header for the layout, little-endian as WAV is.
std::array<uint8_t, kWavHeaderBytes> WavHeader(const WavLayout& layout);

}  // namespace host::files
