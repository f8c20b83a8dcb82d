// Any parameter values, any MIDI, any block lengths: output and state stay finite and normal.
#include <cfloat>
#include <random>

#include "SynthTestUtil.h"

namespace
{
// Zero passes as a special case, since its magnitude is below DBL_MIN, the smallest normal double.
// Other values below that limit are subnormal and fail, as do NaN and infinity.
bool IsFiniteAndNotSubnormal(double x)
{
  return std::isfinite(x) && (x == 0. || std::abs(x) >= DBL_MIN);
}
// Floats need their own limit: 1e-40f is subnormal as a float, but widened to double it would pass
// the overload above.
bool IsFiniteAndNotSubnormal(float x)
{
  return std::isfinite(x) && (x == 0.f || std::abs(x) >= FLT_MIN);
}

template <size_t N>
void ExpectAllNormal(const float (&values)[N], const char* what)
{
  for (size_t i = 0; i < N; ++i)
    ASSERT_TRUE(IsFiniteAndNotSubnormal(values[i])) << what << "[" << i << "] = " << values[i];
}

void ExpectStateNormal(const SynthEngine& e)
{
  const LaneState& L = e.mLanes;
  // The braced list needs one pointer type, so an array added here must match the others in
  // element type and length.
  for (const auto* lane : {&L.mPhase, &L.mSlope, &L.mFmDepth, &L.mOscState, &L.mCycles,
                           &L.mIncrement, &L.mModDelta, &L.mModPrev})
    ExpectAllNormal(*lane, "lane");
  const OutputLaneState& o = e.mOut;
  for (const auto* lane : {&o.mStage1, &o.mStage2, &o.mStage3, &o.mStage4, &o.mFilterCoef,
                           &o.mFollower, &o.mAmpTarget, &o.mAmp, &o.mOutState})
    ExpectAllNormal(*lane, "output lane");
  for (int l = 0; l < kNumLanes; ++l)
  {
    // The upper bound is inclusive, so an offset of exactly 1024 row lengths still passes.
    ASSERT_GE(L.mSaturationRow[l], 0);
    ASSERT_LE(L.mSaturationRow[l], 1024 * kCurveRowLength);
    ASSERT_GE(L.mShapingRow[l], 0);
    ASSERT_LE(L.mShapingRow[l], 1024 * kCurveRowLength);
  }
  ASSERT_TRUE(std::isfinite(e.mReverbInLow1) && std::isfinite(e.mReverbInLow2));
  for (const auto& channel : e.mGroupSmooth)
    for (const auto& group : channel)
      ExpectAllNormal(group, "group smoothing");
  ExpectAllNormal(e.mSmoothedIncrement, "smoothed increment");
  for (const EnvelopeState& s : e.mEnvelopes.mStates)
    ASSERT_TRUE(IsFiniteAndNotSubnormal(s.mPosition) &&
                IsFiniteAndNotSubnormal(s.mReleasePosition));
  // The range is half open: a phase of exactly 1 must already have wrapped to 0. NaN fails both
  // comparisons, so no separate finite check is needed.
  for (const GroupLfo& lfo : e.mEnvelopes.mLfos)
    ASSERT_TRUE(lfo.mPhase >= 0. && lfo.mPhase < 1.);
}

TEST(SynthRobustness, RandomParametersMidiAndBlocksStayFiniteWithoutSubnormals)
{
  // The fixed seed makes a failing round repeatable with the same build.
  std::mt19937 rng(20261212);
  std::uniform_real_distribution<double> unit(0., 1.);
  const double odd[] = {-1e9,
                        -1.,
                        0.,
                        1.,
                        2.,
                        1e9,
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()};
  const double rates[] = {22050., 44100., 48000., 96000., 192000.};
  for (int round = 0; round < 12; ++round)
  {
    SCOPED_TRACE(round);
    auto e = MakeEngine(rates[rng() % 5], static_cast<unsigned>(round));
    // Parameters 0, 2, 75 and 76 are drawn from wider ranges than the 0 to 1 used for the rest.
    for (int i = 0; i < kNumInstrumentParams; ++i)
      SynthEngine::SetParam(e.get(), i,
                            unit(rng) * (i == 0               ? 48.
                                         : i == 2             ? 24.
                                         : i == 75 || i == 76 ? 15.
                                                              : 1.));
    // The buffers must hold the longest block drawn below, 1 + 5999 = 6000 frames.
    std::vector<double> left(6000), right(6000);
    for (int block = 0; block < 40; ++block)
    {
      // Zero to five messages per block, at offsets from -1000 to 7999, so some fall before the
      // block or past its end.
      for (int k = static_cast<int>(rng() % 6); k > 0; --k)
        SynthEngine::QueueMidi(e.get(), static_cast<int>(rng() % 9000) - 1000,
                               static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                               static_cast<uint8_t>(rng()));
      // Indexes run from -3 to 91, so invalid ones are tried too. One change in four takes its
      // value from the odd list.
      if (rng() % 3 == 0)
        SynthEngine::SetParam(e.get(), static_cast<int>(rng() % 95) - 3,
                              rng() % 4 ? unit(rng) : odd[rng() % 8]);
      if (rng() % 25 == 0)
        SynthEngine::ApplySampleRate(e.get(), rates[rng() % 5]);
      const int frames = 1 + static_cast<int>(rng() % 6000);
      SynthEngine::Render(e.get(), left.data(), right.data(), frames);
      // Samples past the current frame count may be left over from a longer block, so they are not
      // checked.
      for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(IsFiniteAndNotSubnormal(left[i]) && IsFiniteAndNotSubnormal(right[i]))
            << "block " << block << " frame " << i;
      ExpectStateNormal(*e);
    }
  }
}
}  // namespace
