#pragma once
// A small stereo effect on the AudioUnit binding, for the binding's tests: channel I/O "1-1 2-2",
// no MIDI, a fixed latency, and parameters of several kinds and shapes. It delays its input by the
// latency and applies a gain, so a test can tell exactly what came out of which input.

#include "IPlugAU.h"

class TestEffect : public iplug::IPlugAU
{
public:
  static constexpr int kLatency = 32;
  static constexpr int kMaxChannels = 2;
  // When this environment variable is set, construction throws.
  static constexpr const char* kFailOpenVariable = "QUILLOTRON_TEST_EFFECT_FAIL_OPEN";

  enum EParams
  {
    kGain = 0,  // dB, stepped 0.1
    kMix,       // percent
    kMode,      // enumeration of three texts
    kInvert,    // two-state
    kCutoff,    // frequency, exponential shape
    kSteps,     // integer
    kCurve,     // cubic shape, custom unit label
    kLink,      // meta parameter, not automatable
    kNumParams
  };

  explicit TestEffect(const iplug::InstanceInfo& info);  // [main-thread]

  void RenderBlock(double** inputs, double** outputs, int frames) override;  // [audio-thread]
  void OnAudioReset() override;                                              // [main-thread]

  int ResetCount() const { return mResetCount; }

private:
  double mDelay[kMaxChannels][kLatency] = {};
  int mDelayPos = 0;
  int mResetCount = 0;
};
