// The render call: pitch, voices, block structure, robustness.
#include <cfenv>
#include <cmath>
#include <random>
#include <xmmintrin.h>

#include "SynthTestUtil.h"
#include "SynthVoices.h"

namespace
{
struct TuningCase
{
  double sampleRate;
  int key;
  double hz;
};

class SynthTuning : public testing::TestWithParam<TuningCase>
{
};

TEST_P(SynthTuning, DefaultPatchPlaysTheKeysFrequency)
{
  const TuningCase c = GetParam();
  auto e = MakeEngine(c.sampleRate);
  NoteOn(e.get(), c.key);
  const int frames = static_cast<int>(c.sampleRate * 1.5);
  const StereoBuffer out = Render(e.get(), frames);
  const double hz = MeasureFrequency(out.left, c.sampleRate, frames / 3, frames);
  EXPECT_NEAR(hz, c.hz, c.hz * 0.002);
}

INSTANTIATE_TEST_SUITE_P(Rates, SynthTuning,
                         testing::Values(TuningCase{44100., 69, 440.}, TuningCase{48000., 69, 440.}, TuningCase{96000., 69, 440.},
                                         TuningCase{44100., 60, 261.63}, TuningCase{48000., 60, 261.63},
                                         TuningCase{96000., 60, 261.63}));
} // namespace
