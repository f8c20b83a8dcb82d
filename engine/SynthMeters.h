#pragma once
// What the editor's meters and scope show, as packets of fixed layout: the render thread packs
// them, ring queues carry them whole to the main thread, the controls unpack them.
#include <cstddef>
#include <cstdint>

struct SynthEngine;

// One modulation meter: the group's level on both channels of the last started voice.
struct IMeterPacket
{
  int32_t mControlTag;    // 3 + group number
  int32_t mChannelCount;  // 5
  int32_t mFirstChannel;  // 0
  float mValues[5];       // left level, right level, AMP envelope, 0, 0
};
static_assert(sizeof(IMeterPacket) == 32);
static_assert(offsetof(IMeterPacket, mValues) == 12);

inline constexpr int kScopePoints = 512;

// The waveform preview of both channels.
struct IScopePacket
{
  int32_t mControlTag;    // 1
  int32_t mChannelCount;  // 2
  int32_t mFirstChannel;  // 0
  float mSamples[2][kScopePoints];
};
static_assert(sizeof(IScopePacket) == 4108);
static_assert(offsetof(IScopePacket, mSamples) == 12);
static_assert(offsetof(IScopePacket, mSamples[1]) == 2060);

inline constexpr int32_t kFirstMeterControlTag = 3;
inline constexpr int32_t kScopeControlTag = 1;

// [audio-thread] The meter packet of a group (0..5), from SynthEngine::GetModulationLevel.
IMeterPacket MakeMeterPacket(SynthEngine* engine, int group);

// Render-thread memory of the last preview's shape (before the AMP level scales it), so an
// unchanged wave is copied rather than computed again on every block.
struct WavePreviewCache
{
  struct Key
  {
    int32_t mSaturationRow, mSaturationRiseRow, mShapingRow, mShapingRiseRow;
    float mRise, mDepth, mModulatorStep;
    int32_t mPeriod;
    bool mSine;
    bool operator==(const Key&) const = default;
  };
  bool mValid[2] = {false, false};
  int mPoints = 0;
  Key mKeys[2] = {};
  float mShape[2][kScopePoints] = {};
};

// [audio-thread] Points 0..count-1 of the `points` of one channel's preview shape (one FM period,
// before the AMP level scales it). The AVX2 build gives the same bits.
void ComputePreviewShape(const SynthEngine& e, const WavePreviewCache::Key& key, float* shape,
                         int count, int points);
// [audio-thread] The same for points first..count-1 only.
void ComputePreviewShapeRange(const SynthEngine& e, const WavePreviewCache::Key& key, float* shape,
                              int first, int count, int points);
void ComputePreviewShapeAvx2(const SynthEngine& e, const WavePreviewCache::Key& key, float* shape,
                             int count, int points);
