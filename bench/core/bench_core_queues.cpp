// The queues between the audio side and the main thread, the idle tick that drains them, and the
// bank chunk of an instrument-sized plug-in (32 slots of 89 parameters).

#include <benchmark/benchmark.h>

#include <vector>

#include "IPlugAPIBase.h"

namespace
{

using namespace iplug;

void BM_MidiQueuePushPop(benchmark::State& state)
{
  IRingQueue<IMidiMsg, 32> queue;
  IMidiMsg msg{0, 0x90, 60, 100}, out;
  for (auto _ : state)
  {
    queue.TryPush(msg);
    queue.TryPop(out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MidiQueuePushPop);

void BM_SysexQueuePushPop(benchmark::State& state)
{
  IRingQueue<IMidiSysexEntry, 4> queue;
  IMidiSysexEntry entry, out;
  entry.mByteCount = 512;
  for (auto _ : state)
  {
    queue.TryPush(entry);
    queue.TryPop(out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SysexQueuePushPop);

void BM_ParamUpdateQueuePushPop(benchmark::State& state)
{
  IMpscRingQueue<IParamUpdate, 512> queue;
  IParamUpdate out;
  for (auto _ : state)
  {
    queue.TryPush(IParamUpdate{3, 0.5});
    queue.TryPop(out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ParamUpdateQueuePushPop);

IPluginSetup InstrumentSizedSetup()
{
  IPluginSetup setup;
  setup.mParamCount = 89;
  setup.mPresetCount = 32;
  setup.mHasEditor = true;
  return setup;
}

class BenchPlugin : public IPlugAPIBase
{
public:
  BenchPlugin() : IPlugAPIBase(InstrumentSizedSetup(), 2)
  {
    for (int i = 0; i < NParams(); ++i)
      GetParam(i)->SetupDouble("p", 0.5, 0.0, 1.0, 0.001);
  }
};

// A full parameter queue delivered by one tick (no editor open).
void BM_IdleTickFullParamQueue(benchmark::State& state)
{
  BenchPlugin plugin;
  for (auto _ : state)
  {
    for (int i = 0; i < 512; ++i)
      plugin.QueueParamValueForEditor(i % plugin.NParams(), 0.25, false);
    plugin.OnIdleTimer();
  }
}
BENCHMARK(BM_IdleTickFullParamQueue);

void BM_BankChunkWriteRead(benchmark::State& state)
{
  BenchPlugin plugin;
  plugin.FillAllUnusedPresets();
  for (auto _ : state)
  {
    IDataChunk bank;
    plugin.WriteBankChunk(bank);
    benchmark::DoNotOptimize(plugin.ReadBankChunk(bank, 0));
  }
}
BENCHMARK(BM_BankChunkWriteRead);

}  // namespace
