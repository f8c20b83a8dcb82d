// The render call: note events at their sample times, segments between them, and the reverb.
#include <algorithm>
#include <cmath>
#include <xmmintrin.h>

#include "PlateReverb.h"
#include "SynthEngine.h"
#include "SynthPasses.h"
#include "SynthVoices.h"

namespace
{
// Smoothers and the reverb tail decay towards zero; subnormal numbers there cost many times a
// normal operation. Flush them for the render only and give the caller its own mode back.
class ScopedFlushToZero
{
public:
  ScopedFlushToZero() : mSaved(_mm_getcsr())
  {
    _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
  }
  ~ScopedFlushToZero() { _mm_setcsr(mSaved); }
  ScopedFlushToZero(const ScopedFlushToZero&) = delete;
  ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned mSaved;
};

// Takes the events queued so far; their times are clamped into [start, end) and made
// non-decreasing, so a stray offset can neither stretch a segment nor reorder the notes.
// Returns the number taken; the end marker follows them.
int TakeBlockEvents(SynthEngine& e, int64_t start, int64_t end)
{
  int count = 0;
  int64_t earliest = start;
  SynthNoteEvent event;
  while (count < static_cast<int>(SynthNoteQueue::kCapacity) && e.mNoteEvents.Pop(event))
  {
    event.mSampleTime = std::clamp(event.mSampleTime, earliest, end - 1);
    earliest = event.mSampleTime;
    e.mBlockEvents[count++] = event;
  }
  e.mBlockEvents[count] = {end, 0, 0, 0.f};
  return count;
}

bool AllVoicesIdle(SynthEngine& e)
{
  for (int v = 0; v < kNumVoiceSlots; ++v)
  {
    if (GetEnvelope(e.mEnvelopes, v, kGroupAmp).mStage != kStageIdle)
      return false;
  }
  return true;
}

SegmentSettings LoadSegmentSettings(const SynthEngine& e)
{
  const FmRatio fm = e.LoadFmRatio();
  return {fm, ModulatorStep(fm), e.mWaveformSine.Load(), static_cast<float>(e.mResonance.Load()),
          e.mDrive.Load()};
}

void RenderSegments(SynthEngine& e, double* left, double* right, int eventCount, int64_t end)
{
  const SynthNoteEvent* event = e.mBlockEvents;
  const SynthNoteEvent* lastEvent = e.mBlockEvents + eventCount;
  int64_t now = e.mSampleCounter.Load();
  while (now < end)
  {
    const SegmentSettings s = LoadSegmentSettings(e);
    for (; event < lastEvent && event->mSampleTime == now; ++event)
    {
      if (event->mType == SynthNoteEvent::kNoteOn)
        ApplyNoteOn(e, s, event->mKey, event->mVelocity, now);
      else
        ApplyNoteOff(e, event->mKey);
    }
    // The segment runs to the next event, in runs that fit the oscillator and filter buffers.
    // Nothing carries from one run to the next that would not carry inside a run, so the
    // output does not depend on where runs (or render calls) begin and end.
    const int64_t segmentEnd = event->mSampleTime;
    while (now < segmentEnd)
    {
      const int frames = static_cast<int>(std::min<int64_t>(segmentEnd - now, kRunFrames));
      e.mFilterWrites.Clear();
      e.mAmpWrites.Clear();
      e.mPasses.mRun(e, s, frames, left, right);
      e.mFilterWrites.Add(now + frames, LaneWriteList::kEndMarker, 0.f);
      e.mAmpWrites.Add(now + frames, LaneWriteList::kEndMarker, 0.f);
      left += frames;
      right += frames;
      now += frames;
    }
    // The passes reduce the cycle count as soon as it reaches the period; this is exact and
    // changes nothing then, and keeps the count within one period whatever the passes do.
    const float period = static_cast<float>(s.mFm.mPeriod);
    for (float& cycles : e.mLanes.mCycles)
      cycles = std::fmod(cycles, period);
  }
}
}  // namespace

bool SynthEngine::Render(SynthEngine* e, double* left, double* right, int frames)
{
  if (frames <= 0 || !left || !right)
    return false;
  std::fill(left, left + frames, 0.);
  std::fill(right, right + frames, 0.);
  const float sampleRate = e->mSampleRate.Load();
  if (!(sampleRate > 0.f))
    return false;

  ScopedFlushToZero flushToZero;
  if (sampleRate != e->mRenderedSampleRate)
  {
    RederiveBaseIncrements(*e, sampleRate);
    e->mRenderedSampleRate = sampleRate;
  }
  const int64_t start = e->mSampleCounter.Load();
  const int64_t end = start + frames;
  const int eventCount = TakeBlockEvents(*e, start, end);
  // Idle and nothing to start: only the reverb tail sounds, and time stands still.
  if (eventCount > 0 || !AllVoicesIdle(*e))
    RenderSegments(*e, left, right, eventCount, end);
  e->mReverb->Process(e->mReverbAmount.Load(), e->mReverbInLow1, e->mReverbInLow2, left, right,
                      frames);
  return true;
}
