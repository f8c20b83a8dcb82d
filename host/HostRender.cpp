// quillotron-host render: plays a MIDI file into the plug-in and writes what it renders.

#include "HostCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "CFRunLoop.h"
#include "HostBlockRenderer.h"
#include "HostInterrupt.h"
#include "HostOverwrites.h"
#include "HostRecording.h"
#include "HostedUnit.h"
#include "MidiFileReader.h"
#include "PrintablePath.h"
#include "TextOffOutputs.h"

namespace host
{

namespace
{
constexpr double kProgressAfterSeconds = 5.0;

void ShowProgress(double done, double total)
{
  std::fprintf(stderr, "\rrendering %5.1f / %.1f s", done, total);
  std::fflush(stderr);
}
}  // namespace

int RunRender(const HostOptions& options)
{
  if (int status =
          RefuseOverwrites(options, {{"--out", options.mOutPath}},
                           {{"--midi", options.mMidiPath}, {"--state", options.mStatePath}}))
    return status;
  files::MidiFileContents midi;
  std::string error;
  if (!files::ReadMidiFile(options.mMidiPath, midi, error))
  {
    Say(error);
    return 1;
  }
  const double totalSeconds = midi.mLengthSeconds + options.mTailSeconds;
  if (!(totalSeconds <= kMaxRenderSeconds))
  {
    std::fprintf(stderr,
                 "quillotron-host: %s with its tail lasts %.1f hours; a render may last at most "
                 "%.0f hours\n",
                 files::PrintablePath(options.mMidiPath).c_str(), totalSeconds / 3600.0,
                 kMaxRenderSeconds / 3600.0);
    return 1;
  }

  // Each block goes to the file as soon as it is rendered: memory stays the same for any length.
  // The file takes its path only when whole: a failure or an interrupt leaves what was there.
  InterruptCatcher interrupts;
  const auto totalFrames = static_cast<int64_t>(std::ceil(totalSeconds * options.mSampleRate));
  HostRecording recording;
  if (!recording.Open(options.mOutPath, options.mSampleRate, totalFrames))
    return InterruptCatcher::Caught() ? InterruptCatcher::Report() : 1;  // a FIFO's open waited
  if (!files::KeepTextOffOutputs({&recording.Output()}, error))
  {
    recording.Abandon();
    Say(error);
    return 1;
  }
  std::unique_ptr<HostedUnit> unit = SetUpUnit(options);
  if (!unit)
  {
    recording.Abandon();
    return 1;
  }
  const auto block = static_cast<UInt32>(options.mBlockFrames);
  BlockRenderer renderer(*unit, midi.mMessages, options.mSampleRate, block, &recording);

  const bool showProgress = isatty(STDERR_FILENO) && totalSeconds > kProgressAfterSeconds;
  auto clearProgress = [&]
  {
    if (showProgress)
      std::fprintf(stderr, "\r%*s\r", 40, "");
  };
  auto fail = [&](const std::string& message)
  {
    clearProgress();
    recording.Abandon();
    if (InterruptCatcher::Caught())
      return InterruptCatcher::Report();
    Say(message);
    return 1;
  };

  // The render loop.
  for (int64_t pos = 0; pos < totalFrames; pos += block)
  {
    if (InterruptCatcher::Caught())
      return fail("");
    const auto frames = static_cast<UInt32>(std::min<int64_t>(block, totalFrames - pos));
    if (!renderer.Render(frames, error))
      return fail(error);
    // The plug-in's idle work runs on our main thread between blocks, as a workstation's would.
    CFCompatRunLoopRunDueTimers(CFRunLoopGetMain());
    if (showProgress && (pos / block) % 256 == 0)
      ShowProgress(static_cast<double>(pos) / options.mSampleRate, totalSeconds);
  }
  unit.reset();
  if (InterruptCatcher::Caught())
    return fail("");
  clearProgress();
  if (!recording.Finish())
    return 1;

  renderer.SayRefusedEvents();
  const double seconds = renderer.BusySeconds();
  const double speed = seconds > 0.0 ? totalSeconds / seconds : 0.0;
  const float peak = renderer.Peak();
  const double peakDb = peak > 0.0f ? 20.0 * std::log10(peak) : -INFINITY;
  // The summary first: where standard output holds the audio it goes to standard error, and the
  // speed line stays the last line there, for the benchmarks that read it.
  std::printf("%s: %.2f s, peak %.1f dBFS, %.1fx real time\n",
              files::PrintablePath(options.mOutPath).c_str(), totalSeconds, peakDb, speed);
  std::fflush(stdout);
  std::fprintf(stderr, "rendered %.1f s of audio in %.2f s (%.1fx real time)\n", totalSeconds,
               seconds, speed);
  return 0;
}

}  // namespace host
