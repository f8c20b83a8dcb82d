#include "SynthWaveRows.h"

#include <mutex>
#include <new>

namespace
{
std::mutex sWaveRowsMutex;
SynthWaveRows* sWaveRows = nullptr; // guarded by sWaveRowsMutex
int sWaveRowsUsers = 0;             // guarded by sWaveRowsMutex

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
      triangle[l] = tables.mWideTriangle[index[l]];
      sine[l] = tables.mWideSine[index[l]];
    }
  }
}
} // namespace

const SynthWaveRows* AcquireSynthWaveRows(const SynthTables& tables)
{
  std::lock_guard lock(sWaveRowsMutex);
  if (sWaveRowsUsers == 0)
  {
    sWaveRows = new (std::nothrow) SynthWaveRows;
    if (!sWaveRows)
      return nullptr;
    Compose(tables, *sWaveRows);
  }
  ++sWaveRowsUsers;
  return sWaveRows;
}

void ReleaseSynthWaveRows(const SynthWaveRows* rows)
{
  if (!rows)
    return;
  std::lock_guard lock(sWaveRowsMutex);
  if (rows != sWaveRows || sWaveRowsUsers == 0)
    return;
  if (--sWaveRowsUsers == 0)
  {
    delete sWaveRows;
    sWaveRows = nullptr;
  }
}
