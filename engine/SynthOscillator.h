#pragma once
// The oscillator pass: eight lanes, sixteen sub-steps per output sample. Its vector builds are
// part of the fused run in SynthPassesFused.inc, with the same arithmetic (the engine is compiled
// without floating-point contraction, so every build gives the same bits).
#include "SynthEngine.h"

// Each sub-step moves a lane's oscillator value this share of the way to the wave's value.
inline constexpr float kOscSmoothing = 0.18f;

// [audio-thread] Runs `frames` samples from the engine's sample counter, appending four
// oscillator values per sample and lane to the oscillator output buffer and advancing the counter.
void RunOscillatorPassScalar(SynthEngine& e, const SegmentSettings& s, int frames);

// Carrier cycles modulo the FM period. Both builds reduce a lane after every sample in which it
// reached a full period: fmod is exact and idempotent, so the reduction at the end of each
// segment changes nothing and the output does not depend on where segments (and render calls)
// begin and end. It also keeps the cycle count small, where single precision is fine-grained.
float ReduceCycles(float cycles, float period);

// [any-thread] Whether this processor runs the AVX2 builds.
bool CpuSupportsAvx2();

// The wave values through the saturation rows: triangle or sine.
inline const float* WaveRows(const SynthEngine& e, bool sine)
{
  return e.mTables.mWaveRows[sine ? 1 : 0];
}
