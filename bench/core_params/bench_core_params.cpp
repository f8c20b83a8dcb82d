// Growth cost of the containers appended element by element (time and how often the block is
// reallocated), and the parameter conversions the host and render threads run.

#include "IDataChunk.h"
#include "IPlugParameter.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_ChunkAppendDoubles(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  int reallocations = 0;
  for (auto _ : state)
  {
    iplug::IDataChunk chunk;
    int allocated = 0;
    reallocations = 0;
    for (int i = 0; i < count; ++i)
    {
      chunk.Append(static_cast<double>(i));
      if (chunk.m_hb.GetAllocated() != allocated)
      {
        allocated = chunk.m_hb.GetAllocated();
        ++reallocations;
      }
    }
    benchmark::DoNotOptimize(chunk.Get());
  }
  state.counters["reallocations"] = reallocations;
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChunkAppendDoubles)->Arg(89)->Arg(100000)->Arg(2000000);

void BM_StringAppendChars(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    WDL_StringBuf s;
    for (int i = 0; i < count; ++i)
      s.Append("x");
    benchmark::DoNotOptimize(s.Get());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// Each Append measures the text up to its first zero byte, so building a long text one
// character at a time costs time quadratic in its length.
BENCHMARK(BM_StringAppendChars)->Arg(32)->Arg(4096);

void BM_PointerListAdd(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  int dummy = 0;
  for (auto _ : state)
  {
    WDL_PointerList<int> list;
    for (int i = 0; i < count; ++i)
      list.Add(&dummy);
    benchmark::DoNotOptimize(list.Get(0));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PointerListAdd)->Arg(89)->Arg(100000);

void BM_ParamSetNormalizedExp(benchmark::State& state)
{
  iplug::IParam p;
  p.SetupFrequency("Cutoff", 1000, 20, 20000, 0.01);
  double x = 0.0;
  for (auto _ : state)
  {
    p.SetNormalized(x);
    x = x < 1.0 ? x + 0.001 : 0.0;
    benchmark::DoNotOptimize(p.Value());
  }
}
BENCHMARK(BM_ParamSetNormalizedExp);

void BM_ParamWriteValueText(benchmark::State& state)
{
  iplug::IParam p;
  p.SetupDouble("Level", 0.5, 0, 1, 0.0001);
  WDL_StringBuf text;
  for (auto _ : state)
  {
    p.WriteValueText(0.1234, false, text);
    benchmark::DoNotOptimize(text.Get());
  }
}
BENCHMARK(BM_ParamWriteValueText);
}  // namespace
