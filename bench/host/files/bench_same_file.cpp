// What deciding that no output overwrites another, an input or the plug-in costs for an editor
// script's many outputs: 1,000 and 8,000 distinct files in one folder, not there yet (each keyed
// by its folder and name) or there already (by its device and inode), with the plug-in in a small
// bundle. Reports the time for the walk of the bundle and the check together.

#include "SameFile.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

void BM_DecideOutputs(benchmark::State& state)
{
  const auto outputCount = static_cast<size_t>(state.range(0));
  const bool outputsExist = state.range(1) != 0;
  const fs::path folder =
      fs::temp_directory_path() / ("quillotron-bench-" + std::to_string(::getpid()) + "-outputs");
  fs::remove_all(folder);
  const fs::path bundle = folder / "Copy.component";
  const fs::path module = bundle / "Contents" / "MacOS" / "Copy";
  fs::create_directories(module.parent_path());
  fs::create_directories(bundle / "Contents" / "Resources");
  fs::create_directories(folder / "out");
  for (const fs::path& file :
       {module, bundle / "Contents" / "Info.plist", bundle / "Contents" / "Resources" / "font.ttf",
        folder / "song.mid", folder / "script.txt"})
    std::ofstream(file) << file.filename().string();

  const std::vector<host::files::OptionPath> inputs = {
      {"--midi", folder / "song.mid"}, {"--state", ""}, {"--script", folder / "script.txt"}};
  std::vector<host::files::OptionPath> outputs = {{"--out", ""}, {"--shot", ""}, {"--log", ""}};
  for (size_t i = 0; i < outputCount; ++i)
  {
    const fs::path path = folder / "out" / (std::to_string(i) + ".json");
    if (outputsExist)
      std::ofstream(path) << "{}";
    outputs.push_back({"script.txt:" + std::to_string(i + 1) + ": params", path});
  }

  for (auto _ : state)
  {
    const std::string refusal = host::files::OutputOverInput(
        outputs, inputs, host::files::FindPluginFiles("--plugin", module, bundle));
    if (!refusal.empty())
    {
      state.SkipWithError(refusal.c_str());
      break;
    }
  }
  fs::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(outputCount));
}
BENCHMARK(BM_DecideOutputs)
    ->ArgNames({"outputs", "exist"})
    ->ArgsProduct({{1000, 8000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
