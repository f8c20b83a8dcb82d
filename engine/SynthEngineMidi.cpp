// MIDI intake: notes become time-stamped events for the next render call; pitch bend and the
// modulation wheel update the engine at once.
#include <cmath>

#include "SynthEngine.h"

void SynthEngine::QueueMidi(SynthEngine* e, int offset, uint8_t status, uint8_t data1,
                            uint8_t data2)
{
  if (!(e->mSampleRate.Load() > 0.f))
    return;
  // Data bytes carry seven bits; a set top bit is a malformed message, not a higher key.
  data1 &= 0x7f;
  data2 &= 0x7f;
  SynthNoteEvent event;
  switch (status >> 4)
  {
    case 0x9:
      if (data2 > 0)
      {
        event.mType = SynthNoteEvent::kNoteOn;
        event.mVelocity = data2 / 127.f;
        break;
      }
      [[fallthrough]];
    case 0x8:
      event.mType = SynthNoteEvent::kNoteOff;
      event.mVelocity = 0.f;
      break;
    case 0xE:
    {
      const double bend = (data1 + data2 * 128 - 8192) * (1. / 8192.);
      e->mBendValue.Store(bend);
      e->mBendFactor.Store(std::exp2(e->mBendRange.Load() * bend / 12.));
      return;
    }
    case 0xB:
      if (data1 == 1)
        e->mModWheel.Store(data2 / 127.);
      return;
    default:
      return;
  }
  event.mKey = data1;
  event.mSampleTime = e->mSampleCounter.Load() + offset;
  e->mNoteEvents.Push(event);  // a full queue drops the new event
}
