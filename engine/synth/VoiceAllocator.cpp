/*
 * Turns queued voice commands into note starts, stops and input ramps on the registered voices.
 * ProcessCommands applies a block's commands first and advances the ramps after them; RenderVoices
 * is meant to follow. Three pieces of state decide what a release does: the keys held down, the
 * keys still sounding, and one sustain pedal shared by all channels. Polyphonic mode gives each
 * note one voice, while mono legato plays all voices of a zone together and moves them between
 * held keys.
 */
#include "VoiceAllocator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace iplug
{

namespace
{
// Octaves from key 69: key 81 gives 1, key 60 gives -0.75.
double EqualTemperedPitch(int key) { return (key - 69) / 12.; }

// Long enough for any glide, short enough that offset + length never overflows.
constexpr double kMaxRampLength = 1 << 30;

int32_t RampLength(double sampleRate, double seconds)
{
  // The cap has to come before the cast, since converting a double too large for int32_t is
  // undefined. 0.01 seconds at 48000 gives 480 samples.
  return static_cast<int32_t>(std::min(std::trunc(sampleRate * seconds), kMaxRampLength));
}

// The target in every zone. A note may sound on a voice of another zone than its command's (see
// ChooseVoice), so what follows the note finds its voice by channel and key alone.
IVoiceTarget InAnyZone(IVoiceTarget target)
{
  target.mZone = kVoiceAny;
  return target;
}
}  // namespace

VoiceAllocator::VoiceAllocator() : mKeyToPitch(EqualTemperedPitch)
{
  UpdateRampLengths(mSampleRate);
}

// ---- Set-up ------------------------------------------------------------------------------------

void VoiceAllocator::RegisterVoice(AllocatorVoice* voice, uint8_t zone)
{
  // All checks run before anything is changed, so a refused voice leaves the allocator as it was.
  if (!voice)
    throw std::invalid_argument("VoiceAllocator: null voice");
  if (std::find(mVoices.begin(), mVoices.end(), voice) != mVoices.end())
    throw std::invalid_argument("VoiceAllocator: voice registered twice");
  if (VoiceCount() >= kMaxVoices)
    throw std::runtime_error("VoiceAllocator: max voices exceeded!");
  // Reserve first so that the two appends below cannot fail halfway.
  mVoices.reserve(mVoices.size() + 1);
  mRamps.reserve(mRamps.size() + 1);
  // mVoices and mRamps share their indices: entry i of one belongs to entry i of the other, so
  // they must grow together.
  mVoices.push_back(voice);
  mRamps.push_back({});

  voice->mZone = zone;
  voice->mKey = kVoiceAny;
  voice->mStartTime = 0;
  voice->mGain = 0.;
  for (VoiceInput& input : voice->mInputs)
    input = {};
}

bool VoiceAllocator::SetKeyToPitchFn(KeyToPitchFn fn)
{
  // An empty function is refused and the current one stays in use.
  if (!fn)
    return false;
  mKeyToPitch = std::move(fn);
  return true;
}

bool VoiceAllocator::SetGlideTime(double seconds)
{
  if (!std::isfinite(seconds) || seconds < 0.)
    return false;
  mGlideTime = seconds;
  mGlideLength = RampLength(mSampleRate, mGlideTime);
  return true;
}

bool VoiceAllocator::UpdateRampLengths(double sampleRate)
{
  if (!std::isfinite(sampleRate) || sampleRate <= 0.)
    return false;
  // Times are kept in seconds and lengths in samples, so both lengths are worked out again for
  // each new rate.
  mSampleRate = sampleRate;
  mGlideLength = RampLength(sampleRate, mGlideTime);
  mControlRampLength = RampLength(sampleRate, mControlRampTime);
  return true;
}

void VoiceAllocator::PrepareVoices(int blockSize, double sampleRate)
{
  for (AllocatorVoice* voice : mVoices)
    voice->Prepare(blockSize, sampleRate);
}

// ---- Commands ----------------------------------------------------------------------------------

void VoiceAllocator::ProcessCommands(int blockSize, int64_t sampleTime)
{
  const int n = std::max(blockSize, 0);
  // Only what was queued when the block began: a busy producer cannot keep this loop going.
  IVoiceCommand command;
  for (int pending = mCommands.Count(); pending > 0 && mCommands.TryPop(command); --pending)
  {
    // A NaN or infinite value would spread into the ramps, so the command is taken off the queue
    // and dropped.
    if (!std::isfinite(command.mValue))
      continue;
    // A late or negative offset is pulled into the block: with 64 frames, 70 becomes 63. An empty
    // block gives 0.
    const int offset = std::clamp(command.mSampleOffset, 0, std::max(n - 1, 0));
    Apply(command, offset, sampleTime);
  }
  // Runs even when no command came, because ramps begun in earlier blocks still have to move on.
  AdvanceRamps(n);
}

void VoiceAllocator::Apply(const IVoiceCommand& command, int offset, int64_t sampleTime)
{
  const IVoiceTarget& target = command.mTarget;
  switch (command.mAction)
  {
    case kVoiceNoteOn:
      NoteOn(target, command.mValue, offset, sampleTime + offset);
      break;
    case kVoiceNoteOff:
      // With the zone-only flag a note-off means all notes off: SilenceAll stops the voices of
      // every zone, whatever zone the target names.
      if (target.mFlags & kVoiceZoneOnly)
        SilenceAll(offset);
      else if (mMode == kModeMonoLegato)
        MonoNoteOff(target, offset);
      else
        NoteOff(target, offset);
      break;
    case kVoicePitchBend:
    case kVoicePressure:
    case kVoiceTimbre:
    {
      // Actions 3..5 drive inputs 2..4.
      const auto input =
          static_cast<EVoiceInput>(command.mAction - kVoicePitchBend + kVoiceInputPitchBend);
      Selection voices;
      Select(InAnyZone(target), voices);
      // Control ramps last at least one sample; length 0 is what the gate uses to jump.
      for (int i = 0; i < voices.mCount; ++i)
        SetRamp(voices.mIndices[i], input, command.mValue, std::max(mControlRampLength, 1), offset);
      break;
    }
    case kVoiceSustain:
      // A 7-bit pedal value of 64 gives 64 / 127, about 0.504, and counts as down; 63 counts as
      // up.
      SetSustain(command.mValue >= 0.5f, offset);
      break;
    case kVoiceControlChange:
    case kVoiceProgramChange:
    {
      Selection voices;
      Select(target, voices);
      for (int i = 0; i < voices.mCount; ++i)
      {
        AllocatorVoice& voice = *mVoices[voices.mIndices[i]];
        if (command.mAction == kVoiceControlChange)
          voice.ChangeControl(command.mController, command.mValue);
        else
          voice.ChangeProgram(command.mController);
      }
      break;
    }
    default:
      break;
  }
}

void VoiceAllocator::NoteOn(const IVoiceTarget& target, double velocity, int offset, int64_t time)
{
  const double pitch = PitchOfKey(target.mKey);
  if (mMode == kModeMonoLegato)
  {
    // The whole zone is about to take the new key, so the earlier keys no longer sound.
    mSoundingKeys.Clear();
    Selection zone;
    Select({target.mZone, kVoiceAny, kVoiceAny, kVoiceZoneOnly}, zone);
    for (int i = 0; i < zone.mCount; ++i)
      StartVoice(zone.mIndices[i], target, velocity, pitch, offset, time);
  }
  else
  {
    // Without voices there is nothing to play the note on (and no index to take a modulo of).
    if (mVoices.empty())
      return;
    const int voice = ChooseVoice(target.mZone, time);
    StartVoice(voice, target, velocity, pitch, offset, time);
    // May equal the voice count; ChooseVoice takes it modulo the count. Without rotation the
    // search keeps its starting point.
    if (mVoiceRotation)
      mNextVoice = voice + 1;
  }
  RememberKey(target.mKey, velocity);
}

void VoiceAllocator::NoteOff(const IVoiceTarget& target, int offset)
{
  // The key leaves the held list even with the pedal down. It stays in the sounding list, which is
  // how SetSustain later finds the notes to stop.
  mHeldKeys.Remove(target.mKey);
  if (mHeldKeys.Empty())
    mLowestHeldVelocity = 1.;
  if (mSustain)
    return;
  StopMatching(InAnyZone(target), offset);
  mSoundingKeys.Remove(target.mKey);
}

void VoiceAllocator::MonoNoteOff(const IVoiceTarget& target, int offset)
{
  // With 60 held and 64 played after it, releasing 64 moves the voices back to 60. Releasing 60
  // instead changes nothing audible, as MoveVoices skips voices already on 64.
  mHeldKeys.Remove(target.mKey);
  if (!mSustain)
    mSoundingKeys.Remove(target.mKey);
  const IVoiceTarget zoneTarget{target.mZone, kVoiceAny, kVoiceAny, kVoiceZoneOnly};
  Selection zone;
  Select(zoneTarget, zone);
  if (!mHeldKeys.Empty())
  {
    // Back to the key held last, at the softest held velocity.
    const int32_t key = mHeldKeys.Last();
    MoveVoices(zone, key, mLowestHeldVelocity, offset);
    if (mSustain)
      mSoundingKeys.Clear();
    // Listed as sounding so that a later pedal release can stop it.
    mSoundingKeys.Add(key);
    return;
  }
  mLowestHeldVelocity = 1.;
  // No key is held any more. Without the pedal the zone stops; with it the voices stay on the last
  // sounding key, and the missing gate value leaves their level alone.
  if (!mSustain)
    StopMatching(zoneTarget, offset);
  else if (!mSoundingKeys.Empty())
    MoveVoices(zone, mSoundingKeys.Last(), std::nullopt, offset);
}

void VoiceAllocator::SetSustain(bool down, int offset)
{
  // Only the change from down to up stops notes; a repeated pedal message has no further effect.
  const bool released = mSustain && !down;
  mSustain = down;
  if (!released)
    return;
  // Walking from the end lets an entry be removed without shifting those still to be visited.
  for (int i = mSoundingKeys.Count() - 1; i >= 0; --i)
  {
    const int32_t key = mSoundingKeys.At(i);
    // A key still under a finger goes on sounding and ends with its own note-off.
    if (mHeldKeys.Contains(key))
      continue;
    // The pedal is one for all channels: its release ends the key wherever it sounds.
    StopMatching({kVoiceAny, kVoiceAny, static_cast<uint8_t>(key), 0}, offset);
    mSoundingKeys.Remove(key);
  }
}

void VoiceAllocator::SilenceAll(int sampleOffset)
{
  // Held keys and pedal are forgotten first, so nothing from before can move or hold a voice
  // afterwards. Every voice is then stopped, including those already silent.
  mHeldKeys.Clear();
  mSoundingKeys.Clear();
  mSustain = false;
  mLowestHeldVelocity = 1.;
  for (int i = 0; i < VoiceCount(); ++i)
    StopVoice(i, sampleOffset);
}

void VoiceAllocator::RenderVoices(double** inputs, double** outputs, int nInputs, int nOutputs,
                                  int startIdx, int nFrames)
{
  for (AllocatorVoice* voice : mVoices)
  {
    if (voice->IsActive())
      voice->RenderAdd(inputs, outputs, nInputs, nOutputs, startIdx, nFrames);
  }
}

bool VoiceAllocator::AnyVoiceActive() const
{
  return std::any_of(mVoices.begin(), mVoices.end(),
                     [](const AllocatorVoice* v) { return v->IsActive(); });
}

// ---- Voices ------------------------------------------------------------------------------------

void VoiceAllocator::Select(const IVoiceTarget& target, Selection& out) const
{
  // Collects matching voice indices in ascending order; kVoiceAny in a field matches everything.
  // Silent voices are included unless the active-only flag is set. The zone-only flag skips the
  // channel, key, active and newest tests.
  out.mCount = 0;
  for (int i = 0; i < VoiceCount(); ++i)
  {
    const AllocatorVoice& voice = *mVoices[i];
    if (target.mZone != kVoiceAny && voice.mZone != target.mZone)
      continue;
    if (!(target.mFlags & kVoiceZoneOnly))
    {
      if (target.mChannel != kVoiceAny && voice.mChannel != target.mChannel)
        continue;
      if (target.mKey != kVoiceAny && voice.mKey != target.mKey)
        continue;
      if ((target.mFlags & kVoiceActiveOnly) && !voice.IsActive())
        continue;
    }
    out.mIndices[out.mCount++] = static_cast<uint8_t>(i);
  }
  if ((target.mFlags & kVoiceZoneOnly) || !(target.mFlags & kVoiceNewestOnly) || out.mCount == 0)
    return;
  int newest = out.mIndices[0];
  for (int i = 1; i < out.mCount; ++i)
  {
    // On equal start times the lower index stays the newest.
    if (mVoices[out.mIndices[i]]->mStartTime > mVoices[newest]->mStartTime)
      newest = out.mIndices[i];
  }
  out.mIndices[0] = static_cast<uint8_t>(newest);
  out.mCount = 1;
}

int VoiceAllocator::ChooseVoice(uint8_t zone, int64_t time) const
{
  // There must be at least one voice, or the modulo below divides by zero; NoteOn checks this
  // beforehand.
  const int count = VoiceCount();
  // The note's zone keeps to its own voices when it has any; otherwise every voice may play it.
  const bool zoneHasVoices =
      zone != kVoiceAny &&
      std::any_of(mVoices.begin(), mVoices.end(), [zone](auto* v) { return v->mZone == zone; });
  const auto eligible = [&](int voice) { return !zoneHasVoices || mVoices[voice]->mZone == zone; };
  const int first = mNextVoice % count;
  for (int i = 0; i < count; ++i)
  {
    // Goes once round the ring: starting at 2 with four voices, it tries 2, 3, 0 and 1.
    const int voice = (first + i) % count;
    if (eligible(voice) && !mVoices[voice]->IsActive())
      return voice;
  }
  // All busy: steal the oldest voice started before this note, else the first one.
  int oldest = -1;
  int lowest = -1;
  for (int voice = 0; voice < count; ++voice)
  {
    if (!eligible(voice))
      continue;
    if (lowest < 0)
      lowest = voice;
    const int64_t start = mVoices[voice]->mStartTime;
    // Voices started at this very sample are passed over, so the notes of a chord do not steal
    // from each other while an older voice is left.
    if (start < time && (oldest < 0 || start < mVoices[oldest]->mStartTime))
      oldest = voice;
  }
  // Some voice is always eligible, so the index returned is valid.
  return oldest >= 0 ? oldest : lowest;
}

void VoiceAllocator::StartVoice(int voice, const IVoiceTarget& target, double velocity,
                                double pitch, int offset, int64_t time)
{
  AllocatorVoice& v = *mVoices[voice];
  // Has to be read before Start, which may itself make the voice active.
  const bool retrigger = v.IsActive();
  // The gate jumps to the velocity at the offset, while the pitch glides over at least one sample.
  SetRamp(voice, kVoiceInputGate, velocity, 0, offset);
  SetRamp(voice, kVoiceInputPitch, pitch, std::max(mGlideLength, 1), offset);
  v.mStartTime = time;
  v.mChannel = target.mChannel;
  v.mKey = target.mKey;
  v.mGain = 1.;
  VoiceInputValues values{};
  // Gathered after the two ramps are set, so the voice gets the new gate and pitch along with the
  // latest bend, pressure and timbre targets.
  for (int input = 0; input < kNumVoiceInputs; ++input)
    values[input] = mRamps[voice][input].mTarget;
  v.Start(retrigger, values);
}

void VoiceAllocator::StopVoice(int voice, int offset)
{
  AllocatorVoice& v = *mVoices[voice];
  SetRamp(voice, kVoiceInputGate, 0., 0, offset);
  // Without a key, a later note-off no longer finds this voice. Its channel is kept, so
  // channel-wide bends still reach a release tail.
  v.mKey = kVoiceAny;
  v.mGain = 0.;
  v.Stop();
}

void VoiceAllocator::StopMatching(const IVoiceTarget& target, int offset)
{
  Selection voices;
  Select(target, voices);
  for (int i = 0; i < voices.mCount; ++i)
    StopVoice(voices.mIndices[i], offset);
}

void VoiceAllocator::MoveVoices(const Selection& voices, int32_t key, std::optional<double> gate,
                                int offset)
{
  const double pitch = PitchOfKey(key);
  for (int i = 0; i < voices.mCount; ++i)
  {
    const int voice = voices.mIndices[i];
    AllocatorVoice& v = *mVoices[voice];
    // Voices already on the key keep their gate and any glide under way.
    if (v.mKey == key)
      continue;
    if (gate)
      SetRamp(voice, kVoiceInputGate, *gate, 0, offset);
    // Start is not called, so the voice changes pitch without a new attack, and its start time
    // stays that of the original note.
    SetRamp(voice, kVoiceInputPitch, pitch, std::max(mGlideLength, 1), offset);
    v.mKey = static_cast<uint8_t>(key);
  }
}

void VoiceAllocator::RememberKey(int32_t key, double velocity)
{
  mHeldKeys.Add(key);
  // Velocities 0.8 and then 0.5 leave 0.5, the gate level MonoNoteOff uses when it falls back to a
  // held key.
  mLowestHeldVelocity = std::min(mLowestHeldVelocity, velocity);
  mSoundingKeys.Add(key);
}

}  // namespace iplug
