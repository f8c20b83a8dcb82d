// What creating an engine costs: the first engine of a process builds the shared tables, every
// further one only takes a use of them and draws its own noise, reverb and buffers.

#include "SynthEngine.h"
#include "SynthTables.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
long ResidentBytes()
{
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Building the tables from nothing, on one thread and on the default number.
void BM_BuildTables(benchmark::State& state)
{
  for (auto _ : state)
  {
    auto tables = BuildSynthTables(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(tables.get());
  }
}
BENCHMARK(BM_BuildTables)
    ->Arg(1)
    ->Arg(GetSynthTablesBuildThreadCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first engine of the process: it builds the shared tables.
void BM_FirstEngineCreation(benchmark::State& state)
{
  for (auto _ : state)
  {
    auto first = SynthEngine::Create();
    benchmark::DoNotOptimize(first.get());
  }
}
BENCHMARK(BM_FirstEngineCreation)->Unit(benchmark::kMillisecond)->UseRealTime();

// A further engine while another one holds the tables; reports the resident memory each adds.
void BM_FurtherEngineCreation(benchmark::State& state)
{
  auto first = SynthEngine::Create();
  std::vector<std::unique_ptr<SynthEngine>> further;
  const long residentBefore = ResidentBytes();
  for (auto _ : state)
    further.push_back(SynthEngine::Create());
  state.counters["resident_bytes_per_engine"] =
      static_cast<double>(ResidentBytes() - residentBefore) / static_cast<double>(further.size());
}
BENCHMARK(BM_FurtherEngineCreation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(32);
}  // namespace

BENCHMARK_MAIN();
