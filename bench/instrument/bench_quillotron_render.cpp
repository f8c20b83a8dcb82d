// The plug-in class's block: the engine's render plus meter packets and the waveform preview,
// at the host block sizes that make the preview's share of the work largest, on each render path
// the processor runs. The "audio_x" counter is seconds of audio per second of one core, i.e.
// times real time.

#include <benchmark/benchmark.h>

#include <vector>

#include "Quillotron.h"
#include "SynthEngine.h"

namespace
{
// Four held notes with the reverb on; the queues are drained as an idle tick would, so they never fill.
// Args: block frames; 1 for a moving wave (a fast stereo SHAPING LFO changes the preview on
// every block, so none of it can be reused), 0 for a steady one; the path (0 plain, 1 AVX2,
// 2 AVX-512).
void BM_QuillotronRenderBlock(benchmark::State& state)
{
  const int frames = static_cast<int>(state.range(0));
  Quillotron plug(iplug::InstanceInfo{});
  if (!SynthEngine::SetRenderPath(plug.GetEngine(), static_cast<ERenderPath>(state.range(2))))
  {
    state.SkipWithError("the processor cannot run this path");
    return;
  }
  plug.DoInitialize();
  plug.SetParamFromEditor(kParamReverbAmount, 0.5);  // reverb on
  if (state.range(1))
  {
    plug.SetParamFromEditor(kParamShapingLfoAmount, 1.0);  // SHAPING LFO amount
    plug.SetParamFromEditor(kParamShapingLfoRate, 1.0);    // and rate
  }
  for (int note : {48, 55, 60, 64})
    plug.ReceiveMidiMsg({0, 0x90, static_cast<uint8_t>(note), 100});
  std::vector<double> left(frames), right(frames);
  double* outputs[2] = {left.data(), right.data()};
  int64_t rendered = 0;
  for (auto _ : state)
  {
    plug.RenderBlock(nullptr, outputs, frames);
    benchmark::DoNotOptimize(left.data());
    rendered += frames;
    if (rendered % 960 < frames)  // about every 20 ms of audio at 48 kHz
      plug.OnPeriodicIdle();
  }
  state.SetItemsProcessed(rendered);
  state.counters["audio_x"] =
      benchmark::Counter(static_cast<double>(rendered) / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuillotronRenderBlock)
    ->ArgsProduct({{64, 512, 4096}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
