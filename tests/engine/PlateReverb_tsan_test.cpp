#include "PlateReverb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// The host's and the editor's threads change the reverb's settings while the render thread runs
// it; the thread sanitizer checks that no setting is a data race.
TEST(PlateReverbThreads, SettingsChangeWhileTheRenderThreadProcesses)
{
  auto reverb = PlateReverb::Create();
  ASSERT_NE(reverb, nullptr);
  std::atomic<bool> rendering{true};
  std::thread setter(
      [&]
      {
        for (int i = 0; rendering.load(std::memory_order_relaxed); ++i)
        {
          const double value = (i % 101) / 100.0;
          reverb->SetDecay(value);
          reverb->SetDamping(0.7 * value + 0.3);
          reverb->SetBandwidth(value * value * 0.8 + 0.2);
          reverb->SetPreDelay(value);
          reverb->SetDecayDiffusion(value);
          reverb->SetInputDiffusion1(value * value);
          reverb->SetInputDiffusion2(1 - value);
          (void)reverb->GetDecayDiffusion2();
          (void)reverb->GetPreDelaySamples();
        }
      });
  std::vector<double> left(256);
  std::vector<double> right(256);
  float low1 = 0.0f;
  float low2 = 0.0f;
  bool finite = true;
  for (int block = 0; block < 400; ++block)
  {
    for (int i = 0; i < 256; ++i)
      left[i] = right[i] = std::sin(block * 256 + i);
    reverb->Process(1.0, low1, low2, left.data(), right.data(), 256);
    for (double sample : left)
      finite = finite && std::isfinite(sample);
  }
  rendering = false;
  setter.join();
  EXPECT_TRUE(finite);
}
}  // namespace
