// The one copy of the tables that all engines of the process read.

#include "SynthTables.h"

#include <mutex>

namespace
{
std::mutex sSharedTablesMutex;
SynthTables* sSharedTables = nullptr; // guarded by sSharedTablesMutex
int sSharedTablesUsers = 0;           // guarded by sSharedTablesMutex
} // namespace

const SynthTables* AcquireSynthTables()
{
  // Held through the build, so an engine created meanwhile waits for the same tables.
  std::lock_guard lock(sSharedTablesMutex);
  if (sSharedTablesUsers == 0)
  {
    sSharedTables = BuildSynthTables(GetSynthTablesBuildThreadCount()).release();
    if (!sSharedTables)
      return nullptr;
  }
  ++sSharedTablesUsers;
  return sSharedTables;
}

void ReleaseSynthTables(const SynthTables* tables)
{
  if (!tables)
    return;
  std::lock_guard lock(sSharedTablesMutex);
  if (tables != sSharedTables || sSharedTablesUsers == 0)
    return; // not a use of the shared tables
  if (--sSharedTablesUsers == 0)
  {
    delete sSharedTables;
    sSharedTables = nullptr;
  }
}
