// Creating and destroying the engine.
#include "SynthEngine.h"

#include <limits>
#include <new>

#include "PlateReverb.h"
#include "SynthNoiseTable.h"
#include "SynthOscillator.h"
#include "SynthPasses.h"
#include "SynthTables.h"
#include "SynthWaveRows.h"

namespace
{
// Row offsets before a lane's first half-cycle boundary sets them.
constexpr int32_t kInitialRowOffset = 1 << 21;

// NextNoise steps the index without a bound check: its wrap must be the table's length.
static_assert(std::numeric_limits<decltype(SynthEngine::mNoiseIndex)>::max() + 1 ==
              kNoiseTableLength);
}  // namespace

SynthEngine::~SynthEngine()
{
  ReleaseSynthWaveRows(mSharedWaveRows);
  ReleaseSynthTables(mSharedTables);
}

std::unique_ptr<SynthEngine> SynthEngine::Create()
{
  std::unique_ptr<SynthEngine> e(new (std::nothrow) SynthEngine);
  if (!e)
    return nullptr;
  e->mReverb = PlateReverb::Create();
  e->mSharedTables = AcquireSynthTables();
  if (e->mSharedTables)
    e->mSharedWaveRows = AcquireSynthWaveRows(*e->mSharedTables);
  e->mNoise.reset(new (std::nothrow) SynthNoiseTable);
  e->mOscOutput.reset(new (std::nothrow) float[kRunFrames * 4 * kNumLanes]());
  e->mFilterOutput.reset(new (std::nothrow) float[kRunFrames * 2 * kNumLanes]());
  if (!e->mReverb || !e->mSharedTables || !e->mSharedWaveRows || !e->mNoise || !e->mOscOutput ||
      !e->mFilterOutput)
    return nullptr;

  const SynthTables& t = *e->mSharedTables;
  FillNoiseTable(*e->mNoise);
  const SynthWaveRows& w = *e->mSharedWaveRows;
  e->mTables = {&t.mEnvelopeCurves[0][0],
                t.mModulatorSine,
                {&w.mRows[0][0][0], &w.mRows[1][0][0]},
                &t.mShapingBend[0][0],
                e->mNoise->mValues};
  InitEnvelopeBank(e->mEnvelopes, e->mTables.mEnvelopeCurves);
  for (int l = 0; l < kNumLanes; ++l)
    e->mLanes.mSaturationRow[l] = e->mLanes.mShapingRow[l] = kInitialRowOffset;
  for (ERenderPath path : {ERenderPath::kAvx512, ERenderPath::kAvx2, ERenderPath::kScalar})
  {
    if (SetRenderPath(e.get(), path))
      break;
  }

  // Every setting from the parameter table's defaults, so an engine renders sensibly before
  // (or without) the host sending any value.
  for (int i = 0; i < kNumInstrumentParams; ++i)
    SetParam(e.get(), i, GetParamDefault(i));
  return e;
}

bool RenderPathSupported(ERenderPath path)
{
  switch (path)
  {
    case ERenderPath::kScalar:
      return true;
    case ERenderPath::kAvx2:
      return CpuSupportsAvx2();
    case ERenderPath::kAvx512:
      return CpuSupportsAvx2() && CpuSupportsAvx512();
  }
  return false;
}

bool SynthEngine::SetRenderPath(SynthEngine* e, ERenderPath path)
{
  if (!RenderPathSupported(path))
    return false;
  switch (path)
  {
    case ERenderPath::kScalar:
      e->mPasses = {RunPassesScalar, ComputePreviewShape};
      break;
    case ERenderPath::kAvx2:
      e->mPasses = {RunPassesAvx2, ComputePreviewShapeAvx2};
      break;
    case ERenderPath::kAvx512:  // the preview gains nothing from the wider build
      e->mPasses = {RunPassesAvx512, ComputePreviewShapeAvx2};
      break;
  }
  return true;
}

double SynthEngine::GetModulationLevel(SynthEngine* e, int group, int channel)
{
  const int64_t now = e->mSampleCounter.Load();
  if (group == kGroupAmp)
    return EvaluateEnvelope(e->mEnvelopes, GetEnvelope(e->mEnvelopes, e->mLastVoice, kGroupAmp),
                            now);
  if (group < 0 || group >= kNumModGroups)
    return 0.;
  return EvaluateGroupLevel(e->mEnvelopes, e->mLastVoice, group, channel == 0 ? 0 : 1, now);
}
