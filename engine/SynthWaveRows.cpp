#include "SynthWaveRows.h"

#include <mutex>
#include <new>

namespace
{
std::mutex sWaveRowsMutex;
SynthWaveRows* sWaveRows = nullptr; // guarded by sWaveRowsMutex
int sWaveRowsUsers = 0;             // guarded by sWaveRowsMutex

void Compose(const SynthTables& tables, const float* wide, float (*rows)[kCurveRowLength])
{
  for (int k = 0; k < kCurveRowCount; ++k)
  {
    for (int l = 0; l < kCurveRowLength; ++l)
      rows[k][l] = wide[tables.mSaturationIndex[k][l]];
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
    Compose(tables, tables.mWideTriangle, sWaveRows->mRows[0]);
    Compose(tables, tables.mWideSine, sWaveRows->mRows[1]);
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
