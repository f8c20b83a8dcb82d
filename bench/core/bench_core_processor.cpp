// The per-render work of the processor base (binding, conversion to the host's floats, the
// bypass delay line) and the state chunk of an instrument-sized plug-in.

#include <benchmark/benchmark.h>

#include <vector>

#include "IPlugProcessor.h"
#include "IPluginBase.h"

namespace
{
using namespace iplug;

// Measures the processor base with as little plug-in work as possible. StereoProcessor supplies a
// trivial render, and two benchmarks drive it through the host-buffer calls, one rendering and one
// bypassing. Block size, latency and connections are set up before the timed loop, while binding
// is repeated inside it as for each host render. The last benchmark writes and reads back a
// plug-in's state.
class StereoProcessor : public IPlugProcessor
{
public:
  explicit StereoProcessor(const char* io) : IPlugProcessor(Setup(io)) {}
  // Static because it runs to build the base class's argument, before the object itself exists.
  static IPluginSetup Setup(const char* io)
  {
    IPluginSetup setup;
    setup.mChannelIOText = io;
    return setup;
  }
  bool EmitMidiMsg(const IMidiMsg&) override { return true; }
  // Writes a cheap ramp, reaching 0.511 at frame 511, so the time measured is mostly the base's
  // own. It writes two outputs unconditionally, so the channel text must provide them.
  void RenderBlock(double**, double** outputs, int frames) override
  {
    for (int c = 0; c < 2; ++c)
      for (int f = 0; f < frames; ++f)
        outputs[c][f] = 0.001 * f;
  }
};

void BM_RenderToHostBuffers(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  StereoProcessor processor("0-2");
  processor.ApplyBlockSize(frames);
  processor.MarkChannelsConnected(kOutput, 0, 2, true);
  std::vector<float> left(frames), right(frames);
  float* buffers[] = {left.data(), right.data()};
  for (auto _ : state)
  {
    processor.BindHostBuffers(kOutput, 0, 2, buffers, frames);
    processor.RenderToHostBuffers(frames);
    benchmark::DoNotOptimize(left.data());
  }
  // Counts frames, not samples: a stereo block of 64 adds 64 items.
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_RenderToHostBuffers)->Arg(64)->Arg(512);

void BM_BypassThroughDelayLine(benchmark::State& state)
{
  const int frames = 512;
  StereoProcessor processor("2-2");
  processor.ApplyBlockSize(frames);
  // The argument is the latency in frames: 0 gives the bypass cost without delay, 256 a delay of
  // half a block.
  processor.ChangeLatency(static_cast<int>(state.range(0)));
  processor.InstallDelayCompensation(2);
  processor.MarkChannelsConnected(kInput, 0, 2, true);
  processor.MarkChannelsConnected(kOutput, 0, 2, true);
  std::vector<float> inL(frames, 0.5f), inR(frames, -0.5f), outL(frames), outR(frames);
  float* inputs[] = {inL.data(), inR.data()};
  float* outputs[] = {outL.data(), outR.data()};
  for (auto _ : state)
  {
    processor.BindHostBuffers(kInput, 0, 2, inputs, frames);
    processor.BindHostBuffers(kOutput, 0, 2, outputs, frames);
    processor.BypassToHostBuffers(frames);
    benchmark::DoNotOptimize(outL.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_BypassThroughDelayLine)->Arg(0)->Arg(256);

class InstrumentSizedPlugin : public IPluginBase
{
public:
  InstrumentSizedPlugin() : IPluginBase(89, 32) {}
  void BeginParamGestureFromEditor(int) override {}
  void EndParamGestureFromEditor(int) override {}
};

void BM_StateChunkRoundTrip(benchmark::State& state)
{
  InstrumentSizedPlugin plugin;
  for (auto _ : state)
  {
    // A new chunk each pass keeps the state from piling up, and makes its allocation part of the
    // measured time.
    IDataChunk chunk;
    plugin.WriteState(chunk);
    benchmark::DoNotOptimize(plugin.ReadState(chunk, 0));
  }
}
BENCHMARK(BM_StateChunkRoundTrip);

}  // namespace
