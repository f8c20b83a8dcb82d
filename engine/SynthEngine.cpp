// Creating and destroying the engine.
#include "SynthEngine.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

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

// The fastest path the processor runs, unless QUILLOTRON_RENDER_PATH names another one it runs
// ("plain", "avx2" or "avx512"), so that each path can be measured through a host.
ERenderPath ChooseRenderPath()
{
  constexpr std::pair<const char*, ERenderPath> kNames[] = {{"plain", ERenderPath::kScalar},
                                                            {"avx2", ERenderPath::kAvx2},
                                                            {"avx512", ERenderPath::kAvx512}};
  if (const char* asked = std::getenv("QUILLOTRON_RENDER_PATH"))
  {
    for (const auto& [name, path] : kNames)
    {
      if (std::strcmp(asked, name) == 0 && RenderPathSupported(path))
        return path;
    }
  }
  for (ERenderPath path : {ERenderPath::kAvx512, ERenderPath::kAvx2})
  {
    if (RenderPathSupported(path))
      return path;
  }
  return ERenderPath::kScalar;
}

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
  SetRenderPath(e.get(), ChooseRenderPath());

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
    case ERenderPath::kAvx512:  // asked here, outside the file built for it
      return CpuSupportsAvx2() && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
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
