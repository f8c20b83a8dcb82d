#include "PlateReverb.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
enum ELine : int
{
  kPreDelay,
  kInputDiffuser1,
  kInputDiffuser2,
  kInputDiffuser3,
  kInputDiffuser4,
  kTankAllpassA,
  kTankDelayA1,
  kTankAllpass2A,
  kTankDelayA2,
  kTankAllpassB,
  kTankDelayB1,
  kTankAllpass2B,
  kTankDelayB2,
  kLineCount
};

struct LineShape
{
  int mLength;
  int mDelay;  // fixed, or at creation for the pre-delay and the modulated allpasses
};

// Indexed by ELine.
constexpr LineShape kLineShapes[] = {
    {8192, 480},  // pre-delay
    {256, 142},   // input diffusers
    {128, 107},   {512, 379},   {512, 277},
    {1024, 672},  // tank half A: modulated allpass (672..688), delay, allpass, delay
    {8192, 4453}, {2048, 1800}, {4096, 3720},
    {1024, 908},  // tank half B: modulated allpass (908..924), delay, allpass, delay
    {8192, 4217}, {4096, 2656}, {4096, 3163},
};

constexpr int LineStart(int line)
{
  int start = 0;
  for (int before = 0; before < line; ++before)
    start += kLineShapes[before].mLength;
  return start;
}

// One line within the reverb's storage, a power-of-two ring written at n & (length - 1). The
// layout is fixed, so every access is a masked index into one array.
template <int kLine>
struct Line
{
  static constexpr int kStart = LineStart(kLine);
  static constexpr int kMask = kLineShapes[kLine].mLength - 1;
  static constexpr int kDelay = kLineShapes[kLine].mDelay;

  // delay samples behind the write position n
  static double Read(const double* storage, int n, int delay)
  {
    return storage[kStart + ((n - delay) & kMask)];
  }
  static double Read(const double* storage, int n) { return Read(storage, n, kDelay); }
  static void Write(double* storage, int n, double value) { storage[kStart + (n & kMask)] = value; }
  // Allpass with read-before-write.
  static double Diffuse(double* storage, int n, double gain, double input)
  {
    const double delayed = Read(storage, n);
    const double fed = input - gain * delayed;
    Write(storage, n, fed);
    return delayed + gain * fed;
  }
};

constexpr int kMaxPreDelay = 4800;
constexpr int kModulationPeriod = 2048;
constexpr int kModulationTurn = 32768;
constexpr float kInputLowCut = 0.0065f;
constexpr double kAmountScale = 0.3;
// Far above any signal the instrument makes; it keeps the single-precision low cut of the input
// away from overflow whatever reaches it.
constexpr double kMaxInput = 1e6;

bool IsCoefficient(double value) { return value >= 0.0 && value <= 1.0; }

bool StoreCoefficient(std::atomic<double>& coefficient, double value)
{
  if (!IsCoefficient(value))
    return false;
  coefficient.store(value, std::memory_order_relaxed);
  return true;
}

double DecayDiffusion2For(double decay) { return std::clamp(decay + 0.15, 0.25, 0.5); }

double SanitiseInput(double sample)
{
  if (std::fabs(sample) <= kMaxInput)
    return sample;
  return std::isfinite(sample) ? std::copysign(kMaxInput, sample) : 0.0;
}
}  // namespace

std::unique_ptr<PlateReverb> PlateReverb::Create()
{
  static_assert(LineStart(kLineCount) == kStorageLength);
  return std::unique_ptr<PlateReverb>(new (std::nothrow) PlateReverb);
}

// ---- coefficients ------------------------------------------------------------------------------

bool PlateReverb::SetBandwidth(double value) { return StoreCoefficient(mBandwidth, value); }
bool PlateReverb::SetInputDiffusion1(double value)
{
  return StoreCoefficient(mInputDiffusion1, value);
}
bool PlateReverb::SetInputDiffusion2(double value)
{
  return StoreCoefficient(mInputDiffusion2, value);
}
bool PlateReverb::SetDecayDiffusion(double value)
{
  return StoreCoefficient(mDecayDiffusion1, value);
}
bool PlateReverb::SetDamping(double value) { return StoreCoefficient(mDamping, value); }
// Decay diffusion 2 is derived from the decay where it is used, so the two never disagree.
bool PlateReverb::SetDecay(double value) { return StoreCoefficient(mDecay, value); }

bool PlateReverb::SetPreDelay(double value)
{
  if (!IsCoefficient(value))
    return false;
  mPreDelay.store(static_cast<int>(value * kMaxPreDelay), std::memory_order_relaxed);
  return true;
}

double PlateReverb::GetDecayDiffusion2() const
{
  return DecayDiffusion2For(mDecay.load(std::memory_order_relaxed));
}

int PlateReverb::GetPreDelaySamples() const { return mPreDelay.load(std::memory_order_relaxed); }

int PlateReverb::GetModulatedDelayA() const { return mModulatedDelayA; }

int PlateReverb::GetModulatedDelayB() const { return mModulatedDelayB; }

// ---- processing --------------------------------------------------------------------------------

void PlateReverb::Process(double amount, float& inputLow1, float& inputLow2, double* left,
                          double* right, int frames)
{
  if (!(amount > 0.0) || frames <= 0)
    return;
  // Beyond full level (infinity included) the input would leave the range the tank is built for.
  const double level = std::min(amount, 1.0) * kAmountScale;

  const double bandwidth = mBandwidth.load(std::memory_order_relaxed);
  const double inputDiffusion1 = mInputDiffusion1.load(std::memory_order_relaxed);
  const double inputDiffusion2 = mInputDiffusion2.load(std::memory_order_relaxed);
  const double decayDiffusion1 = mDecayDiffusion1.load(std::memory_order_relaxed);
  const double damping = mDamping.load(std::memory_order_relaxed);
  const double decay = mDecay.load(std::memory_order_relaxed);
  const double decayDiffusion2 = DecayDiffusion2For(decay);
  const int preDelay = mPreDelay.load(std::memory_order_relaxed);

  double* const lines = mStorage;
  float low1 = inputLow1;
  float low2 = inputLow2;
  double bandwidthState = mBandwidthState;
  double dampA = mDampingStateA;
  double dampB = mDampingStateB;
  int delayA = mModulatedDelayA;
  int delayB = mModulatedDelayB;

  for (int i = 0; i < frames; ++i)
  {
    const int n = mWriteCounter;

    // Mono input with its lowest frequencies removed.
    const auto x = static_cast<float>(SanitiseInput(left[i] + right[i]));
    low1 += kInputLowCut * (x - low1);
    low2 += kInputLowCut * (low1 - low2);
    const double in = level * (x - low2);

    // The tank's allpass delays drift up for half the counter's cycle and back in the other half.
    if (n % kModulationPeriod == 0)
    {
      const int change = n >= kModulationTurn ? -1 : 1;
      delayA += change;
      delayB += change;
    }

    // The pre-delay writes first, so a delay of 0 passes the input straight through.
    Line<kPreDelay>::Write(lines, n, in);
    const double delayed = Line<kPreDelay>::Read(lines, n, preDelay);
    bandwidthState += (delayed - bandwidthState) * bandwidth;

    double diffused = Line<kInputDiffuser1>::Diffuse(lines, n, inputDiffusion1, bandwidthState);
    diffused = Line<kInputDiffuser2>::Diffuse(lines, n, inputDiffusion1, diffused);
    diffused = Line<kInputDiffuser3>::Diffuse(lines, n, inputDiffusion2, diffused);
    diffused = Line<kInputDiffuser4>::Diffuse(lines, n, inputDiffusion2, diffused);

    // Each half is fed by the other half's last delay.
    {
      const double s = Line<kTankAllpassA>::Read(lines, n, delayA);
      const double u = diffused + decay * Line<kTankDelayB2>::Read(lines, n) + decayDiffusion1 * s;
      Line<kTankAllpassA>::Write(lines, n, u);
      Line<kTankDelayA1>::Write(lines, n, s - decayDiffusion1 * u);
      dampA += (Line<kTankDelayA1>::Read(lines, n) - dampA) * damping;
      const double y = Line<kTankAllpass2A>::Read(lines, n);
      const double t = dampA * decay - decayDiffusion2 * y;
      Line<kTankAllpass2A>::Write(lines, n, t);
      Line<kTankDelayA2>::Write(lines, n, y + decayDiffusion2 * t);
    }
    {
      const double s = Line<kTankAllpassB>::Read(lines, n, delayB);
      const double u = diffused + decay * Line<kTankDelayA2>::Read(lines, n) + decayDiffusion1 * s;
      Line<kTankAllpassB>::Write(lines, n, u);
      Line<kTankDelayB1>::Write(lines, n, s - decayDiffusion1 * u);
      dampB += (Line<kTankDelayB1>::Read(lines, n) - dampB) * damping;
      const double y = Line<kTankAllpass2B>::Read(lines, n);
      const double t = dampB * decay - decayDiffusion2 * y;
      Line<kTankAllpass2B>::Write(lines, n, t);
      Line<kTankDelayB2>::Write(lines, n, y + decayDiffusion2 * t);
    }

    // The output taps, read after all of the frame's writes.
    left[i] += Line<kTankDelayB1>::Read(lines, n, 265) + Line<kTankDelayB1>::Read(lines, n, 2973) -
               Line<kTankAllpass2B>::Read(lines, n, 1912) +
               Line<kTankDelayB2>::Read(lines, n, 1995) - Line<kTankDelayA1>::Read(lines, n, 1989) -
               Line<kTankAllpass2A>::Read(lines, n, 186) + Line<kTankDelayA2>::Read(lines, n, 1065);
    right[i] += Line<kTankDelayA1>::Read(lines, n, 352) + Line<kTankDelayA1>::Read(lines, n, 3626) -
                Line<kTankAllpass2A>::Read(lines, n, 1227) +
                Line<kTankDelayA2>::Read(lines, n, 2672) -
                Line<kTankDelayB1>::Read(lines, n, 2110) -
                Line<kTankAllpass2B>::Read(lines, n, 334) + Line<kTankDelayB2>::Read(lines, n, 120);

    ++mWriteCounter;
  }

  inputLow1 = low1;
  inputLow2 = low2;
  mBandwidthState = bandwidthState;
  mDampingStateA = dampA;
  mDampingStateB = dampB;
  mModulatedDelayA = delayA;
  mModulatedDelayB = delayB;
}
