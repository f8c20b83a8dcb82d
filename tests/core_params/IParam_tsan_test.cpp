#include "IPlugParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using iplug::IParam;

namespace
{
// The host's thread and the render thread store while the editor reads: every value read is one
// that was stored, never a torn mix, and the race detector sees no data race.
TEST(ParamThreads, ConcurrentStoresAndReadsSeeWholeValues)
{
  IParam p;
  p.SetupDouble("V", 0.125, 0, 1, 0.0001);
  std::atomic<bool> stop{false};
  auto writer = [&](double value)
  {
    while (!stop.load())
    {
      p.Set(value);
      p.SetNormalized(value);
    }
  };
  std::thread host(writer, 0.125), render(writer, 0.875);
  bool whole = true;
  for (int i = 0; i < 200000; ++i)
  {
    const double v = p.Value();
    whole = whole && (v == 0.125 || v == 0.875);
  }
  stop = true;
  host.join();
  render.join();
  EXPECT_TRUE(whole);
}
}  // namespace
