/*
 * Delays each active channel by mLength frames through a ring buffer that holds the channels one
 * after another; Process does nothing until Resize has succeeded with a positive length.
 */
#include "ILatencyDelayLine.h"

#include <cstdint>
#include <cstring>

namespace iplug
{

bool ILatencyDelayLine::Resize(int length)
{
  if (length < 0 || mChannels < 0)
    return false;
  const int64_t count = static_cast<int64_t>(length) * mChannels;
  if (count > INT32_MAX / static_cast<int64_t>(sizeof(double)))
    return false;
  mBuffer.Resize(static_cast<int>(count), true);
  if (mBuffer.GetSize() != count)
    return false;
  if (count > 0)
    std::memset(mBuffer.Get(), 0, sizeof(double) * static_cast<size_t>(count));
  mLength = length;
  mWritePos = 0;
  return true;
}

void ILatencyDelayLine::Process(double** inputs, double** outputs, int frames)
{
  if (mLength <= 0 || !mBuffer.Get())
    return;
  double* ring = mBuffer.Get();
  for (int f = 0; f < frames; ++f)
  {
    for (int c = 0; c < mActiveChannels; ++c)
    {
      // The input is read before the output is written, so both may be the same buffer. With
      // length 3, frame 0 comes out at frame 3, after three zeros from the cleared ring.
      double& slot = ring[c * mLength + mWritePos];
      const double in = inputs[c][f];
      outputs[c][f] = slot;
      slot = in;
    }
    if (++mWritePos >= mLength)
      mWritePos = 0;
  }
}

}  // namespace iplug
