// The one copy of the tables that all engines of the process read.

#include "SharedInstance.h"
#include "SynthTables.h"

namespace
{
constinit SharedInstance<SynthTables> sSharedTables;
}  // namespace

const SynthTables* AcquireSynthTables()
{
  return sSharedTables.Acquire(
      [] { return BuildSynthTables(GetSynthTablesBuildThreadCount()).release(); });
}

void ReleaseSynthTables(const SynthTables* tables) { sSharedTables.Release(tables); }
