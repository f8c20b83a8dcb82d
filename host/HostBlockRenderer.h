#pragma once
// One block after another from a unit, the same for every command that plays one: each event of a
// MIDI file reaches the unit in the block that holds its sample, a channel message at its offset
// in that block and a system-exclusive message whole before it; then the unit renders the block,
// and the block goes, interleaved, to the recording when there is one. The events the unit refuses
// are counted. The buffers are made once, so rendering a block allocates nothing.
//
// This host renders on its main thread, between its timers, as the render thread of a workstation
// would: every call [main-thread].

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "HostRecording.h"
#include "HostedUnit.h"
#include "MidiFileReader.h"

namespace host
{

class BlockRenderer
{
public:
  // The unit, the events (in time order) and the recording (null for none) are borrowed and
  // outlive this.
  BlockRenderer(HostedUnit& unit, const std::vector<files::MidiFileMessage>& events,
                double sampleRate, UInt32 blockFrames, HostRecording* recording);

  // The events play again from their start each time `frames` have passed since their pass
  // began and all of them have been sent (--loop); 0 plays them once.
  void LoopEvery(int64_t frames) { mLoopFrames = frames; }

  // Renders the next `frames`, 1 to the block size; false with a message in error when the unit or
  // the recording fails.
  bool Render(UInt32 frames, std::string& error);

  int64_t RenderedFrames() const { return mRendered; }
  float Peak() const { return mPeak; }  // the largest magnitude rendered
  // Seconds spent in the unit's render calls and the recording's writes.
  double BusySeconds() const { return std::chrono::duration<double>(mBusy).count(); }
  // Says on standard error how many of the events sent the unit refused, when it refused any.
  void SayRefusedEvents() const;

private:
  void SendEvents(UInt32 frames);  // those that fall in the next `frames`

  HostedUnit& mUnit;
  const std::vector<files::MidiFileMessage>& mEvents;
  HostRecording* mRecording;
  const double mSampleRate;
  std::vector<float> mLeft, mRight, mInterleaved;  // one block each
  size_t mNextEvent = 0;
  int64_t mLoopFrames = 0;
  int64_t mLoopStart = 0;  // where the events' current pass began
  int64_t mRendered = 0;
  int mSent = 0;     // events sent, each pass of a loop counted again
  int mRefused = 0;  // by a unit without MIDI, or one whose queue for the next block is full
  float mPeak = 0.0f;
  std::chrono::steady_clock::duration mBusy{};
};

}  // namespace host
