#pragma once
// The saturation index table composed with each wide table: entry l of row k is the wave value
// wide[saturation index[k][l]], for the triangle and for the sine. The oscillator reads these
// instead of the two tables in turn, one dependent lookup less per lane and sub-step, the
// hottest path of the engine. Shared by all engines like the tables it is made from.
#include "SynthTables.h"

struct SynthWaveRows
{
  float mRows[2][kCurveRowCount][kCurveRowLength];  // [0] triangle, [1] sine
};

// The shared rows, built from `tables` on first use; null when the memory cannot be had. Each
// successful call must be paired with ReleaseSynthWaveRows. [main-thread] (thread-safe)
const SynthWaveRows* AcquireSynthWaveRows(const SynthTables& tables);

// Drops one use; the last release frees the rows. Null is ignored. [main-thread] (thread-safe)
void ReleaseSynthWaveRows(const SynthWaveRows* rows);
