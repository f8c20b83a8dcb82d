// What reading the largest MIDI file the host accepts costs: 64 MiB of notes in running status,
// three bytes each, about 22 million messages, in one track and in 16 that interleave. Reports the
// time and the resident memory the read adds at its peak.

#include "MidiFileReader.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using host::files::kMaxMidiFileBytes;

// Up to the host's limit, in one track (format 0) or several (format 1, each on its own channel):
// a note-on, then note-on and note-off pairs in running status with deltas of 0 and 1 tick, so
// that the tracks interleave in time.
std::vector<uint8_t> RunningStatusFile(int tracks)
{
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  const uint8_t format = tracks > 1 ? 1 : 0;
  file.insert(file.end(), {0, format, 0, static_cast<uint8_t>(tracks), 0x01, 0xE0});  // 480 ticks
  const std::vector<uint8_t> endOfTrack = {0x00, 0xFF, 0x2F, 0x00};
  const size_t trackBytes = (kMaxMidiFileBytes - file.size()) / static_cast<size_t>(tracks);
  for (int track = 0; track < tracks; ++track)
  {
    const size_t chunkAt = file.size();
    file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0, 0x00,
                             static_cast<uint8_t>(0x90 | (track % 16)), 60, 100});
    for (uint32_t i = 0; file.size() - chunkAt + 3 + endOfTrack.size() <= trackBytes; ++i)
    {
      const uint8_t key = static_cast<uint8_t>(36 + i / 2 % 48);
      file.insert(file.end(),
                  {static_cast<uint8_t>(i % 2), key, static_cast<uint8_t>(i % 2 ? 0 : 90)});
    }
    file.insert(file.end(), endOfTrack.begin(), endOfTrack.end());
    const uint32_t length = static_cast<uint32_t>(file.size() - chunkAt - 8);
    for (int i = 0; i < 4; ++i)
      file[chunkAt + 4 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  }
  return file;
}

// Kibibytes of the given line ("VmRSS:", "VmHWM:") of /proc/self/status.
long StatusKiB(const std::string& key)
{
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
  {
    long value = 0;
    if (word == key && status >> value)
      return value;
  }
  return 0;
}

// Starts a new resident high-water mark at what is resident now; false where the kernel refuses.
bool ResetPeakResident()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

void BM_ReadLargeRunningStatusFile(benchmark::State& state)
{
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("quillotron-bench-" + std::to_string(::getpid()) + ".mid");
  {
    const std::vector<uint8_t> bytes = RunningStatusFile(static_cast<int>(state.range(0)));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  size_t messages = 0;
  long peakAddedKiB = 0;
  const bool peakKnown = ResetPeakResident();
  for (auto _ : state)
  {
    const long before = StatusKiB("VmRSS:");
    ResetPeakResident();
    {
      host::files::MidiFileContents contents;
      std::string error;
      if (!host::files::ReadMidiFile(path.string(), contents, error))
      {
        state.SkipWithError(error.c_str());
        break;
      }
      messages = contents.mMessages.size();
      benchmark::DoNotOptimize(contents.mMessages.data());
    }
    peakAddedKiB = std::max(peakAddedKiB, StatusKiB("VmHWM:") - before);
  }
  std::filesystem::remove(path);
  state.counters["messages"] = static_cast<double>(messages);
  if (peakKnown)
    state.counters["peak_resident_MiB"] = static_cast<double>(peakAddedKiB) / 1024.0;
}
BENCHMARK(BM_ReadLargeRunningStatusFile)->Arg(1)->Arg(16)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
