#pragma once
// The processor's copy of the host's musical time, refreshed by the host binding once per render.
// -1 means the host did not say.

#include <cstdint>

namespace iplug
{

struct IHostTransport
{
  double mBeatsPerMinute = 120.0;
  double mSamplePosition = -1.0;  // block start in the host's timeline
  double mBeatPosition = -1.0;
  double mBarStartBeat = -1.0;  // beat position of the current bar's first beat
  double mLoopStartBeat = -1.0;
  double mLoopEndBeat = -1.0;
  int32_t mMeterNumerator = 4;
  int32_t mMeterDenominator = 4;
  bool mIsPlaying = false;
  bool mIsLooping = false;
};

}  // namespace iplug
