/*
 * Describes a plug-in to its base class, sets up its parameters and renders audio through one ring
 * buffer per channel. The constructor passes the result of MakeSetup to the base before it touches
 * a parameter. RenderBlock scales the delayed samples by a factor taken from the gain and invert
 * parameters alone. The buffers and their shared position carry over between blocks until
 * OnAudioReset clears them.
 */
#include "TestEffect.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace iplug;

namespace
{
IPluginSetup MakeSetup()
{
  IPluginSetup setup;
  setup.mParamCount = TestEffect::kNumParams;
  setup.mPresetCount = 4;
  setup.mChannelIOText = "1-1 2-2";
  setup.mDisplayName = "TestEffect";
  setup.mProductTitle = "TestEffect";
  setup.mMakerName = "Fernwicket";
  setup.mPackedVersion = 0x00020103;
  setup.mUniqueCode = FourCC("Tfx1");
  setup.mMakerCode = FourCC("Fwkt");
  // The same constant sizes the delay line, so the reported latency matches the real delay.
  setup.mLatencySamples = TestEffect::kLatency;
  setup.mAcceptsMidi = false;
  setup.mEmitsMidi = false;
  setup.mPluginKind = kPluginKindEffect;
  setup.mHasEditor = false;
  setup.mBundleIdent = "com.fernwicket.audiounit.TestEffect";
  return setup;
}
}  // namespace

TestEffect::TestEffect(const InstanceInfo& info) : IPlugAU(info, MakeSetup())
{
  // Lets the tests see what a host sees when a plug-in's construction fails.
  if (std::getenv(kFailOpenVariable))
    throw std::runtime_error("the test effect was asked to fail");
  GetParam(kGain)->SetupGain("Gain", 0.0, -70.0, 12.0, 0.1, 0, "Level");
  GetParam(kMix)->SetupPercentage("Mix", 100.0, 0.0, 100.0, 0, "Level");
  GetParam(kMode)->SetupEnum("Mode", 1, 3, "", 0, "Tone", {"Clean", "Warm", "Hot"});
  GetParam(kInvert)->SetupBool("Invert", false, "", 0, "Tone", "off", "on");
  GetParam(kCutoff)->SetupFrequency("Cutoff", 1000.0, 20.0, 20000.0, 1.0, 0, "Tone");
  GetParam(kSteps)->SetupInt("Steps", 2, 1, 8);
  GetParam(kCurve)->SetupDouble("Curve", 0.5, 0.0, 1.0, 0.001, "amt", 0, "",
                                IParam::ShapePowCurve(3.0));
  GetParam(kLink)->SetupBool("Link", false, "", IParam::kFlagMeta | IParam::kFlagNotAutomatable, "",
                             "off", "on");
}

void TestEffect::OnAudioReset()
{
  // Without this, up to 32 frames from before the reset would come out after it.
  std::memset(mDelay, 0, sizeof(mDelay));
  mDelayPos = 0;
  mResetCount++;
}

void TestEffect::RenderBlock(double** inputs, double** outputs, int frames)
{
  // Decibels become a linear factor, read once per block: -20 dB gives 0.1, or -0.1 when inverted.
  const double gain = std::pow(10.0, GetParam(kGain)->Value() / 20.0) *
                      (GetParam(kInvert)->Value() > 0.5 ? -1.0 : 1.0);
  for (int s = 0; s < frames; s++)
  {
    for (int c = 0; c < kMaxChannels; c++)
    {
      // In place is allowed: read the input before writing the output.
      const double in = inputs[c][s];
      // The slot still holds the sample from kLatency frames ago; storing the new one first would
      // remove the delay.
      outputs[c][s] = mDelay[c][mDelayPos] * gain;
      mDelay[c][mDelayPos] = in;
    }
    // Moves once per frame, after both channels have used the slot, and wraps from 31 to 0.
    mDelayPos = (mDelayPos + 1) % kLatency;
  }
}
