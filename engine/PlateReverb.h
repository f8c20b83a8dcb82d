#pragma once
// The instrument's plate reverb (Dattorro's figure-of-eight plate): pre-delay, bandwidth filter,
// four input diffusers and a tank of two halves, each with a modulated allpass, a delay, damping,
// decay, a second allpass and a second delay. The delay lengths are the published ones, used
// unscaled at any sample rate, so the decay is longer at lower rates.
//
// The setters may run on any thread while the render thread processes: every coefficient is a
// relaxed atomic that Process reads once per block.

#include <atomic>
#include <cstdint>
#include <memory>

class PlateReverb
{
public:
  // ---- creation ----
  // A reverb with the creation coefficients and silent lines; null when the memory cannot be
  // had. [main-thread]
  static std::unique_ptr<PlateReverb> Create();

  // ---- coefficients ----
  // Each setter takes its coefficient's value, 0..1; anything else (NaN included) is refused
  // with false and changes nothing. [any-thread]
  bool SetBandwidth(double value);        // input low-pass; 1 passes everything
  bool SetInputDiffusion1(double value);  // diffusers 1 and 2
  bool SetInputDiffusion2(double value);  // diffusers 3 and 4
  bool SetDecayDiffusion(double value);   // the tank's modulated allpasses
  bool SetDamping(double value);          // 1 passes everything; smaller values darken the tail
  bool SetDecay(double value);            // also moves the tank's second allpasses, see below
  bool SetPreDelay(double value);         // value x 4800 samples, truncated

  // Decay diffusion 2 (the tank's second allpasses) follows the decay: decay + 0.15 within
  // 0.25..0.5. [any-thread]
  double GetDecayDiffusion2() const;
  // Current pre-delay in samples. [any-thread]
  int GetPreDelaySamples() const;
  // Current delays of the two modulated allpasses (halves A and B), in samples. [audio-thread]
  int GetModulatedDelayA() const;
  int GetModulatedDelayB() const;

  // ---- processing ----
  // Adds the reverb of the mono sum of left and right to both, with the wet level
  // amount x 0.3 applied at the input. inputLow1 and inputLow2 are the states of the input's
  // low cut, kept by the caller. With an amount of 0 (or not a number) or no frames nothing
  // is touched: the output is the dry signal exactly and the tail resumes where it stopped.
  // An amount above 1 counts as 1.
  // Input that is not a number or infinite is taken as silence; input beyond +/-1e6 is
  // clipped there. [audio-thread]
  void Process(double amount, float& inputLow1, float& inputLow2, double* left, double* right,
               int frames);

  PlateReverb(const PlateReverb&) = delete;
  PlateReverb& operator=(const PlateReverb&) = delete;

private:
  PlateReverb() = default;

  static constexpr int kStorageLength = 42368;  // the sum of the thirteen line lengths

  std::atomic<double> mBandwidth{0.85};
  std::atomic<double> mInputDiffusion1{0.75};
  std::atomic<double> mInputDiffusion2{0.625};
  std::atomic<double> mDecayDiffusion1{0.7};
  std::atomic<double> mDamping{0.95};
  std::atomic<double> mDecay{0.75};
  std::atomic<int> mPreDelay{480};

  // The delays of the two modulated allpasses; every other delay is fixed.
  int mModulatedDelayA = 672;
  int mModulatedDelayB = 908;
  double mBandwidthState = 0.0;
  double mDampingStateA = 0.0;
  double mDampingStateB = 0.0;
  uint16_t mWriteCounter = 0;  // wraps at 65536; the modulation follows its cycle

  // All thirteen lines, one after another, each a power-of-two ring written at n & (length - 1).
  double mStorage[kStorageLength] = {};
};
