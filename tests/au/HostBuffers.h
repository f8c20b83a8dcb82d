#pragma once
// A block of audio as a host hands it to Render: non-interleaved float channels in one buffer
// list, and the time stamp of the block's first sample.

#include <cstdint>
#include <vector>

#include "AudioToolbox.h"

struct HostBuffers
{
  // Every sample starts at `fill`, so a test can tell which ones the unit wrote.
  HostBuffers(UInt32 count, UInt32 frames, float fill = 0.0f)
      : data(count, std::vector<float>(frames, fill)),
        storage(AudioBufferListSize(count) / sizeof(uint64_t) + 1)
  {
    list()->mNumberBuffers = count;
    for (UInt32 c = 0; c < count; c++)
      list()->mBuffers[c] = {1, frames * 4, data[c].data()};
  }
  // The list points into `data`: a copy would point into the original's.
  HostBuffers(const HostBuffers&) = delete;
  HostBuffers& operator=(const HostBuffers&) = delete;

  AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(storage.data()); }

  std::vector<std::vector<float>> data;
  std::vector<uint64_t> storage;  // the buffer list, aligned as its pointers need
};

inline AudioTimeStamp SampleTimeStamp(double sampleTime)
{
  AudioTimeStamp ts = {};
  ts.mFlags = kAudioTimeStampSampleTimeValid;
  ts.mSampleTime = sampleTime;
  return ts;
}
