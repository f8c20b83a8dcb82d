// quillotron-host render: plays a MIDI file into the plug-in and writes what it renders.

#include "HostCommands.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "HostInterrupt.h"
#include "HostMidiFile.h"
#include "HostedUnit.h"
#include "SameFile.h"
#include "WavFileWriter.h"

namespace host
{

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kChannels = 2;
constexpr double kProgressAfterSeconds = 5.0;

// A two-buffer list the host owns, pointing into its own block buffers.
struct StereoBufferList
{
  UInt32 mNumberBuffers = kChannels;
  AudioBuffer mBuffers[kChannels];
};

void ShowProgress(double done, double total)
{
  std::fprintf(stderr, "\rrendering %5.1f / %.1f s", done, total);
  std::fflush(stderr);
}
}  // namespace

int RunRender(const HostOptions& options)
{
  const std::string overwritten =
      files::OutputOverInput({{"--out", options.mOutPath}},
                             {{"--midi", options.mMidiPath}, {"--state", options.mStatePath}});
  if (!overwritten.empty())
  {
    std::fprintf(stderr, "quillotron-host: %s\n", overwritten.c_str());
    return 2;
  }
  std::vector<MidiFileEvent> events;
  double midiSeconds = 0.0;
  std::string error;
  if (!ReadMidiFileEvents(options.mMidiPath, events, midiSeconds, error))
  {
    std::fprintf(stderr, "quillotron-host: %s\n", error.c_str());
    return 1;
  }
  const double totalSeconds = midiSeconds + options.mTailSeconds;
  if (!(totalSeconds <= kMaxRenderSeconds))
  {
    std::fprintf(stderr,
                 "quillotron-host: %s with its tail lasts %.1f hours; a render may last at most "
                 "%.0f hours\n",
                 options.mMidiPath.c_str(), totalSeconds / 3600.0, kMaxRenderSeconds / 3600.0);
    return 1;
  }

  if (options.mHasSeed)
    std::srand(options.mSeed);
  std::unique_ptr<HostedUnit> unit = OpenUnitOrSay(options);
  if (!unit)
    return 1;
  const UInt32 block = static_cast<UInt32>(options.mBlockFrames);
  if (OSStatus status = unit->Configure(options.mSampleRate, block, kChannels))
  {
    std::fprintf(stderr,
                 "quillotron-host: the plug-in refused the format (%g Hz, %u frames, status %d)\n",
                 options.mSampleRate, block, static_cast<int>(status));
    return 1;
  }
  if (!options.mStatePath.empty() && RestoreStateFile(*unit, options.mStatePath) != 0)
    return 1;
  if (ApplySettings(*unit, options) != 0)
    return 1;
  if (OSStatus status = unit->Initialize())
  {
    std::fprintf(stderr, "quillotron-host: the plug-in failed to initialize (status %d)\n",
                 static_cast<int>(status));
    return 1;
  }

  // Each block goes to the file as soon as it is rendered: memory stays the same for any length.
  // The file takes its path only when whole: a failure or an interrupt leaves what was there.
  const int64_t totalFrames = static_cast<int64_t>(std::ceil(totalSeconds * options.mSampleRate));
  InterruptCatcher interrupts;
  files::WavFileWriter writer;
  if (!writer.Open(options.mOutPath, static_cast<int>(options.mSampleRate), kChannels, error,
                   totalFrames))
  {
    if (InterruptCatcher::Caught())  // an open that waited for a FIFO's reader
      return InterruptCatcher::Report();
    std::fprintf(stderr, "quillotron-host: %s\n", error.c_str());
    return 1;
  }
  const bool showProgress = isatty(STDERR_FILENO) && totalSeconds > kProgressAfterSeconds;
  auto clearProgress = [&]
  {
    if (showProgress)
      std::fprintf(stderr, "\r%*s\r", 40, "");
  };
  auto fail = [&](const std::string& message)
  {
    clearProgress();
    writer.Abandon();
    if (InterruptCatcher::Caught())
      return InterruptCatcher::Report();
    std::fprintf(stderr, "quillotron-host: %s\n", message.c_str());
    return 1;
  };

  std::vector<float> left(block), right(block), interleaved(size_t{block} * kChannels);
  size_t next = 0;
  int refusedEvents = 0;  // a unit without MIDI, or one whose queue for the next block is full
  AudioTimeStamp timeStamp = {};
  timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  float peak = 0.0f;
  Clock::duration busy{};  // in the unit's render calls and the writer
  for (int64_t pos = 0; pos < totalFrames; pos += block)
  {
    if (InterruptCatcher::Caught())
      return fail("");
    const UInt32 frames = static_cast<UInt32>(std::min<int64_t>(block, totalFrames - pos));
    // Every event is delivered in the block that holds its sample, at its offset in that block.
    for (; next < events.size(); next++)
    {
      const int64_t at =
          static_cast<int64_t>(std::llround(events[next].mSeconds * options.mSampleRate));
      if (at >= pos + frames)
        break;
      const UInt32 offset = static_cast<UInt32>(std::max<int64_t>(0, at - pos));
      const files::MidiMessageBytes& bytes = events[next].mBytes;
      if (bytes.empty())
        continue;
      const OSStatus status = bytes[0] == 0xF0
                                  ? unit->SysEx(bytes.data(), static_cast<UInt32>(bytes.size()))
                                  : unit->MIDIEvent(bytes[0], bytes.size() > 1 ? bytes[1] : 0,
                                                    bytes.size() > 2 ? bytes[2] : 0, offset);
      if (status != noErr)
        refusedEvents++;
    }

    const Clock::time_point started = Clock::now();
    StereoBufferList list;
    list.mBuffers[0] = {1, frames * static_cast<UInt32>(sizeof(float)), left.data()};
    list.mBuffers[1] = {1, frames * static_cast<UInt32>(sizeof(float)), right.data()};
    AudioUnitRenderActionFlags flags = 0;
    timeStamp.mSampleTime = static_cast<Float64>(pos);
    if (OSStatus status =
            unit->Render(&flags, &timeStamp, 0, frames, reinterpret_cast<AudioBufferList*>(&list)))
      return fail("render failed at frame " + std::to_string(pos) + " (status " +
                  std::to_string(status) + ")");
    const auto* l = static_cast<const float*>(list.mBuffers[0].mData);
    const auto* r = static_cast<const float*>(list.mBuffers[1].mData);
    for (UInt32 i = 0; i < frames; i++)
    {
      interleaved[i * kChannels] = l[i];
      interleaved[i * kChannels + 1] = r[i];
      peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
    }
    if (!writer.Write(interleaved.data(), frames, error))
      return fail(error);
    busy += Clock::now() - started;
    // The plug-in's idle work runs on our main thread between blocks, as a workstation's would.
    CFCompatRunLoopRunDueTimers(CFRunLoopGetMain());
    if (showProgress && (pos / block) % 256 == 0)
      ShowProgress(static_cast<double>(pos) / options.mSampleRate, totalSeconds);
  }
  unit.reset();
  if (InterruptCatcher::Caught() || !writer.Close(error))
    return fail(error);
  clearProgress();

  if (refusedEvents > 0)
    std::fprintf(stderr, "quillotron-host: the plug-in refused %d of the file's MIDI events\n",
                 refusedEvents);
  const double seconds = std::chrono::duration<double>(busy).count();
  const double speed = seconds > 0.0 ? totalSeconds / seconds : 0.0;
  std::fprintf(stderr, "rendered %.1f s of audio in %.2f s (%.1fx real time)\n", totalSeconds,
               seconds, speed);
  const double peakDb = peak > 0.0f ? 20.0 * std::log10(peak) : -INFINITY;
  std::printf("%s: %.2f s, peak %.1f dBFS, %.1fx real time\n", options.mOutPath.c_str(),
              totalSeconds, peakDb, speed);
  return 0;
}

}  // namespace host
