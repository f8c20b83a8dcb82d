#pragma once
// Per-lane settings that the oscillator pass decides at sample times inside a segment and that the
// filter and output passes apply when they reach those samples.
#include <cstdint>

struct DeferredWrite
{
  int64_t mSampleTime;  // sample at which the value applies
  int32_t mTarget;      // lane 0..7, or kEndMarker
  float mValue;
};

// Capacity: writes at the same sample merge by lane, so one entry per lane and sample of the
// longest run plus the end marker is enough for the list never to overflow.
template <int Capacity>
struct DeferredWriteList
{
  static constexpr int32_t kEndMarker = -1;
  static constexpr int kCapacity = Capacity;

  DeferredWrite mEntries[kCapacity];
  int mCount = 0;

  void Clear() { mCount = 0; }  // [audio-thread]

  // [audio-thread] A later write at the same sample and lane replaces the earlier one.
  void Add(int64_t sampleTime, int32_t target, float value)
  {
    bool matched = false;
    for (int i = mCount - 1; i >= 0 && mEntries[i].mSampleTime == sampleTime; --i)
    {
      if (mEntries[i].mTarget == target)
      {
        mEntries[i].mValue = value;
        matched = true;
      }
    }
    if (!matched && mCount < kCapacity)
      mEntries[mCount++] = {sampleTime, target, value};
  }
};
