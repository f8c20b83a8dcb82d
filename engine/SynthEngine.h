#pragma once
// The instrument's sound engine: one plain record per plug-in instance, driven through a handful
// of functions that take the engine first. Settings written by the parameter setter on any thread
// are relaxed atomics; everything else belongs to the render thread. Nothing here allocates,
// locks or reports after creation.
#include <atomic>
#include <cstdint>
#include <memory>

#include "DeferredWriteList.h"
#include "ParamTable.h"
#include "RelaxedAtomic.h"
#include "SynthEnvelopes.h"
#include "SynthMeters.h"
#include "SynthNoteQueue.h"

class PlateReverb;
struct SynthNoiseTable;
struct SynthWaveRows;
struct SynthEngine;

inline constexpr int kNumLanes = 8;           // four voices x two channels
inline constexpr int kNumSoundingVoices = 4;  // voice slots 4..7 never sound
inline constexpr int kSubSteps = 16;          // oscillator sub-steps per output sample
// The passes run over at most this many samples at a time: a segment between two events is
// split into runs, which keeps the run buffers small enough to stay in the cache.
inline constexpr int kRunFrames = 256;
using LaneWriteList = DeferredWriteList<kNumLanes * kRunFrames + 1>;

// Carrier and modulator ratio. Stored packed in one atomic word so that a render pass never sees
// the multiplier of one setting with the period of another.
struct FmRatio
{
  int32_t mMultiplier;  // 1..16
  int32_t mDivider;     // 1..16
  int32_t mPeriod;      // carrier cycles after which carrier and modulator are back in phase
};

// Modulator table steps per carrier cycle. The render passes and the wave preview both take it
// from here, so the preview draws the modulation that sounds.
inline float ModulatorStep(const FmRatio& fm)
{
  return static_cast<float>(fm.mMultiplier * 65536) / static_cast<float>(fm.mDivider);
}

// Per-lane oscillator state, one value per lane, processed eight at a time.
struct alignas(32) LaneState
{
  float mPhase[kNumLanes];      // ping-pong phase; <= 0 or >= 1 marks a half-cycle boundary
  float mSlope[kNumLanes];      // 1 / signed length of the current half cycle in carrier cycles
  float mFmDepth[kNumLanes];    // -1..+1
  float mOscState[kNumLanes];   // one-pole smoother on the wave value
  float mCycles[kNumLanes];     // carrier cycles since the last reduction
  float mIncrement[kNumLanes];  // carrier cycles per sub-step
  float mModDelta[kNumLanes];   // change of the modulator value in the last sub-step
  float mModPrev[kNumLanes];    // modulator value at the last sub-step
  int32_t mSaturationRow[kNumLanes];  // row offset into the saturation (wave) rows
  int32_t mShapingRow[kNumLanes];     // row offset into the shaping bend table
};

// Per-lane filter and output state.
struct alignas(32) OutputLaneState
{
  float mStage1[kNumLanes], mStage2[kNumLanes], mStage3[kNumLanes], mStage4[kNumLanes];
  float mFilterCoef[kNumLanes];
  float mFollower[kNumLanes];
  float mAmpTarget[kNumLanes];
  float mAmp[kNumLanes];
  float mOutState[kNumLanes];
};

// The lookup tables the render path reads (shared, immutable), and the engine's noise.
struct SynthTableView
{
  const float* mEnvelopeCurves = nullptr;  // kCurveRowCount x kEnvelopeCurveLength
  const float* mModulatorSine = nullptr;   // 65536
  const float* mWaveRows[2] = {};          // 1025 x 4097 wave values: triangle, sine
  const int32_t* mShaping = nullptr;       // 1025 x 4097 phase positions 0..4096
  const float* mNoise = nullptr;           // kNoiseTableLength values in [0, 1)
};

// Which build of the render passes runs: plain x86-64, AVX2 or AVX-512. All give the same bits.
enum class ERenderPath
{
  kScalar,
  kAvx2,
  kAvx512
};

// [any-thread] Whether this processor can run the path.
bool RenderPathSupported(ERenderPath path);

// Settings read once per segment by the render passes.
struct SegmentSettings
{
  FmRatio mFm;
  float mModulatorStep;  // ModulatorStep(mFm)
  bool mWaveformSine;
  float mResonance;
  double mDrive;
};

// The render passes over a run of samples and the preview shape, in the build chosen for the
// processor.
struct RenderPasses
{
  void (*mRun)(SynthEngine& engine, const SegmentSettings& settings, int frames, double* left,
               double* right);
  void (*mPreviewShape)(const SynthEngine& engine, const WavePreviewCache::Key& key, float* shape,
                        int count, int points);
};

struct SynthEngine
{
  // ---- Reverb input low cut (render thread)
  float mReverbInLow1 = 0.f;
  float mReverbInLow2 = 0.f;

  // ---- Settings (written by SetParam and QueueMidi on any thread, read by the render thread)
  RelaxedAtomic<double> mParamValues[kNumInstrumentParams];
  RelaxedAtomic<bool> mWaveformSine{false};
  RelaxedAtomic<bool> mShapingFlip{false};
  RelaxedAtomic<bool> mSaturationFlip{false};
  RelaxedAtomic<double> mMasterGain{0.};
  RelaxedAtomic<double> mResonance{0.};
  RelaxedAtomic<double> mDrive{0.};
  RelaxedAtomic<int32_t> mSemitones{0};
  RelaxedAtomic<double> mFineTune{0.};
  RelaxedAtomic<int32_t> mBendRange{0};
  RelaxedAtomic<double> mVelocityPeak{0.};
  RelaxedAtomic<double> mVelocityAmp{0.};
  RelaxedAtomic<double> mBendValue{0.};
  RelaxedAtomic<double> mBendFactor{1.};
  RelaxedAtomic<double> mModWheel{0.};
  std::atomic<uint32_t> mFmRatio{0};
  RelaxedAtomic<double> mVibratoDepth{0.};
  RelaxedAtomic<double> mVibratoWheel{0.};
  RelaxedAtomic<int32_t> mVoiceCount{0};
  RelaxedAtomic<double> mReverbAmount{0.};
  RelaxedAtomic<float> mSampleRate{0.f};  // 0 until the first reset

  // ---- Owned parts
  std::unique_ptr<PlateReverb> mReverb;
  SynthTableView mTables;
  std::unique_ptr<SynthNoiseTable> mNoise;
  const SynthTables* mSharedTables = nullptr;      // released with the engine
  const SynthWaveRows* mSharedWaveRows = nullptr;  // released with the engine
  RenderPasses mPasses = {};

  // ---- Voices and events (render thread, except the queue's producer side)
  RelaxedAtomic<int64_t> mSampleCounter{0};  // samples rendered since creation: the time base
  int32_t mVoiceKey[kNumVoiceSlots] = {};
  float mVoiceAmpFactor[kNumVoiceSlots] = {};
  double mVoiceKeyFrequency[kNumVoiceSlots] = {};  // Hz, to re-derive increments at a new rate
  int32_t mLastVoice = 0;
  float mSmoothedIncrement[kNumSoundingVoices] = {};
  float mVibratoOffset[kNumSoundingVoices] = {};
  float mGroupSmooth[2][kNumModGroups][kNumVoiceSlots] = {};
  uint16_t mNoiseIndex = 0;         // wraps at the noise table's end
  float mRenderedSampleRate = 0.f;  // the rate the voices' increments were derived at
  SynthNoteQueue mNoteEvents;
  SynthNoteEvent mBlockEvents[SynthNoteQueue::kCapacity + 1];  // this call's events + end marker
  LaneWriteList mFilterWrites;
  LaneWriteList mAmpWrites;
  EnvelopeBank mEnvelopes;
  LaneState mLanes{};
  OutputLaneState mOut{};
  std::unique_ptr<float[]> mOscOutput;     // kRunFrames x 4 x 8
  std::unique_ptr<float[]> mFilterOutput;  // kRunFrames x 2 x 8
  WavePreviewCache mPreviewCache;

  SynthEngine() = default;
  SynthEngine(const SynthEngine&) = delete;
  SynthEngine& operator=(const SynthEngine&) = delete;
  ~SynthEngine();

  // ---- Operations
  // [main-thread] A ready engine: tables acquired, every setting at the parameter table's default.
  // Null when memory runs out.
  static std::unique_ptr<SynthEngine> Create();

  // [any-thread] Stores a parameter's raw value and derives its setting. Indices that are not a
  // parameter's and values that are not numbers are ignored; values are clamped to the
  // parameter's range.
  static void SetParam(SynthEngine* engine, int index, double value);
  // [any-thread] Envelope and LFO setting at `position` 0..10 of a group.
  static void SetGroupParam(SynthEngine* engine, int group, int position, float value);
  // [any-thread] The stored value of a parameter; 0 for an index that is not a parameter's.
  static double GetParamValue(const SynthEngine* engine, int index);

  // [any-thread & one producer] Note on/off, pitch bend and the modulation wheel; dropped before
  // the first reset and when 1024 note events are already waiting. Notes go through a ring with
  // one producer: the plug-in calls this on the render thread only (host and editor MIDI alike),
  // and a caller on another thread must be the only one. Safe while Render runs.
  static void QueueMidi(SynthEngine* engine, int offset, uint8_t status, uint8_t data1,
                        uint8_t data2);

  // [any-thread] The host's audio reset: the new sample rate; rate-dependent settings are
  // re-derived from the stored values, sounding voices re-tuned by the next render.
  static void ApplySampleRate(SynthEngine* engine, double sampleRate);

  // [audio-thread] Renders `frames` stereo frames over the buffers. Before the first reset it
  // writes silence and returns false.
  static bool Render(SynthEngine* engine, double* left, double* right, int frames);

  // [audio-thread] The level of a group (0 AMP: the bare envelope) of the last started voice;
  // advances its envelope and LFO to the current sample time.
  static double GetModulationLevel(SynthEngine* engine, int group, int channel);

  // [audio-thread] The shape of the last started voice's current wave, `points` per channel.
  static void RenderWavePreview(SynthEngine* engine, double* left, double* right, int points);

  // [main-thread] Test and benchmark hook: false when the processor cannot run the path.
  static bool SetRenderPath(SynthEngine* engine, ERenderPath path);

  FmRatio LoadFmRatio() const;  // [any-thread]
};
