/*
 * Gives the allocator tests a way to see the input ramps a voice receives. Both voices are active
 * from Start to Stop and work on the inherited mInputs. RecordingVoice copies them at each
 * RenderAdd and logs the other calls for the test to read afterwards, while SineVoice turns them
 * into sound sample by sample through InputAt.
 */
#pragma once
// Voices for the allocator's tests: one that records what it is asked to do, and a plain sine.

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "AllocatorVoice.h"

namespace synth_test
{

// The value of an input at a sample of the block it was last advanced over.
inline double InputAt(const iplug::VoiceInput& input, int sample)
{
  // These two returns also cover a jump, where first and last sample are equal, so the division
  // below sees a positive span. With first 4 and last 14, sample 4 gives the start value, 9 the
  // midpoint and 14 the end value.
  if (sample < input.mFirstSample)
    return input.mStartValue;
  if (sample >= input.mLastSample)
    return input.mEndValue;
  const double t = double(sample - input.mFirstSample) / (input.mLastSample - input.mFirstSample);
  return input.mStartValue + (input.mEndValue - input.mStartValue) * t;
}

class RecordingVoice : public iplug::AllocatorVoice
{
public:
  struct Started
  {
    bool mRetrigger;
    iplug::VoiceInputValues mValues;
  };
  struct Rendered
  {
    int mStartIdx;
    int mFrames;
    std::array<iplug::VoiceInput, iplug::kNumVoiceInputs> mInputs;
  };

  bool IsActive() const override { return mActive; }
  void Start(bool retrigger, const iplug::VoiceInputValues& values) override
  {
    mActive = true;
    mStarts.push_back({retrigger, values});
  }
  void Stop() override
  {
    mActive = false;
    ++mStops;
  }
  // The buffers are not touched, so a test may pass null pointers and zero channels.
  void RenderAdd(double**, double**, int, int, int startIdx, int nFrames) override
  {
    Rendered r{startIdx, nFrames, {}};
    // Copied by value, so that later blocks leave the recorded ramps unchanged.
    std::copy(std::begin(mInputs), std::end(mInputs), r.mInputs.begin());
    mRenders.push_back(r);
  }
  void Prepare(int blockSize, double sampleRate) override { mPrepared = {blockSize, sampleRate}; }
  void ChangeProgram(int program) override { mPrograms.push_back(program); }
  void ChangeControl(int controller, double value) override
  {
    mControls.push_back({controller, value});
  }

  // The value at the block's end; during a longer ramp this is a point on the way, not the target.
  double Input(iplug::EVoiceInput input) const { return mInputs[input].mEndValue; }

  bool mActive = false;
  std::vector<Started> mStarts;
  int mStops = 0;
  std::vector<Rendered> mRenders;
  std::pair<int, double> mPrepared{0, 0.};
  std::vector<int> mPrograms;
  std::vector<std::pair<int, double>> mControls;
};

// A sine at the voice's pitch and bend, its amplitude the gate; sounds from Start to Stop.
class SineVoice : public iplug::AllocatorVoice
{
public:
  bool IsActive() const override { return mActive; }
  void Start(bool, const iplug::VoiceInputValues&) override { mActive = true; }
  void Stop() override { mActive = false; }
  void Prepare(int, double sampleRate) override { mSampleRate = sampleRate; }
  void RenderAdd(double**, double** outputs, int, int nOutputs, int startIdx, int nFrames) override
  {
    for (int i = 0; i < nFrames; ++i)
    {
      // Both inputs are in octaves and add up: a sum of 0 gives 440 Hz, 1 gives 880 Hz.
      const double octaves = InputAt(mInputs[iplug::kVoiceInputPitch], i) +
                             InputAt(mInputs[iplug::kVoiceInputPitchBend], i);
      const double out = InputAt(mInputs[iplug::kVoiceInputGate], i) * std::sin(mPhase);
      for (int c = 0; c < nOutputs; ++c)
        outputs[c][startIdx + i] += out;
      // Start leaves the phase alone, so a retriggered voice carries on its wave without a jump.
      mPhase += 2. * std::numbers::pi * 440. * std::exp2(octaves) / mSampleRate;
    }
  }

private:
  bool mActive = false;
  double mSampleRate = 48000.;
  double mPhase = 0.;
};

}  // namespace synth_test
