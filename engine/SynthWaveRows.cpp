/*
 * Builds one process-wide set of wave rows by looking every saturation index up in both wide
 * tables, and hands it out through a shared instance.
 */
#include "SynthWaveRows.h"

#include <new>

#include "SharedInstance.h"

namespace
{
constinit SharedInstance<SynthWaveRows> sWaveRows;

// Both waves in one pass, so each saturation index is read once.
void Compose(const SynthTables& tables, SynthWaveRows& waves)
{
  for (int k = 0; k < kCurveRowCount; ++k)
  {
    const int32_t* index = tables.mSaturationIndex[k];
    float* triangle = waves.mRows[0][k];
    float* sine = waves.mRows[1][k];
    for (int l = 0; l < kCurveRowLength; ++l)
    {
      // The indices are used unchecked, so each must lie within both wide tables.
      triangle[l] = tables.mWideTriangle[index[l]];
      sine[l] = tables.mWideSine[index[l]];
    }
  }
}
}  // namespace

const SynthWaveRows* AcquireSynthWaveRows(const SynthTables& tables)
{
  return sWaveRows.Acquire(
      [&tables]
      {
        // A failed allocation yields null instead of throwing; the fill is then skipped.
        SynthWaveRows* rows = new (std::nothrow) SynthWaveRows;
        if (rows)
          Compose(tables, *rows);
        return rows;
      });
}

void ReleaseSynthWaveRows(const SynthWaveRows* rows) { sWaveRows.Release(rows); }
