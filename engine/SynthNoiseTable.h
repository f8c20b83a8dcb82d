#pragma once
// The engine's noise: detune, start phases and jitter of the lanes. Unlike the other tables it
// belongs to one engine, drawn from the C library's generator when the engine is created, so a
// host that seeds srand gets the same sound again.

constexpr int kNoiseTableLength = 1 << 16;

struct SynthNoiseTable
{
  float mValues[kNoiseTableLength];  // each in [0, 1)
};

// One rand() draw as a noise value: draw / 2^31 in single precision, kept below 1 (the draws
// closest to RAND_MAX would round up to exactly 1). [any-thread]
float NoiseValueFromRand(int draw);

// Fills the table from rand() as the process left it; the engine does not seed it.
// [main-thread]
void FillNoiseTable(SynthNoiseTable& table);
