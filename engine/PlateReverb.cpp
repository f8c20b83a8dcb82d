#include "PlateReverb.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
struct LineShape
{
  int mLength;
  int mDelay; // at creation
};

// Indexed by PlateReverb::ELine.
constexpr LineShape kLineShapes[] = {
  {8192, 480},  // pre-delay
  {256, 142},   // input diffusers
  {128, 107},
  {512, 379},
  {512, 277},
  {1024, 672},  // tank half A: modulated allpass (672..688), delay, allpass, delay
  {8192, 4453},
  {2048, 1800},
  {4096, 3720},
  {1024, 908},  // tank half B: modulated allpass (908..924), delay, allpass, delay
  {8192, 4217},
  {4096, 2656},
  {4096, 3163},
};

constexpr int kMaxPreDelay = 4800;
constexpr int kModulationPeriod = 2048;
constexpr int kModulationTurn = 32768;
constexpr float kInputLowCut = 0.0065f;
constexpr double kAmountScale = 0.3;
// Far above any signal the instrument makes; it keeps the single-precision low cut of the input
// away from overflow whatever reaches it.
constexpr double kMaxInput = 1e6;

bool IsCoefficient(double value)
{
  return value >= 0.0 && value <= 1.0;
}

double DecayDiffusion2For(double decay)
{
  return std::clamp(decay + 0.15, 0.25, 0.5);
}

double SanitiseInput(double sample)
{
  if (std::fabs(sample) <= kMaxInput)
    return sample;
  return std::isfinite(sample) ? std::copysign(kMaxInput, sample) : 0.0;
}
} // namespace

std::unique_ptr<PlateReverb> PlateReverb::Create()
{
  std::unique_ptr<PlateReverb> reverb(new (std::nothrow) PlateReverb);
  if (!reverb)
    return nullptr;
  double* storage = reverb->mStorage;
  for (int line = 0; line < kLineCount; ++line)
  {
    const LineShape& shape = kLineShapes[line];
    DelayLine& target = reverb->mLines[line];
    target.mBuffer = storage;
    target.mMask = static_cast<uint16_t>(shape.mLength - 1);
    target.mReadOffset = static_cast<uint16_t>(shape.mLength - shape.mDelay);
    storage += shape.mLength;
  }
  reverb->mPreDelayOffset.store(reverb->mLines[kPreDelay].mReadOffset, std::memory_order_relaxed);
  return reverb;
}

// ---- coefficients ------------------------------------------------------------------------------

namespace
{
bool StoreCoefficient(std::atomic<double>& coefficient, double value)
{
  if (!IsCoefficient(value))
    return false;
  coefficient.store(value, std::memory_order_relaxed);
  return true;
}
} // namespace

bool PlateReverb::SetBandwidth(double value) { return StoreCoefficient(mBandwidth, value); }
bool PlateReverb::SetInputDiffusion1(double value) { return StoreCoefficient(mInputDiffusion1, value); }
bool PlateReverb::SetInputDiffusion2(double value) { return StoreCoefficient(mInputDiffusion2, value); }
bool PlateReverb::SetDecayDiffusion(double value) { return StoreCoefficient(mDecayDiffusion1, value); }
bool PlateReverb::SetDamping(double value) { return StoreCoefficient(mDamping, value); }
// Decay diffusion 2 is derived from the decay where it is used, so the two never disagree.
bool PlateReverb::SetDecay(double value) { return StoreCoefficient(mDecay, value); }

bool PlateReverb::SetPreDelay(double value)
{
  if (!IsCoefficient(value))
    return false;
  const int delay = static_cast<int>(value * kMaxPreDelay);
  mPreDelayOffset.store(static_cast<uint16_t>(kLineShapes[kPreDelay].mLength - delay),
                        std::memory_order_relaxed);
  return true;
}

double PlateReverb::GetDecayDiffusion2() const
{
  return DecayDiffusion2For(mDecay.load(std::memory_order_relaxed));
}

int PlateReverb::GetPreDelaySamples() const
{
  return kLineShapes[kPreDelay].mLength - mPreDelayOffset.load(std::memory_order_relaxed);
}

int PlateReverb::GetModulatedDelayA() const
{
  return kLineShapes[kTankAllpassA].mLength - mLines[kTankAllpassA].mReadOffset;
}

int PlateReverb::GetModulatedDelayB() const
{
  return kLineShapes[kTankAllpassB].mLength - mLines[kTankAllpassB].mReadOffset;
}

// ---- processing --------------------------------------------------------------------------------

namespace
{
// Reads and writes of one line at the write counter n.
struct LineAccess
{
  double* mBuffer;
  int mMask;
  int mReadOffset;

  double Read(int n) const { return mBuffer[(n + mReadOffset) & mMask]; }
  // A tap read once the frame's writes are done: delay samples behind the write position.
  double Tap(int n, int delay) const { return mBuffer[(n - delay) & mMask]; }
  void Write(int n, double value) const { mBuffer[n & mMask] = value; }
  // Allpass with read-before-write.
  double Diffuse(int n, double gain, double input) const
  {
    const double delayed = Read(n);
    const double fed = input - gain * delayed;
    Write(n, fed);
    return delayed + gain * fed;
  }
};
} // namespace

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
  mLines[kPreDelay].mReadOffset = mPreDelayOffset.load(std::memory_order_relaxed);

  LineAccess line[kLineCount];
  const auto refresh = [&](int index) {
    line[index] = {mLines[index].mBuffer, mLines[index].mMask, mLines[index].mReadOffset};
  };
  for (int index = 0; index < kLineCount; ++index)
    refresh(index);

  float low1 = inputLow1;
  float low2 = inputLow2;
  double bandwidthState = mBandwidthState;
  double dampA = mDampingStateA;
  double dampB = mDampingStateB;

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
      const int change = n >= kModulationTurn ? 1 : -1;
      mLines[kTankAllpassA].mReadOffset = static_cast<uint16_t>(mLines[kTankAllpassA].mReadOffset + change);
      mLines[kTankAllpassB].mReadOffset = static_cast<uint16_t>(mLines[kTankAllpassB].mReadOffset + change);
      refresh(kTankAllpassA);
      refresh(kTankAllpassB);
    }

    // The pre-delay writes first, so a delay of 0 passes the input straight through.
    line[kPreDelay].Write(n, in);
    const double delayed = line[kPreDelay].Read(n);
    bandwidthState += (delayed - bandwidthState) * bandwidth;

    double diffused = line[kInputDiffuser1].Diffuse(n, inputDiffusion1, bandwidthState);
    diffused = line[kInputDiffuser2].Diffuse(n, inputDiffusion1, diffused);
    diffused = line[kInputDiffuser3].Diffuse(n, inputDiffusion2, diffused);
    diffused = line[kInputDiffuser4].Diffuse(n, inputDiffusion2, diffused);

    // Each half is fed by the other half's last delay.
    {
      const double s = line[kTankAllpassA].Read(n);
      const double u = diffused + decay * line[kTankDelayB2].Read(n) + decayDiffusion1 * s;
      line[kTankAllpassA].Write(n, u);
      line[kTankDelayA1].Write(n, s - decayDiffusion1 * u);
      dampA += (line[kTankDelayA1].Read(n) - dampA) * damping;
      const double y = line[kTankAllpass2A].Read(n);
      const double t = dampA * decay - decayDiffusion2 * y;
      line[kTankAllpass2A].Write(n, t);
      line[kTankDelayA2].Write(n, y + decayDiffusion2 * t);
    }
    {
      const double s = line[kTankAllpassB].Read(n);
      const double u = diffused + decay * line[kTankDelayA2].Read(n) + decayDiffusion1 * s;
      line[kTankAllpassB].Write(n, u);
      line[kTankDelayB1].Write(n, s - decayDiffusion1 * u);
      dampB += (line[kTankDelayB1].Read(n) - dampB) * damping;
      const double y = line[kTankAllpass2B].Read(n);
      const double t = dampB * decay - decayDiffusion2 * y;
      line[kTankAllpass2B].Write(n, t);
      line[kTankDelayB2].Write(n, y + decayDiffusion2 * t);
    }

    left[i] += line[kTankDelayB1].Tap(n, 265) + line[kTankDelayB1].Tap(n, 2973) - line[kTankAllpass2B].Tap(n, 1912) +
               line[kTankDelayB2].Tap(n, 1995) - line[kTankDelayA1].Tap(n, 1989) - line[kTankAllpass2A].Tap(n, 186) +
               line[kTankDelayA2].Tap(n, 1065);
    right[i] += line[kTankDelayA1].Tap(n, 352) + line[kTankDelayA1].Tap(n, 3626) - line[kTankAllpass2A].Tap(n, 1227) +
                line[kTankDelayA2].Tap(n, 2672) - line[kTankDelayB1].Tap(n, 2110) - line[kTankAllpass2B].Tap(n, 334) +
                line[kTankDelayB2].Tap(n, 120);

    ++mWriteCounter;
  }

  inputLow1 = low1;
  inputLow2 = low2;
  mBandwidthState = bandwidthState;
  mDampingStateA = dampA;
  mDampingStateB = dampB;
}
