#include "SynthFilter.h"

namespace
{
// Applies every write up to sample time `t` to `target`; the end marker has no lane.
const DeferredWrite* ApplyWrites(const DeferredWrite* w, const DeferredWrite* end, int64_t t, float* target)
{
  for (; w < end && w->mSampleTime <= t; ++w)
  {
    if (w->mTarget >= 0 && w->mTarget < kNumLanes)
      target[w->mTarget] = w->mValue;
  }
  return w;
}

float Abs(float x) { return x < 0.f ? -x : x; }
} // namespace

void RunFilterPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames)
{
  OutputLaneState& o = e.mOut;
  const float res = s.mResonance;
  const float* x = e.mOscOutput.get();
  float* y = e.mFilterOutput.get();
  const DeferredWrite* write = e.mFilterWrites.mEntries;
  const DeferredWrite* writesEnd = write + e.mFilterWrites.mCount;
  for (int i = 0; i < frames; ++i)
  {
    write = ApplyWrites(write, writesEnd, start + i, o.mFilterCoef);
    for (int step = 0; step < 4; ++step, x += kNumLanes)
    {
      for (int l = 0; l < kNumLanes; ++l)
      {
        const float k = o.mFilterCoef[l];
        o.mStage1[l] += k * (x[l] - res * (o.mStage4[l] - o.mStage1[l]) - o.mStage1[l]);
        o.mStage2[l] += k * (o.mStage1[l] - o.mStage2[l]);
        o.mStage3[l] += k * (o.mStage2[l] - o.mStage3[l]);
        o.mStage4[l] += k * (o.mStage3[l] - o.mStage4[l]);
      }
      if (step == 1 || step == 3)
      {
        for (int l = 0; l < kNumLanes; ++l)
          y[l] = o.mStage4[l];
        y += kNumLanes;
      }
    }
  }
}

void RunOutputPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames, double* left, double* right)
{
  OutputLaneState& o = e.mOut;
  const double d = s.mDrive;
  // From 10.01 at no drive (nearly linear below 10) down to 0.01 at full drive (a hard knee).
  const float knee = static_cast<float>(static_cast<float>((1. - d) * (1. - d) * (1. - d)) * 10.f) + 0.01f;
  const float ceiling = 1.f + knee;
  const float* x = e.mOscOutput.get();
  const float* y = e.mFilterOutput.get();
  const DeferredWrite* write = e.mAmpWrites.mEntries;
  const DeferredWrite* writesEnd = write + e.mAmpWrites.mCount;
  for (int i = 0; i < frames; ++i, x += 4 * kNumLanes, y += 2 * kNumLanes)
  {
    write = ApplyWrites(write, writesEnd, start + i, o.mAmpTarget);
    for (int half = 0; half < 2; ++half)
    {
      const float* osc = x + 2 * half * kNumLanes;
      const float* filtered = y + half * kNumLanes;
      for (int l = 0; l < kNumLanes; ++l)
      {
        o.mFollower[l] += 0.001f * (Abs(osc[l]) - o.mFollower[l]);
        const float gain = (1.f - o.mFollower[l]) * (1.f - o.mFollower[l]) + 0.875f;
        const float u = gain * filtered[l];
        const float clipped = u * ceiling / (knee + Abs(u));
        o.mAmp[l] += 0.02f * (o.mAmpTarget[l] - o.mAmp[l]);
        o.mOutState[l] += 0.55f * (o.mAmp[l] * clipped - o.mOutState[l]);
      }
    }
    const float* out = o.mOutState;
    left[i] += static_cast<double>(out[0]) + out[2] + out[4] + out[6];
    right[i] += static_cast<double>(out[1]) + out[3] + out[5] + out[7];
  }
}
