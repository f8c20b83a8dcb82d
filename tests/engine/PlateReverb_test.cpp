#include "PlateReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A reverb with its input low cut, and the stereo block it processes.
struct ReverbRun
{
  std::unique_ptr<PlateReverb> mReverb = PlateReverb::Create();
  float mLow1 = 0.0f;
  float mLow2 = 0.0f;
  std::vector<double> mLeft;
  std::vector<double> mRight;

  // Processes the signal (the same on both channels); returns with the output in mLeft/mRight.
  void Process(const std::vector<double>& signal, double amount = 1.0)
  {
    mLeft = signal;
    mRight = signal;
    mReverb->Process(amount, mLow1, mLow2, mLeft.data(), mRight.data(), static_cast<int>(signal.size()));
  }
  void ProcessSilence(int frames, double amount = 1.0) { Process(std::vector<double>(frames, 0.0), amount); }
};

std::vector<double> Impulse(int frames)
{
  std::vector<double> signal(frames, 0.0);
  signal[0] = 0.5;
  return signal;
}

std::vector<double> Noise(int frames, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  std::vector<double> signal(frames);
  for (double& sample : signal)
    sample = uniform(generator);
  return signal;
}

int FirstNonZero(const std::vector<double>& samples)
{
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0.0)
      return static_cast<int>(i);
  return -1;
}

bool BitIdentical(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(PlateReverb, NoLevelLeavesTheDrySignalAndFreezesTheTail)
{
  for (double amount : {0.0, -0.5, kNaN})
  {
    SCOPED_TRACE(amount);
    ReverbRun paused;
    ReverbRun straight;
    paused.Process(Impulse(3000));
    straight.Process(Impulse(3000));

    const std::vector<double> dry = Noise(2000, 1);
    const float low1 = paused.mLow1;
    const float low2 = paused.mLow2;
    paused.Process(dry, amount);
    EXPECT_TRUE(BitIdentical(paused.mLeft, dry));
    EXPECT_TRUE(BitIdentical(paused.mRight, dry));
    EXPECT_EQ(paused.mLow1, low1);
    EXPECT_EQ(paused.mLow2, low2);

    // The tail resumes exactly where it stopped.
    paused.ProcessSilence(6000);
    straight.ProcessSilence(6000);
    EXPECT_TRUE(BitIdentical(paused.mLeft, straight.mLeft));
    EXPECT_TRUE(BitIdentical(paused.mRight, straight.mRight));
  }
}

TEST(PlateReverb, AnAmountAboveOneCountsAsFullLevel)
{
  ReverbRun full;
  full.Process(Noise(5000, 4), 1.0);
  for (double amount : {1.5, kInf})
  {
    ReverbRun beyond;
    beyond.Process(Noise(5000, 4), amount);
    EXPECT_TRUE(BitIdentical(beyond.mLeft, full.mLeft)) << amount;
    EXPECT_TRUE(BitIdentical(beyond.mRight, full.mRight)) << amount;
  }
}

TEST(PlateReverb, PreDelayAndTheFirstTapsSetWhenEachSideStarts)
{
  struct Case
  {
    double mPreDelay; // < 0: as created
    int mSamples;
  };
  for (const Case& c : {Case{-1, 480}, Case{0, 0}, Case{0.1, 480}, Case{0.5, 2400}, Case{1, 4800}})
  {
    SCOPED_TRACE(c.mPreDelay);
    ReverbRun run;
    if (c.mPreDelay >= 0)
    {
      ASSERT_TRUE(run.mReverb->SetPreDelay(c.mPreDelay));
    }
    EXPECT_EQ(run.mReverb->GetPreDelaySamples(), c.mSamples);
    run.Process(Impulse(8000));
    // The impulse itself is the dry part; the wet part starts at the first tap of each side.
    run.mLeft[0] -= 0.5;
    run.mRight[0] -= 0.5;
    EXPECT_EQ(FirstNonZero(run.mLeft), c.mSamples + 265);
    EXPECT_EQ(FirstNonZero(run.mRight), c.mSamples + 352);
  }
}

TEST(PlateReverb, TheSecondTankDiffusionFollowsTheDecay)
{
  struct Case
  {
    double mDecay;
    double mDiffusion;
  };
  ReverbRun run;
  EXPECT_DOUBLE_EQ(run.mReverb->GetDecayDiffusion2(), 0.5);
  for (const Case& c : {Case{0, 0.25}, Case{0.05, 0.25}, Case{0.2, 0.35}, Case{0.3, 0.45}, Case{0.35, 0.5}, Case{1, 0.5}})
  {
    ASSERT_TRUE(run.mReverb->SetDecay(c.mDecay));
    EXPECT_DOUBLE_EQ(run.mReverb->GetDecayDiffusion2(), c.mDiffusion) << c.mDecay;
  }
}

TEST(PlateReverb, ModulatedAllpassDelaysSweepSeventeenValuesWithinTheirLines)
{
  ReverbRun run;
  EXPECT_EQ(run.mReverb->GetModulatedDelayA(), 672);
  EXPECT_EQ(run.mReverb->GetModulatedDelayB(), 908);
  std::set<int> delaysA;
  std::set<int> delaysB;
  for (int frame = 0; frame < 2 * 65536 + 100; frame += 64)
  {
    run.ProcessSilence(64);
    delaysA.insert(run.mReverb->GetModulatedDelayA());
    delaysB.insert(run.mReverb->GetModulatedDelayB());
    ASSERT_EQ(run.mReverb->GetModulatedDelayB() - run.mReverb->GetModulatedDelayA(), 236);
  }
  EXPECT_EQ(delaysA.size(), 17u);
  EXPECT_EQ(*delaysA.begin(), 672);
  EXPECT_EQ(*delaysA.rbegin(), 688);
  EXPECT_EQ(*delaysB.begin(), 908);
  EXPECT_EQ(*delaysB.rbegin(), 924);
}

TEST(PlateReverb, SettersRefuseValuesOutsideZeroToOneAndChangeNothing)
{
  using Setter = bool (PlateReverb::*)(double);
  const Setter setters[] = {&PlateReverb::SetBandwidth,     &PlateReverb::SetInputDiffusion1,
                            &PlateReverb::SetInputDiffusion2, &PlateReverb::SetDecayDiffusion,
                            &PlateReverb::SetDamping,       &PlateReverb::SetDecay,
                            &PlateReverb::SetPreDelay};
  ReverbRun untouched;
  untouched.Process(Noise(6000, 2));
  for (const Setter setter : setters)
  {
    ReverbRun run;
    for (double bad : {-0.001, 1.001, kNaN, kInf, -kInf})
      EXPECT_FALSE((run.mReverb.get()->*setter)(bad)) << bad;
    run.Process(Noise(6000, 2));
    EXPECT_TRUE(BitIdentical(run.mLeft, untouched.mLeft));
    EXPECT_TRUE((run.mReverb.get()->*setter)(0.0));
    EXPECT_TRUE((run.mReverb.get()->*setter)(1.0));
  }
}

TEST(PlateReverb, InputThatIsNotANumberOrInfiniteCountsAsSilence)
{
  std::vector<double> broken = Noise(3000, 3);
  std::vector<double> silenced = broken;
  for (int i : {10, 500, 501, 2999})
    silenced[i] = 0.0;
  broken[10] = kNaN;
  broken[500] = kInf;
  broken[501] = -kInf;
  broken[2999] = kNaN;

  ReverbRun fed;
  ReverbRun reference;
  fed.Process(broken);
  reference.Process(silenced);
  for (int i = 0; i < 3000; ++i)
  {
    if (std::isfinite(broken[i]))
    {
      ASSERT_EQ(fed.mLeft[i], reference.mLeft[i]) << i;
    }
  }
  EXPECT_TRUE(std::isfinite(fed.mLow1) && std::isfinite(fed.mLow2));

  fed.ProcessSilence(20000);
  reference.ProcessSilence(20000);
  EXPECT_TRUE(BitIdentical(fed.mLeft, reference.mLeft));
  EXPECT_TRUE(BitIdentical(fed.mRight, reference.mRight));

  // Far out-of-range input is clipped, not passed on to the single-precision input filter.
  ReverbRun huge;
  ReverbRun clipped;
  huge.Process({1e300, -1e300});
  clipped.Process({1e6, -1e6});
  huge.ProcessSilence(10000);
  clipped.ProcessSilence(10000);
  EXPECT_TRUE(BitIdentical(huge.mLeft, clipped.mLeft));
}

double Energy(const std::vector<double>& samples, int first, int end)
{
  double sum = 0.0;
  for (int i = first; i < end; ++i)
    sum += samples[i] * samples[i];
  return sum;
}

TEST(PlateReverb, TheTailDiesAwayAndStaysBoundedAtTheLongestSettings)
{
  ReverbRun decaying;
  decaying.Process(Impulse(48000 * 4));
  decaying.mLeft[0] = 0.0;
  const double early = Energy(decaying.mLeft, 0, 48000);
  const double late = Energy(decaying.mLeft, 3 * 48000, 4 * 48000);
  EXPECT_GT(early, 0.0);
  EXPECT_LT(late, early * 1e-3);

  // No loss anywhere in the tank: ten seconds of noise must neither blow up nor go non-finite.
  ReverbRun endless;
  ASSERT_TRUE(endless.mReverb->SetDecay(1.0));
  ASSERT_TRUE(endless.mReverb->SetDamping(1.0));
  ASSERT_TRUE(endless.mReverb->SetBandwidth(1.0));
  ASSERT_TRUE(endless.mReverb->SetDecayDiffusion(1.0));
  ASSERT_TRUE(endless.mReverb->SetInputDiffusion1(1.0));
  ASSERT_TRUE(endless.mReverb->SetInputDiffusion2(0.0));
  double loudest = 0.0;
  for (int block = 0; block < 100; ++block)
  {
    endless.Process(Noise(4800, 10 + block));
    for (double sample : endless.mLeft)
      loudest = std::max(loudest, std::fabs(sample));
  }
  EXPECT_TRUE(std::isfinite(loudest));
  EXPECT_LT(loudest, 1e3);
}
} // namespace
