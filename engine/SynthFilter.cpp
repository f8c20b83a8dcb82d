/*
 * Takes a segment from oscillator output to stereo sound. The passes run in a fixed order because
 * the output pass reads both the oscillator buffer and the buffer the filter pass fills. Each pass
 * loads its lane state from the engine and stores it back at the end, so the next segment
 * continues where this one stopped. Deferred writes change filter coefficients and amplitude
 * targets at their own samples within the segment.
 */
#include "SynthFilter.h"

#include <cmath>

#include "SynthOscillator.h"
#include "SynthPasses.h"

namespace
{
// Applies every write up to sample time `t` to `target`; the end marker has no lane.
const DeferredWrite* ApplyWrites(const DeferredWrite* w, const DeferredWrite* end, int64_t t,
                                 float* target)
{
  // Stops at the first later entry, so entries must be in time order. The returned pointer lets
  // the next sample resume there.
  for (; w < end && w->mSampleTime <= t; ++w)
  {
    if (w->mTarget >= 0 && w->mTarget < kNumLanes)
      target[w->mTarget] = w->mValue;
  }
  return w;
}

float Abs(float x) { return std::fabs(x); }  // clears the sign bit, as the vector build does

void Copy(const float* from, float* to)
{
  for (int l = 0; l < kNumLanes; ++l)
    to[l] = from[l];
}
}  // namespace

// A drive of 0.5 gives 0.125 * 10 + 0.01 = 1.26.
float ClipperKnee(double d)
{
  // From 10.01 at no drive (nearly linear below 10) down to 0.01 at full drive (a hard knee).
  return static_cast<float>(static_cast<float>((1. - d) * (1. - d) * (1. - d)) * 10.f) + 0.01f;
}

void RunFilterPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames)
{
  // The stages live in locals for the run, so the lane loops carry no aliasing doubts and
  // compile to vector code.
  OutputLaneState& o = e.mOut;
  alignas(32) float s1[kNumLanes], s2[kNumLanes], s3[kNumLanes], s4[kNumLanes], k[kNumLanes];
  Copy(o.mStage1, s1);
  Copy(o.mStage2, s2);
  Copy(o.mStage3, s3);
  Copy(o.mStage4, s4);
  Copy(o.mFilterCoef, k);
  const float res = s.mResonance;
  const float* x = e.mOscOutput.get();
  float* y = e.mFilterOutput.get();
  const DeferredWrite* write = e.mFilterWrites.mEntries;
  const DeferredWrite* writesEnd = write + e.mFilterWrites.mCount;
  for (int i = 0; i < frames; ++i)
  {
    // Applied before the four sub-steps, so a coefficient changes only on a sample boundary.
    write = ApplyWrites(write, writesEnd, start + i, k);
    for (int step = 0; step < 4; ++step, x += kNumLanes)
    {
      for (int l = 0; l < kNumLanes; ++l)
      {
        // The feedback uses s4 and s1 from the previous sub-step, while each later stage reads the
        // one just updated, so the order of these lines shapes the sound. With k 0.5, no resonance
        // and zero state, an input of 1 gives 0.5, 0.25, 0.125 and 0.0625.
        s1[l] += k[l] * (x[l] - res * (s4[l] - s1[l]) - s1[l]);
        s2[l] += k[l] * (s1[l] - s2[l]);
        s3[l] += k[l] * (s2[l] - s3[l]);
        s4[l] += k[l] * (s3[l] - s4[l]);
      }
      // Keeps every second sub-step, which halves the rate for the output pass.
      if (step == 1 || step == 3)
      {
        Copy(s4, y);
        y += kNumLanes;
      }
    }
  }
  Copy(s1, o.mStage1);
  Copy(s2, o.mStage2);
  Copy(s3, o.mStage3);
  Copy(s4, o.mStage4);
  Copy(k, o.mFilterCoef);
}

void RunOutputPass(SynthEngine& e, const SegmentSettings& s, int64_t start, int frames,
                   double* left, double* right)
{
  OutputLaneState& o = e.mOut;
  alignas(32) float follower[kNumLanes], target[kNumLanes], amp[kNumLanes], out[kNumLanes];
  Copy(o.mFollower, follower);
  Copy(o.mAmpTarget, target);
  Copy(o.mAmp, amp);
  Copy(o.mOutState, out);
  const float knee = ClipperKnee(s.mDrive);
  const float ceiling = 1.f + knee;
  const float* x = e.mOscOutput.get();
  const float* y = e.mFilterOutput.get();
  const DeferredWrite* write = e.mAmpWrites.mEntries;
  const DeferredWrite* writesEnd = write + e.mAmpWrites.mCount;
  for (int i = 0; i < frames; ++i, x += 4 * kNumLanes, y += 2 * kNumLanes)
  {
    write = ApplyWrites(write, writesEnd, start + i, target);
    for (int half = 0; half < 2; ++half)
    {
      // The halves read oscillator sub-steps 0 and 2, paired with filter results from sub-steps 1
      // and 3.
      const float* osc = x + 2 * half * kNumLanes;
      const float* filtered = y + half * kNumLanes;
      for (int l = 0; l < kNumLanes; ++l)
      {
        follower[l] += kFollowerRate * (Abs(osc[l]) - follower[l]);
        // A level of 0 gives a gain of 1.875, a level of 1 gives 0.875.
        const float gain = (1.f - follower[l]) * (1.f - follower[l]) + kGainFloor;
        const float u = gain * filtered[l];
        // An input of 1 comes out as 1 at any knee; larger ones approach the ceiling. The knee
        // stays at or above 0.01 for drives 0..1, so the divisor cannot reach zero.
        const float clipped = u * ceiling / (knee + Abs(u));
        amp[l] += kAmpGlide * (target[l] - amp[l]);
        out[l] += kOutputPole * (amp[l] * clipped - out[l]);
      }
    }
    // Only the second half's state is summed, which brings the rate down to one value per sample.
    // Even lanes go left, odd lanes right, on top of what the buffers already hold.
    left[i] += static_cast<double>(out[0]) + out[2] + out[4] + out[6];
    right[i] += static_cast<double>(out[1]) + out[3] + out[5] + out[7];
  }
  Copy(follower, o.mFollower);
  Copy(target, o.mAmpTarget);
  Copy(amp, o.mAmp);
  Copy(out, o.mOutState);
}

void RunPassesScalar(SynthEngine& e, const SegmentSettings& s, int frames, double* left,
                     double* right)
{
  // Read once, so both passes time their deferred writes from the same start.
  const int64_t start = e.mSampleCounter.Load();
  RunOscillatorPassScalar(e, s, frames);
  RunFilterPass(e, s, start, frames);
  RunOutputPass(e, s, start, frames, left, right);
}
