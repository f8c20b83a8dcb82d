// The voices' input ramps: set by commands, advanced once per block.
#include "VoiceAllocator.h"

namespace iplug
{

void VoiceAllocator::SetRamp(int voice, EVoiceInput input, double target, int32_t length,
                             int offset)
{
  // Commands are applied before the block's ramps advance, so the value the ramp leaves from is
  // the one the input reached at the end of the previous block.
  Ramp& ramp = mRamps[voice][input];
  const double from = mVoices[voice]->mInputs[input].mEndValue;
  ramp.mTarget = target;
  ramp.mLength = length;
  ramp.mRemaining = length;
  ramp.mStartOffset = offset;
  ramp.mStep = length > 0 ? (target - from) / length : 0.;
}

void VoiceAllocator::AdvanceRamps(int blockSize)
{
  const int64_t n = blockSize;
  for (int voice = 0; voice < VoiceCount(); ++voice)
  {
    for (int i = 0; i < kNumVoiceInputs; ++i)
    {
      VoiceInput& input = mVoices[voice]->mInputs[i];
      Ramp& ramp = mRamps[voice][i];
      input.mStartValue = input.mEndValue;
      int64_t offset = 0;
      if (ramp.mStartOffset >= 0)
      {
        offset = ramp.mStartOffset;
        ramp.mStartOffset = -1;
      }
      else if (ramp.mRemaining <= 0)
      {
        input.mFirstSample = input.mLastSample = 0;
        continue;
      }
      input.mFirstSample = static_cast<int32_t>(offset);
      // A ramp ends in this block only when its last sample does, wherever in the block it began;
      // otherwise it carries what is left into the next block.
      if (offset + ramp.mRemaining <= n)
      {
        input.mEndValue = ramp.mTarget;
        input.mLastSample = static_cast<int32_t>(offset + ramp.mRemaining);
        ramp.mRemaining = 0;
      }
      else
      {
        input.mEndValue = input.mStartValue + ramp.mStep * static_cast<double>(n - offset);
        input.mLastSample = static_cast<int32_t>(n);
        ramp.mRemaining -= static_cast<int32_t>(n - offset);
      }
    }
  }
}

}  // namespace iplug
