/*
 * Checks a stereo plate reverb mainly by running two instances side by side and comparing their
 * output bit for bit. ReverbRun couples one reverb with its low-cut state and a block that is
 * processed in place, so a test can feed several blocks in a row and the tail carries over from
 * one to the next. Impulses show when sound first arrives, and seeded noise gives two runs the
 * same input. LineByLinePlate computes the same effect with separate delay lines and serves as the
 * reference for the whole signal path. The last test looks at tail energy and peak level.
 */
#include "PlateReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace
{
// Comparisons with NaN are false, so a range check can miss it if written the wrong way round;
// hence its own place among the bad values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A reverb with its input low cut, and the stereo block it processes.
struct ReverbRun
{
  // A fresh plate per ReverbRun, so two runs start from the same state and differ only in what the
  // test does to them.
  std::unique_ptr<PlateReverb> mReverb = PlateReverb::Create();
  // The low-cut state lives outside the reverb and goes in with each block, which lets the tests
  // look at it directly.
  float mLow1 = 0.0f;
  float mLow2 = 0.0f;
  std::vector<double> mLeft;
  std::vector<double> mRight;

  // Processes the signal (the same on both channels); returns with the output in mLeft/mRight.
  void Process(const std::vector<double>& signal, double amount = 1.0)
  {
    // Copies, because the block is overwritten with the output and the caller still needs its
    // signal for comparison.
    mLeft = signal;
    mRight = signal;
    mReverb->Process(amount, mLow1, mLow2, mLeft.data(), mRight.data(),
                     static_cast<int>(signal.size()));
  }
  void ProcessSilence(int frames, double amount = 1.0)
  {
    // With no dry signal in the block, the output is the tail alone.
    Process(std::vector<double>(frames, 0.0), amount);
  }
};

// Needs at least one frame. The 0.5 goes to both channels, so their sum, which feeds the plate, is
// 1.
std::vector<double> Impulse(int frames)
{
  std::vector<double> signal(frames, 0.0);
  signal[0] = 0.5;
  return signal;
}

// The same seed gives the same samples again, which is what makes bitwise comparison of separate
// runs possible.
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
  // Compares with exact zero: delay lines that start out cleared give exactly 0 until the first
  // echo arrives. A block of zeros gives -1.
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0.0)
      return static_cast<int>(i);
  return -1;
}

bool BitIdentical(const std::vector<double>& a, const std::vector<double>& b)
{
  // Stricter than ==, since 0.0 and -0.0 differ here, while NaNs with the same bits match. The
  // size check comes first so that memcmp stays within both blocks.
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
    // Only the paused run gets this block. If the plate moved on or took in any of the noise, the
    // tails compared below would no longer match.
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
  // Infinity has to be limited before it is used as a factor, or it would turn the output into
  // infinities and NaNs.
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
    double mPreDelay;  // < 0: as created
    int mSamples;
  };
  // The pre-delay spans 4800 samples, so 0.1 gives 480 and 0.5 gives 2400; the first case shows
  // that 480 is also the value at creation.
  for (const Case& c : {Case{-1, 480}, Case{0, 0}, Case{0.1, 480}, Case{0.5, 2400}, Case{1, 4800}})
  {
    SCOPED_TRACE(c.mPreDelay);
    ReverbRun run;
    if (c.mPreDelay >= 0)
    {
      ASSERT_TRUE(run.mReverb->SetPreDelay(c.mPreDelay));
    }
    EXPECT_EQ(run.mReverb->GetPreDelaySamples(), c.mSamples);
    // 8000 frames cover the latest start tested, 4800 + 352 = 5152.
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
  // The expected value is decay + 0.15 held within 0.25..0.5: 0.05 gives 0.2 and is raised to
  // 0.25, 0.2 gives 0.35, and 1 is cut to 0.5.
  for (const Case& c : {Case{0, 0.25}, Case{0.05, 0.25}, Case{0.2, 0.35}, Case{0.3, 0.45},
                        Case{0.35, 0.5}, Case{1, 0.5}})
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
  // The delay moves by one every 2048 samples, 16 steps up and 16 down in 65536, hence 17 values
  // from 672 to 688. Looking every 64 samples cannot skip one.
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
  // The setters share one signature, so a single loop can put them all through the same checks.
  const Setter setters[] = {&PlateReverb::SetBandwidth,       &PlateReverb::SetInputDiffusion1,
                            &PlateReverb::SetInputDiffusion2, &PlateReverb::SetDecayDiffusion,
                            &PlateReverb::SetDamping,         &PlateReverb::SetDecay,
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
    // Both ends of the range are accepted. This comes after the comparison because it really
    // changes the plate.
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
    // Frames with broken input are left out, since their dry part differs between the two runs.
    if (std::isfinite(broken[i]))
    {
      ASSERT_EQ(fed.mLeft[i], reference.mLeft[i]) << i;
    }
  }
  // The filter feeds on its own state, so a single NaN let in would stay there for good.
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
  // Only the tails are compared, as the dry samples differ. A double of 1e300 does not fit in a
  // float, so without clipping it would become infinite.
  huge.ProcessSilence(10000);
  clipped.ProcessSilence(10000);
  EXPECT_TRUE(BitIdentical(huge.mLeft, clipped.mLeft));
}

// The plate written the long way: thirteen separate lines, each read at its read offset from the
// write counter (delay = length - offset), the modulation moving the offsets of lines 6 and 10.
class LineByLinePlate
{
public:
  double mBandwidth = 0.85, mInputDiffusion1 = 0.75, mInputDiffusion2 = 0.625,
         mDecayDiffusion1 = 0.7;
  double mDamping = 0.95, mDecay = 0.75;
  int mPreDelay = 480;

  void Process(double amount, std::vector<double>& left, std::vector<double>& right)
  {
    const double a = amount * 0.3;
    const double decayDiffusion2 = std::clamp(mDecay + 0.15, 0.25, 0.5);
    // Reading at counter + 8192 - delay, wrapped to the line, lands delay samples back.
    mLines[0].mOffset = 8192 - mPreDelay;
    for (size_t i = 0; i < left.size(); ++i)
    {
      // Single precision here and in the two filter steps is deliberate: in double the results
      // would differ in the last bits and the comparison would fail.
      const auto x = static_cast<float>(left[i] + right[i]);
      mLow1 += 0.0065f * (x - mLow1);
      mLow2 += 0.0065f * (mLow1 - mLow2);
      // Two low-passes in series follow the slow part of the signal; subtracting it leaves the low
      // cut.
      const double in = a * (x - mLow2);
      if (mN % 2048 == 0)
      {
        // A larger offset is a shorter delay, so the delays grow during the first half of the
        // counter's cycle and shrink back in the second.
        mLines[5].mOffset += mN >= 32768 ? 1 : -1;
        mLines[9].mOffset += mN >= 32768 ? 1 : -1;
      }
      // Written before it is read, so that a pre-delay of 0 returns the current sample.
      Write(1, in);
      mBandwidthState += (Read(1) - mBandwidthState) * mBandwidth;
      double d = Diffuse(2, mInputDiffusion1, mBandwidthState);
      d = Diffuse(3, mInputDiffusion1, d);
      d = Diffuse(4, mInputDiffusion2, d);
      d = Diffuse(5, mInputDiffusion2, d);
      Tank(d, 6, 13, mDampA, decayDiffusion2);
      Tank(d, 10, 9, mDampB, decayDiffusion2);
      // Keep the order of the terms: floating-point sums depend on it, and the test compares bits.
      left[i] += Tap(11, 265) + Tap(11, 2973) - Tap(12, 1912) + Tap(13, 1995) - Tap(7, 1989) -
                 Tap(8, 186) + Tap(9, 1065);
      right[i] += Tap(7, 352) + Tap(7, 3626) - Tap(8, 1227) + Tap(9, 2672) - Tap(11, 2110) -
                  Tap(12, 334) + Tap(13, 120);
      ++mN;
    }
  }

private:
  struct Line
  {
    // The length must be a power of two, because positions are wrapped with length - 1 as a mask.
    std::vector<double> mData;
    int mOffset;
  };
  // Lines 1..13 at 0..12: length and delay at creation.
  static Line MakeLine(int length, int delay)
  {
    return {std::vector<double>(length, 0.0), length - delay};
  }
  Line mLines[13] = {MakeLine(8192, 480),  MakeLine(256, 142),   MakeLine(128, 107),
                     MakeLine(512, 379),   MakeLine(512, 277),   MakeLine(1024, 672),
                     MakeLine(8192, 4453), MakeLine(2048, 1800), MakeLine(4096, 3720),
                     MakeLine(1024, 908),  MakeLine(8192, 4217), MakeLine(4096, 2656),
                     MakeLine(4096, 3163)};
  // Wraps from 65535 to 0 without a jump in any line, as 65536 is a multiple of every line length.
  uint16_t mN = 0;
  float mLow1 = 0.0f, mLow2 = 0.0f;
  double mBandwidthState = 0.0, mDampA = 0.0, mDampB = 0.0;

  Line& At(int line) { return mLines[line - 1]; }
  double Read(int line)
  {
    return At(line).mData[(mN + At(line).mOffset) & (At(line).mData.size() - 1)];
  }
  double Tap(int line, int delay)
  {
    // Takes the delay directly, so the modulated offsets do not move the output taps.
    return At(line).mData[(mN + At(line).mData.size() - delay) & (At(line).mData.size() - 1)];
  }
  void Write(int line, double value) { At(line).mData[mN & (At(line).mData.size() - 1)] = value; }
  double Diffuse(int line, double g, double input)
  {
    const double d = Read(line);
    // An allpass: the line stores the input less g times its old output, and g times the stored
    // value goes straight through. At g = 0 it is a plain delay, at g = 1 the input comes back
    // undelayed.
    const double t = input - g * d;
    Write(line, t);
    return d + g * t;
  }
  // One half: modulated allpass `first`, delay first + 1, allpass first + 2, delay first + 3,
  // fed by the other half's last delay.
  void Tank(double input, int first, int feedback, double& damp, double decayDiffusion2)
  {
    const double s = Read(first);
    // The gain has the opposite sign to the one in Diffuse: added here, subtracted on the way out.
    const double u = input + mDecay * Read(feedback) + mDecayDiffusion1 * s;
    Write(first, u);
    Write(first + 1, s - mDecayDiffusion1 * u);
    damp += (Read(first + 1) - damp) * mDamping;
    const double y = Read(first + 2);
    const double t = damp * mDecay - decayDiffusion2 * y;
    Write(first + 2, t);
    Write(first + 3, y + decayDiffusion2 * t);
  }
};

TEST(PlateReverb, EveryLineTapAndModulationStepMatchesTheLineByLinePlate)
{
  ReverbRun run;
  LineByLinePlate reference;
  // Coefficients away from their creation values, so a mixed-up pair would show.
  ASSERT_TRUE(run.mReverb->SetBandwidth(reference.mBandwidth = 0.6));
  // The assignment inside the call gives both plates the same number.
  ASSERT_TRUE(run.mReverb->SetInputDiffusion1(reference.mInputDiffusion1 = 0.55));
  ASSERT_TRUE(run.mReverb->SetInputDiffusion2(reference.mInputDiffusion2 = 0.45));
  ASSERT_TRUE(run.mReverb->SetDecayDiffusion(reference.mDecayDiffusion1 = 0.65));
  ASSERT_TRUE(run.mReverb->SetDamping(reference.mDamping = 0.8));
  ASSERT_TRUE(run.mReverb->SetDecay(reference.mDecay = 0.2));
  ASSERT_TRUE(run.mReverb->SetPreDelay(0.3));
  // 0.3 of 4800 samples, set by hand because the reference takes its pre-delay in samples.
  reference.mPreDelay = 1440;
  // Past one whole cycle of the write counter, so the modulation turns both ways and wraps.
  for (int block = 0; block < 70; ++block)
  {
    const std::vector<double> dry = Noise(1000, 100 + block);
    run.Process(dry, 0.7);
    std::vector<double> left = dry, right = dry;
    reference.Process(0.7, left, right);
    ASSERT_TRUE(BitIdentical(run.mLeft, left)) << "block " << block;
    ASSERT_TRUE(BitIdentical(run.mRight, right)) << "block " << block;
  }
}

double Energy(const std::vector<double>& samples, int first, int end)
{
  // Sums over first up to but not including end, which must not exceed the block's size.
  double sum = 0.0;
  for (int i = first; i < end; ++i)
    sum += samples[i] * samples[i];
  return sum;
}

TEST(PlateReverb, TheTailDiesAwayAndStaysBoundedAtTheLongestSettings)
{
  ReverbRun decaying;
  decaying.Process(Impulse(48000 * 4));
  // Removes the dry impulse so that the first second holds only reverb. The fourth second must
  // have less than a thousandth of that energy.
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
  // The noise stays within 0.5, so this leaves ample room for build-up while still catching
  // runaway growth.
  EXPECT_LT(loudest, 1e3);
}
}  // namespace
