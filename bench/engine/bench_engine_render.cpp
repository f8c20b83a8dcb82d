// Rendering cost: four sustained voices at 48 kHz with the reverb on, in host blocks of 64, 512
// and 4096 frames, on each render path the processor runs; the idle engine; the waveform preview
// the plug-in computes after every block. The "audio_x" counter is seconds of audio per second
// of one core, i.e. times real time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "SynthEngine.h"
#include "SynthMeters.h"
#include "SynthOscillator.h"
#include "SynthTables.h"
#include "SynthWaveRows.h"

namespace
{
constexpr double kSampleRate = 48000.;
constexpr int kSeconds = 10;

std::unique_ptr<SynthEngine> MakeSoundingEngine(int voices, std::optional<ERenderPath> path = {})
{
  std::srand(1);
  auto e = SynthEngine::Create();
  SynthEngine::ApplySampleRate(e.get(), kSampleRate);
  if (path)
    SynthEngine::SetRenderPath(e.get(), *path);
  SynthEngine::SetParam(e.get(), kParamReverbAmount, 0.5);  // reverb on
  for (int v = 0; v < voices; ++v)
    SynthEngine::QueueMidi(e.get(), 0, 0x90, static_cast<uint8_t>(48 + 7 * v), 100);
  return e;
}

void RenderSeconds(benchmark::State& state, SynthEngine* e, int block, bool preview)
{
  std::vector<double> left(block), right(block), scopeLeft(kScopePoints), scopeRight(kScopePoints);
  const int frames = static_cast<int>(kSampleRate) * kSeconds;
  for (auto _ : state)
  {
    for (int done = 0; done < frames; done += block)
    {
      SynthEngine::Render(e, left.data(), right.data(), block);
      if (preview)
        SynthEngine::RenderWavePreview(e, scopeLeft.data(), scopeRight.data(), kScopePoints);
    }
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["audio_x"] = benchmark::Counter(kSeconds * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

// Args: block frames, path (0 scalar, 1 AVX2, 2 AVX-512).
void BM_FourVoices(benchmark::State& state)
{
  const auto path = static_cast<ERenderPath>(state.range(1));
  if (!RenderPathSupported(path))
  {
    state.SkipWithError("the processor cannot run this path");
    return;
  }
  auto e = MakeSoundingEngine(4, path);
  RenderSeconds(state, e.get(), static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_FourVoices)->ArgsProduct({{64, 512, 4096}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void BM_Idle(benchmark::State& state)
{
  auto e = MakeSoundingEngine(0, ERenderPath::kScalar);
  RenderSeconds(state, e.get(), 512, false);
}
BENCHMARK(BM_Idle)->Unit(benchmark::kMillisecond);

// The plug-in's block: render, then the 512-point preview. Arg: 1 with a moving wave (a fast
// SHAPING LFO changes the preview every block), 0 with a steady one.
void BM_FourVoicesWithPreview64(benchmark::State& state)
{
  auto e = MakeSoundingEngine(4);  // on the path the engine chooses
  if (state.range(0))
  {
    SynthEngine::SetParam(e.get(), kParamShapingLfoAmount, 1.);  // SHAPING LFO amount
    SynthEngine::SetParam(e.get(), kParamShapingLfoRate, 1.);    // at 20 Hz
  }
  RenderSeconds(state, e.get(), 64, true);
}
BENCHMARK(BM_FourVoicesWithPreview64)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Building the composed wave rows, part of creating the first engine of a process.
void BM_ComposeWaveRows(benchmark::State& state)
{
  const SynthTables* tables = AcquireSynthTables();
  for (auto _ : state)
    ReleaseSynthWaveRows(AcquireSynthWaveRows(*tables));
  ReleaseSynthTables(tables);
}
BENCHMARK(BM_ComposeWaveRows)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
