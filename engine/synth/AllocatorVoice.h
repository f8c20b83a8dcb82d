#pragma once
// The interface between the voice allocator and the voices a plug-in registers with it. What a
// voice does with its inputs is the plug-in's business; the allocator only drives them.

#include <array>
#include <cstdint>

#include "VoiceCommand.h"

namespace iplug
{

// The five ramped inputs of every voice.
enum EVoiceInput
{
  kVoiceInputGate = 0,   // velocity while the note is down, 0 after it is stopped
  kVoiceInputPitch,      // octaves relative to A 440
  kVoiceInputPitchBend,  // octaves
  kVoiceInputPressure,
  kVoiceInputTimbre,
  kNumVoiceInputs
};

// One input over the block being rendered (sample numbers relative to the block's first frame):
// mStartValue before mFirstSample, mEndValue from mLastSample on, a straight line in between.
// A jump has mFirstSample == mLastSample.
struct VoiceInput
{
  double mStartValue = 0.;
  double mEndValue = 0.;
  int32_t mFirstSample = 0;
  int32_t mLastSample = 0;
};

// Each input's destination at a note's start, in EVoiceInput order.
using VoiceInputValues = std::array<double, kNumVoiceInputs>;

class AllocatorVoice
{
public:
  virtual ~AllocatorVoice() = default;

  // [audio-thread] Whether the voice still sounds; only active voices are rendered.
  virtual bool IsActive() const = 0;
  // [audio-thread] A note starts; retrigger is true when the voice was active already (stolen,
  // or moved by a legato note).
  virtual void Start(bool retrigger, const VoiceInputValues& values) = 0;
  // [audio-thread] The note is released.
  virtual void Stop() = 0;
  // [audio-thread] Adds frames [startIdx, startIdx + nFrames) into the outputs; the inputs'
  // sample numbers count from startIdx.
  virtual void RenderAdd(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx,
                         int nFrames) = 0;
  // [main-thread] Before rendering starts, and at every reset.
  virtual void Prepare(int /*blockSize*/, double /*sampleRate*/) {}
  // [audio-thread]
  virtual void ChangeProgram(int /*program*/) {}
  // [audio-thread] value 0..1
  virtual void ChangeControl(int /*controller*/, double /*value*/) {}

  // Written by the allocator, read by the voice.
  int64_t mStartTime = 0;    // sample time of the last note start
  uint8_t mZone = 0;         // fixed at registration
  uint8_t mChannel = 0;      // of the last note
  uint8_t mKey = kVoiceAny;  // kVoiceAny when no note plays
  double mGain = 0.;         // 1 while started, 0 after a stop
  VoiceInput mInputs[kNumVoiceInputs];
};

}  // namespace iplug
