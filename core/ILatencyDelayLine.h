#pragma once
// Delays the first mActiveChannels inputs by mLength frames on their way to the outputs, so that
// a bypassed plug-in keeps the latency it reports to the host.

#include "WDLHeapBuf.h"

namespace iplug
{

struct ILatencyDelayLine
{
  // [main-thread] Sizes the ring to length frames of every channel, zeroed, write position 0.
  // Returns false (nothing changed) for a negative length or when memory ran out.
  bool Resize(int length);

  // [audio-thread] Output c receives input c of mLength frames earlier (0 at first). Input c is
  // read before output c is written, so a channel processed in place keeps its samples.
  void Process(double** inputs, double** outputs, int frames);

  WDL_TypedBuf<double> mBuffer;  // channel c occupies [c * mLength, (c + 1) * mLength)
  int mChannels = 0;             // channels held
  int mActiveChannels = 0;       // how many of them are delayed
  int mWritePos = 0;
  int mLength = 0;  // the latency in frames
};

}  // namespace iplug
