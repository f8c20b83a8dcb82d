/*
 * Fills the noise table in index order, one rand() draw per entry.
 */
#include "SynthNoiseTable.h"

#include <cstdlib>

namespace
{
constexpr float kLargestBelowOne = 1.0f - 0x1p-24f;
}

float NoiseValueFromRand(int draw)
{
  // The product is exact in double; only the cast rounds.
  const auto value = static_cast<float>(draw * 0x1p-31);
  return value < 1.0f ? value : kLargestBelowOne;
}

void FillNoiseTable(SynthNoiseTable& table)
{
  for (float& value : table.mValues)
    value = NoiseValueFromRand(std::rand());
}
