#pragma once
// The framework's general polyphonic voice manager. A plug-in registers its voices at set-up and
// pushes voice commands stamped with sample offsets; once per block the allocator applies them
// (choosing, stealing and stopping voices, ramping their five inputs) and renders the active
// voices. Set-up may throw; nothing on the render thread throws, locks or allocates.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "AllocatorVoice.h"
#include "IRingQueue.h"
#include "VoiceCommand.h"
#include "VoiceKeyList.h"

namespace iplug
{

class VoiceAllocator
{
public:
  static constexpr int kMaxVoices = 254;
  static constexpr int kCommandQueueCapacity = 1024;

  enum EVoiceMode : int32_t
  {
    kModePolyphonic = 0,
    kModeMonoLegato = 1,  // every voice of a zone plays the one sounding note
  };

  // Pitch in octaves relative to A 440 for a key (already transposed).
  using KeyToPitchFn = std::function<double(int key)>;

  VoiceAllocator();
  VoiceAllocator(const VoiceAllocator&) = delete;
  VoiceAllocator& operator=(const VoiceAllocator&) = delete;

  // ---- Set-up ----------------------------------------------------------------------------------

  // [main-thread & !rendering] The voice is borrowed and must outlive the allocator. Throws
  // std::runtime_error "VoiceAllocator: max voices exceeded!" beyond kMaxVoices and
  // std::invalid_argument for a null or already registered voice; the allocator is unchanged then.
  void RegisterVoice(AllocatorVoice* voice, uint8_t zone);
  int VoiceCount() const { return static_cast<int>(mVoices.size()); }  // [any-thread]

  // [main-thread & !rendering] Refuses an empty function (false, the current one is kept), so a
  // note-on always has a pitch.
  bool SetKeyToPitchFn(KeyToPitchFn fn);
  // [main-thread & !rendering] Semitones added to every key before its pitch is taken.
  void SetTransposition(int semitones) { mTransposition = semitones; }
  // [main-thread & !rendering] Refuses a negative or non-finite time (false, unchanged).
  bool SetGlideTime(double seconds);
  void SetVoiceRotation(bool on) { mVoiceRotation = on; }  // [main-thread & !rendering]
  void SetMode(EVoiceMode mode) { mMode = mode; }          // [main-thread & !rendering]

  // [main-thread & !rendering] Recomputes the glide and control-ramp lengths; refuses a rate that
  // is not positive and finite.
  bool UpdateRampLengths(double sampleRate);
  // [main-thread & !rendering] Calls Prepare on every voice.
  void PrepareVoices(int blockSize, double sampleRate);

  // ---- Commands --------------------------------------------------------------------------------

  // [any-thread & one producer] Queues a command for the next ProcessCommands; false when the queue is full
  // and the command is dropped.
  bool PushCommand(const IVoiceCommand& command) { return mCommands.TryPush(command); }

  // [audio-thread] Applies the queued commands to the block of blockSize samples that starts at
  // sampleTime, then advances every voice's input ramps over it. Offsets outside the block are
  // applied at its nearest sample; commands with a non-finite value are dropped.
  void ProcessCommands(int blockSize, int64_t sampleTime);

  // [audio-thread] RenderAdd on every active voice.
  void RenderVoices(double** inputs, double** outputs, int nInputs, int nOutputs, int startIdx,
                    int nFrames);

  // [audio-thread], or [main-thread & !rendering]. Releases every key and the pedal; every
  // voice's gate drops to 0 at the offset of the next processed block and Stop is called.
  void SilenceAll(int sampleOffset = 0);

  bool AnyVoiceActive() const;  // [audio-thread]

private:
  // One input's ramp. A ramp set by a command in this block has mStartOffset >= 0; a ramp that
  // continues from an earlier block has mStartOffset -1 and mRemaining > 0.
  struct Ramp
  {
    double mTarget = 0.;
    double mStep = 0.;  // per sample
    int32_t mLength = 0;
    int32_t mRemaining = 0;
    int32_t mStartOffset = -1;
  };
  using VoiceRamps = std::array<Ramp, kNumVoiceInputs>;

  // Indices of the voices a target matches.
  struct Selection
  {
    int mCount = 0;
    std::array<uint8_t, kMaxVoices> mIndices{};
  };

  void Apply(const IVoiceCommand& command, int offset, int64_t sampleTime);
  void NoteOn(const IVoiceTarget& target, double velocity, int offset, int64_t time);
  void NoteOff(const IVoiceTarget& target, int offset);
  void MonoNoteOff(const IVoiceTarget& target, int offset);
  void SetSustain(bool down, int offset);

  void Select(const IVoiceTarget& target, Selection& out) const;
  // A free voice from the next-voice index on, else the oldest started before time; among the
  // voices of the zone when it has any.
  int ChooseVoice(uint8_t zone, int64_t time) const;
  void StartVoice(int voice, const IVoiceTarget& target, double velocity, double pitch, int offset,
                  int64_t time);
  void StopVoice(int voice, int offset);
  void StopMatching(const IVoiceTarget& target, int offset);
  // Moves every voice of the selection that does not play the key onto it; without a gate the
  // voices' gates stay as they are.
  void MoveVoices(const Selection& voices, int32_t key, std::optional<double> gate, int offset);
  void RememberKey(int32_t key, double velocity);

  void SetRamp(int voice, EVoiceInput input, double target, int32_t length, int offset);
  void AdvanceRamps(int blockSize);
  double PitchOfKey(int32_t key) const { return mKeyToPitch(key + mTransposition); }

  IRingQueue<IVoiceCommand, kCommandQueueCapacity> mCommands;
  std::vector<AllocatorVoice*> mVoices;  // borrowed, outlive this
  std::vector<VoiceRamps> mRamps;        // one record per voice, same order
  VoiceKeyList mHeldKeys;
  VoiceKeyList mSoundingKeys;
  KeyToPitchFn mKeyToPitch;
  int32_t mTransposition = 0;
  double mGlideTime = 0.;          // seconds
  double mControlRampTime = 0.01;  // seconds
  int32_t mGlideLength = 0;        // samples
  int32_t mControlRampLength = 0;  // samples
  bool mVoiceRotation = true;
  int32_t mNextVoice = 0;
  bool mSustain = false;
  double mLowestHeldVelocity = 1.;
  EVoiceMode mMode = kModePolyphonic;
  double mSampleRate = 48000.;
};

}  // namespace iplug
