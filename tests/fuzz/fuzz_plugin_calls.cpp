// A host gone wild, through the entry points: the input is a stream of MIDI events, sysex,
// parameter sets and schedules, renders of any length, resets, format changes, idle ticks and
// musical positions the host reports.
// Whatever comes, the unit answers, keeps its parameters in range and renders finite samples.

#include <algorithm>
#include <cstring>

#include "CFRunLoop.h"
#include "FuzzUnit.h"

namespace
{
// A render may ask for 0 to 4096 frames and a format change may set a maximum of 1 to 4096, so
// requests fall on both sides of the current limit.
constexpr UInt32 kLargestBlock = 4096;
constexpr int kMostRenders = 24;  // keeps one input quick
// The last three cannot pass as rates: 0 and -1 fail rate > 0 and 1e12 is above 1e6, the two
// conditions that excuse a refused Configure in the format case.
const double kRates[] = {44100.0, 48000.0, 8000.0, 96000.0, 192000.0, 0.0, -1.0, 1e12};

struct Stereo
{
  std::vector<float> left, right;
  // Laid out as an AudioBufferList with room for two buffers, since the system type declares only
  // one. Render casts its address, so the count must stay first and the array directly after it.
  struct
  {
    UInt32 mNumberBuffers = 2;
    AudioBuffer mBuffers[2];
  } list;
};

// What the host's musical-time callbacks answer: anything the input says, NaN and 1e30 included.
struct HostTimes
{
  Float64 beat, tempo, sample, cycleStart, cycleEnd, downBeat;
  Float32 numerator;
  UInt32 denominator, toNextBeat;
  Boolean playing, cycling;
  OSStatus status;
};

Float64 AnyDouble(fuzz::FuzzInput& input)
{
  const uint64_t bits = input.U32() | uint64_t{input.U32()} << 32;
  Float64 value;
  // Copying raw bits lets any double come up, infinities and subnormals too, and memcpy does so
  // without breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void ReadHostTimes(fuzz::FuzzInput& input, HostTimes& t)
{
  // A braced list is evaluated left to right and fills the fields in declaration order, so
  // reordering the struct's fields changes what existing inputs mean. An odd last byte makes the
  // callbacks answer -1.
  t = {AnyDouble(input), AnyDouble(input), AnyDouble(input),
       AnyDouble(input), AnyDouble(input), AnyDouble(input),
       input.Float(),    input.U32(),      input.U32(),
       input.Byte(),     input.Byte(),     input.Byte() & 1 ? OSStatus{-1} : noErr};
}

OSStatus BeatAndTempo(void* user, Float64* beat, Float64* tempo)
{
  const auto& t = *static_cast<const HostTimes*>(user);
  // A caller may pass null for a value it does not want. Values are written even when the status
  // is an error, so the unit also meets a failed call with its outputs filled.
  if (beat)
    *beat = t.beat;
  if (tempo)
    *tempo = t.tempo;
  return t.status;
}

OSStatus MusicalTime(void* user, UInt32* toNextBeat, Float32* numerator, UInt32* denominator,
                     Float64* downBeat)
{
  const auto& t = *static_cast<const HostTimes*>(user);
  if (toNextBeat)
    *toNextBeat = t.toNextBeat;
  if (numerator)
    *numerator = t.numerator;
  if (denominator)
    *denominator = t.denominator;
  if (downBeat)
    *downBeat = t.downBeat;
  return t.status;
}

OSStatus TransportState(void* user, Boolean* playing, Boolean* changed, Float64* sample,
                        Boolean* cycling, Float64* cycleStart, Float64* cycleEnd)
{
  const auto& t = *static_cast<const HostTimes*>(user);
  if (playing)
    *playing = t.playing;
  // Reported as unchanged even when playing differs from the last answer.
  if (changed)
    *changed = false;
  if (sample)
    *sample = t.sample;
  if (cycling)
    *cycling = t.cycling;
  if (cycleStart)
    *cycleStart = t.cycleStart;
  if (cycleEnd)
    *cycleEnd = t.cycleEnd;
  return t.status;
}

OSStatus Render(host::HostedUnit& unit, Stereo& out, UInt32 frames, Float64 sampleTime)
{
  // At least one sample is kept so that a render of 0 frames still passes a real pointer; the byte
  // size below stays 0.
  out.left.assign(std::max<UInt32>(frames, 1), 0.0f);
  out.right.assign(std::max<UInt32>(frames, 1), 0.0f);
  // One channel per buffer, 4 bytes per float sample. The pointers are set again on each call
  // because the previous render may have replaced them with the unit's own.
  out.list.mBuffers[0] = {1, frames * 4, out.left.data()};
  out.list.mBuffers[1] = {1, frames * 4, out.right.data()};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp timeStamp = {};
  timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  timeStamp.mSampleTime = sampleTime;
  const OSStatus status =
      unit.Render(&flags, &timeStamp, 0, frames, reinterpret_cast<AudioBufferList*>(&out.list));
  if (status == noErr)
    for (UInt32 i = 0; i < frames; i++)
    {
      // The unit may render into its own buffers and hand those back.
      const auto* l = static_cast<const float*>(out.list.mBuffers[0].mData);
      const auto* r = static_cast<const float*>(out.list.mBuffers[1].mData);
      FUZZ_CHECK(std::isfinite(l[i]) && std::isfinite(r[i]));
    }
  return status;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::RunOnInstrument(
      data, size,
      [](fuzz::FuzzInput& input, host::HostedUnit& unit)
      {
        // Mirrors the block limit the unit last accepted. The render case judges refusals by it,
        // so it may change only when Configure succeeds.
        UInt32 maxFrames = 512;
        FUZZ_CHECK(unit.Configure(48000.0, maxFrames, 2) == noErr);
        FUZZ_CHECK(unit.Initialize() == noErr);
        const std::vector<AudioUnitParameterID> ids = fuzz::ParameterIds(unit);
        Stereo out;
        // Lives outside the loop because the callbacks keep its address and read it during later
        // renders.
        HostTimes times = {};
        Float64 sampleTime = 0;
        int renders = 0;
        while (!input.Empty() && renders < kMostRenders)
        {
          // Renders hold three of the eleven values and MIDI events two, so both come up more
          // often than a reset or a format change.
          switch (input.Byte() % 11)
          {
            case 0:
            case 1:
            {
              // Separate declarators are read in order, and the status is any byte, not just a
              // valid MIDI one. With maxFrames 512 the offset runs from 0 to 1023, so an event can
              // lie beyond the next block.
              const UInt32 status = input.Byte(), data1 = input.Byte(), data2 = input.Byte();
              unit.MIDIEvent(status, data1, data2, input.U16() % (2 * maxFrames));
              break;
            }
            case 2:
            {
              const std::span<const uint8_t> bytes = input.Take(input.Byte());
              unit.SysEx(bytes.data(), static_cast<UInt32>(bytes.size()));
              break;
            }
            case 3:
            {
              // Any id from 0 to 255, including ones the unit may not have; the range is checked
              // only when the set is accepted.
              const AudioUnitParameterID id = input.Byte();
              if (unit.SetParameter(id, input.Float()) == noErr)
                fuzz::CheckParameterInRange(unit, id);
              break;
            }
            case 4:
            {
              // Zeroed, so scope and element stay global and 0. The count below is 0 to 4, which
              // fits the array.
              AudioUnitParameterEvent events[4] = {};
              const UInt32 count = input.Byte() % 5;
              for (UInt32 i = 0; i < count; i++)
              {
                AudioUnitParameterEvent& e = events[i];
                e.parameter = input.Byte();
                e.eventType = input.Byte() & 1 ? kParameterEvent_Ramped : kParameterEvent_Immediate;
                // A ramp's start runs from -1024 to 64511, so it can begin before the block or far
                // after it. Its end value need not differ from its start, nor either lie in the
                // parameter's range.
                if (e.eventType == kParameterEvent_Ramped)
                  e.eventValues.ramp = {static_cast<SInt32>(input.U16()) - 1024, input.U16(),
                                        input.Float(), input.Float()};
                else
                  e.eventValues.immediate = {input.U16(), input.Float()};
              }
              unit.ScheduleParameters(events, count);
              break;
            }
            case 5:
            case 6:
            case 7:
            {
              const UInt32 frames = input.U16() % (kLargestBlock + 1);
              // Sample time moves on only after a successful render. With maxFrames 512, refusing
              // 513 frames is allowed and refusing 512 fails the check; 0 frames may go either
              // way.
              if (Render(unit, out, frames, sampleTime) == noErr)
                sampleTime += frames;
              else
                FUZZ_CHECK(frames > maxFrames ||
                           frames == 0);  // only a block it cannot take is refused
              // Refused renders count too, so the loop's limit holds for them as well.
              renders++;
              break;
            }
            case 8:
              unit.Reset();
              // Fires the main run loop's due timers by hand, which gives the unit its idle tick
              // right after the reset.
              CFCompatRunLoopRunDueTimers(CFRunLoopGetMain());
              break;
            case 9:  // a new format, as a host changes it: only while uninitialized
            {
              unit.Uninitialize();
              // From 1 to 4096, never 0, which also keeps the modulo by 2 * maxFrames in the MIDI
              // case valid.
              const UInt32 frames = 1 + input.U16() % kLargestBlock;
              const double rate = kRates[input.Byte() % std::size(kRates)];
              if (unit.Configure(rate, frames, 2) == noErr)
                maxFrames = frames;
              else
                FUZZ_CHECK(!(rate > 0.0) || rate > 1e6);  // a sane rate is taken
              // Must succeed after a refused format too; maxFrames then still holds the earlier
              // limit.
              FUZZ_CHECK(unit.Initialize() == noErr);
              break;
            }
            case 10:  // the host's musical position, as its callbacks answer from now on
            {
              ReadHostTimes(input, times);
              // Registers the same address each time, so once set, refilling times is enough to
              // change the answers. The last slot, the second form of the transport callback,
              // stays null.
              const HostCallbackInfo callbacks = {&times, BeatAndTempo, MusicalTime, TransportState,
                                                  nullptr};
              FUZZ_CHECK(unit.Set(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0,
                                  callbacks) == noErr);
              break;
            }
          }
        }
        // Covers every listed parameter, since schedules and MIDI may have moved values that the
        // direct-set case never checked.
        for (AudioUnitParameterID id : ids)
          fuzz::CheckParameterInRange(unit, id);
      });
  return 0;
}
