// The filter and output passes, driven directly with a known oscillator output.
#include "SynthFilter.h"
#include "SynthTestUtil.h"

namespace
{
// Fills the oscillator buffer by hand, runs a pass without Render and reads lane 0 of the result.
// Filter and output state live in the engine's mOut and carry over between passes of one test.
class SynthFilterPass : public testing::Test
{
protected:
  void SetUp() override
  {
    e = MakeEngine();
    ASSERT_TRUE(e);
  }

  // Every oscillator value of the next `frames` samples is `x` for lane 0 and 0 elsewhere.
  void FeedLaneZero(float x, int frames)
  {
    std::fill(e->mOscOutput.get(), e->mOscOutput.get() + frames * 4 * kNumLanes, 0.f);
    for (int i = 0; i < frames * 4; ++i)
      e->mOscOutput[i * kNumLanes] = x;
  }

  // Two values per sample are kept for each lane, one for each `half`; lane 0 comes first in each
  // row.
  float Filtered(int sample, int half) const
  {
    return e->mFilterOutput[(sample * 2 + half) * kNumLanes];
  }

  // The stages are not reset, so repeated calls continue one filter; clearing the writes holds `k`
  // for the whole run.
  void RunFilter(float k, float resonance, int frames)
  {
    e->mOut.mFilterCoef[0] = k;
    e->mFilterWrites.Clear();
    SegmentSettings s{};
    s.mResonance = resonance;
    RunFilterPass(*e, s, 0, frames);
  }

  std::unique_ptr<SynthEngine> e;
};

TEST_F(SynthFilterPass, FourStagesStepFourTimesPerSample)
{
  FeedLaneZero(1.f, 1);
  RunFilter(0.5f, 0.f, 1);
  // Stage values after each step of the cascade with K = 0.5 from rest.
  float s1 = 0.f, s2 = 0.f, s3 = 0.f, s4 = 0.f;
  float outputs[2];
  for (int step = 0; step < 4; ++step)
  {
    // Each stage takes the value the one before it has just reached, so the order matters. The
    // last stage goes 0.0625, 0.1875, 0.34375, 0.5, and the second and fourth are the two outputs.
    s1 += 0.5f * (1.f - s1);
    s2 += 0.5f * (s1 - s2);
    s3 += 0.5f * (s2 - s3);
    s4 += 0.5f * (s3 - s4);
    if (step % 2)
      outputs[step / 2] = s4;
  }
  EXPECT_FLOAT_EQ(Filtered(0, 0), outputs[0]);
  EXPECT_FLOAT_EQ(Filtered(0, 1), outputs[1]);
}

TEST_F(SynthFilterPass, UnityAtDcForAnyResonanceAndRingingWithIt)
{
  struct Case
  {
    float resonance;
    float minOvershoot, maxOvershoot;
  };
  for (const Case& c : {Case{0.f, 0.999f, 1.0001f}, Case{0.5f, 1.f, 1.2f}, Case{0.92f, 1.2f, 3.f}})
  {
    // The cases share one engine, so lane 0 has to be put back to rest for each.
    for (float* stage : {e->mOut.mStage1, e->mOut.mStage2, e->mOut.mStage3, e->mOut.mStage4})
      stage[0] = 0.f;
    FeedLaneZero(1.f, kRunFrames);
    float peak = 0.f;
    // The input stays constant over all runs, so the ringing dies away to 1 while `peak` keeps the
    // overshoot.
    for (int run = 0; run < 16; ++run)
    {
      RunFilter(0.1f, c.resonance, kRunFrames);
      for (int i = 0; i < kRunFrames; ++i)
        peak = std::max(peak, Filtered(i, 1));
    }
    EXPECT_NEAR(Filtered(kRunFrames - 1, 1), 1.f, 1e-4f) << c.resonance;
    EXPECT_GE(peak, c.minOvershoot) << c.resonance;
    EXPECT_LE(peak, c.maxOvershoot) << c.resonance;
  }
}

TEST_F(SynthFilterPass, ClosedFilterHoldsItsState)
{
  FeedLaneZero(1.f, 100);
  RunFilter(0.3f, 0.5f, 100);
  const float held = Filtered(99, 1);
  FeedLaneZero(-5.f, 100);
  // With K = 0 each stage adds zero times its difference, so even a jump to -5 leaves the output
  // exactly as it was.
  RunFilter(0.f, 0.5f, 100);
  EXPECT_EQ(Filtered(99, 1), held);
}

TEST_F(SynthFilterPass, FilterWritesApplyAtTheirSample)
{
  FeedLaneZero(1.f, 10);
  e->mOut.mFilterCoef[0] = 0.f;
  e->mFilterWrites.Clear();
  // Coefficient 0 keeps samples 0 to 4 at exactly 0; the write already shows in the first half of
  // sample 5.
  e->mFilterWrites.Add(5, 0, 0.5f);
  e->mFilterWrites.Add(10, LaneWriteList::kEndMarker, 0.f);
  RunFilterPass(*e, SegmentSettings{}, 0, 10);
  EXPECT_EQ(Filtered(4, 1), 0.f);
  EXPECT_GT(Filtered(5, 0), 0.f);
}

// The expected values follow x(1 + k) / (k + |x|) with x = 1.875 x filtered: k is 10.01 at drive
// 0, nearly a straight line, and 0.01 at drive 1, where 18.75 comes out as about 1.009.
TEST_F(SynthFilterPass, DriveTurnsTheClipperFromLinearToAHardKnee)
{
  struct Case
  {
    double drive;
    float filtered;
    double expected;  // lane output once amplitude and output filter have settled
  };
  // The oscillator feeds 0, so the follower stays at 0 and the level gain is 1.875.
  for (const Case& c : {Case{0., 0.01f, 0.01 * 1.875 * 11.01 / (10.01 + 0.01875)},
                        Case{1., 10.f, 18.75 * 1.01 / (0.01 + 18.75)},
                        Case{1., -10.f, -18.75 * 1.01 / (0.01 + 18.75)}})
  {
    FeedLaneZero(0.f, kRunFrames);
    for (int i = 0; i < kRunFrames * 2; ++i)
      e->mFilterOutput[i * kNumLanes] = c.filtered;
    std::fill(e->mOut.mAmpTarget, e->mOut.mAmpTarget + kNumLanes, 0.f);
    std::fill(e->mOut.mAmp, e->mOut.mAmp + kNumLanes, 0.f);
    std::fill(e->mOut.mOutState, e->mOut.mOutState + kNumLanes, 0.f);
    std::fill(e->mOut.mFollower, e->mOut.mFollower + kNumLanes, 0.f);
    e->mOut.mAmpTarget[0] = 1.f;  // lane 0 at full amplitude
    e->mAmpWrites.Clear();
    std::vector<double> left(kRunFrames), right(kRunFrames);
    SegmentSettings s{};
    s.mDrive = c.drive;
    // Amplitude and output filter start at 0 and need several runs to settle; `left` is zeroed
    // before each so that its last sample shows one run alone.
    for (int run = 0; run < 8; ++run)
    {
      std::fill(left.begin(), left.end(), 0.);
      RunOutputPass(*e, s, 0, kRunFrames, left.data(), right.data());
    }
    EXPECT_NEAR(left.back(), c.expected, std::abs(c.expected) * 1e-4)
        << c.drive << " " << c.filtered;
    EXPECT_EQ(Peak(right), 0.);
  }
}
}  // namespace
