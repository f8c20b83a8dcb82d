// Meter packets and the waveform preview of the last started voice.
#include "SynthMeters.h"

#include <algorithm>
#include <cmath>

#include "SynthEngine.h"
#include "SynthOscillator.h"

namespace
{
int32_t Row(float level) { return static_cast<int32_t>(level * 1024.f); }

// Point i of n of one channel's preview, before the AMP level scales it; the n points cover one
// FM period.
float ShapePoint(const SynthEngine& e, const WavePreviewCache::Key& k, int i, int points)
{
  const SynthTableView& t = e.mTables;
  const float cycle = static_cast<float>(static_cast<double>(i) * k.mPeriod / points);
  const float mod = t.mModulatorSine[static_cast<int64_t>(cycle * k.mModulatorStep) & 0xffff];
  // fmod(x, 1) for x >= 1 (as here: the depth term is at least -1), exactly, without its cost.
  const float x = cycle + 2.f + 0.5f * k.mRise + k.mDepth * mod;
  const float pos = x - std::floor(x);
  const bool rising = k.mRise > pos;
  const float phase = rising ? pos / k.mRise : 1.f - (pos - k.mRise) / (1.f - k.mRise);
  const int position = std::clamp(static_cast<int>(phase * 4096.f), 0, kCurvePointCount);
  const int32_t shapingRow = rising ? k.mShapingRiseRow : k.mShapingRow;
  const int32_t saturationRow = rising ? k.mSaturationRiseRow : k.mSaturationRow;
  const int32_t bent = t.mShaping[shapingRow * kCurveRowLength + position];
  return WaveRows(e, k.mSine)[saturationRow * kCurveRowLength + bent];
}
}  // namespace

void ComputePreviewShapeRange(const SynthEngine& e, const WavePreviewCache::Key& key, float* shape,
                              int first, int count, int points)
{
  for (int i = first; i < count; ++i)
    shape[i] = ShapePoint(e, key, i, points);
}

void ComputePreviewShape(const SynthEngine& e, const WavePreviewCache::Key& key, float* shape,
                         int count, int points)
{
  ComputePreviewShapeRange(e, key, shape, 0, count, points);
}

IMeterPacket MakeMeterPacket(SynthEngine* e, int group)
{
  IMeterPacket p{kFirstMeterControlTag + group, 5, 0, {}};
  p.mValues[0] = static_cast<float>(SynthEngine::GetModulationLevel(e, group, 0));
  p.mValues[1] = static_cast<float>(SynthEngine::GetModulationLevel(e, group, 1));
  p.mValues[2] = static_cast<float>(SynthEngine::GetModulationLevel(e, kGroupAmp, 0));
  return p;
}

void SynthEngine::RenderWavePreview(SynthEngine* e, double* left, double* right, int points)
{
  if (points <= 0 || !left || !right)
    return;
  double* out[2] = {left, right};
  if (!(e->mSampleRate.Load() > 0.f))
  {
    std::fill(left, left + points, 0.);
    std::fill(right, right + points, 0.);
    return;
  }
  const double amp = GetModulationLevel(e, kGroupAmp, 0);
  const FmRatio fm = e->LoadFmRatio();
  const bool sine = e->mWaveformSine.Load();
  const bool saturationFlip = e->mSaturationFlip.Load();
  const bool shapingFlip = e->mShapingFlip.Load();
  WavePreviewCache& cache = e->mPreviewCache;
  if (cache.mPoints != points)
    cache.mValid[0] = cache.mValid[1] = false;
  cache.mPoints = points;
  for (int c = 0; c < 2; ++c)
  {
    const float rise = static_cast<float>(GetModulationLevel(e, kGroupSymmetry, c));
    const double fmLevel = GetModulationLevel(e, kGroupFm, c);
    const float sat = static_cast<float>(GetModulationLevel(e, kGroupSaturation, c));
    const float shp = static_cast<float>(GetModulationLevel(e, kGroupShaping, c));
    // Offset at full precision and rounded once: a level rounded first loses depths near zero.
    const float b = static_cast<float>(fmLevel * 2. - 1.);
    const WavePreviewCache::Key key{Row(sat),
                                    saturationFlip ? Row(1.f - sat) : Row(sat),
                                    Row(shp),
                                    shapingFlip ? Row(1.f - shp) : Row(shp),
                                    rise,
                                    b * std::abs(b),
                                    ModulatorStep(fm),
                                    fm.mPeriod,
                                    sine};
    // The shape is kept for up to a scope frame's points; more are computed on every call.
    const int cached = std::min(points, kScopePoints);
    if (!cache.mValid[c] || !(cache.mKeys[c] == key))
    {
      e->mPasses.mPreviewShape(*e, key, cache.mShape[c], cached, points);
      cache.mKeys[c] = key;
      cache.mValid[c] = true;
    }
    for (int i = 0; i < cached; ++i)
      out[c][i] = amp * cache.mShape[c][i];
    for (int i = cached; i < points; ++i)
      out[c][i] = amp * ShapePoint(*e, key, i, points);
  }
}
