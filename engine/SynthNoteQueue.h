#pragma once
// Note events to the render thread. Host MIDI arrives on the host's thread, and MIDI from the
// editor is handed over on the render thread itself, so the ring takes several producers and one
// consumer, without locks (each slot carries a sequence number, as in Vyukov's bounded queue).
// A full ring drops the new event.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct SynthNoteEvent
{
  int64_t mSampleTime = 0;  // engine sample time at which the event applies
  int32_t mType = 0;        // kNoteOn or kNoteOff
  int32_t mKey = 0;         // MIDI key number
  float mVelocity = 0.f;    // 0..1 for a note on, 0 for a note off

  static constexpr int32_t kNoteOn = 1;
  static constexpr int32_t kNoteOff = 2;
};

template <typename T, size_t Slots>
class MpscRing
{
  static_assert((Slots & (Slots - 1)) == 0, "slot count must be a power of two");

public:
  static constexpr size_t kCapacity = Slots;

  MpscRing()
  {
    for (size_t i = 0; i < Slots; ++i)
      mSlots[i].mSequence.store(i, std::memory_order_relaxed);
  }

  // [any-thread] False when the ring is full; the item is then dropped.
  bool Push(const T& item)
  {
    size_t position = mHead.load(std::memory_order_relaxed);
    for (;;)
    {
      Slot& slot = mSlots[position & (Slots - 1)];
      const size_t sequence = slot.mSequence.load(std::memory_order_acquire);
      const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
      if (lag == 0)
      {
        // The slot is free for this position: claim it, unless another producer did first.
        if (mHead.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
        {
          slot.mItem = item;
          slot.mSequence.store(position + 1, std::memory_order_release);
          return true;
        }
      }
      else if (lag < 0)
      {
        return false;  // the consumer has not freed this slot yet: full
      }
      else
      {
        position = mHead.load(std::memory_order_relaxed);
      }
    }
  }

  // [audio-thread] The one consumer: false when no item is ready.
  bool Pop(T& item)
  {
    Slot& slot = mSlots[mTail & (Slots - 1)];
    if (slot.mSequence.load(std::memory_order_acquire) != mTail + 1)
      return false;
    item = slot.mItem;
    slot.mSequence.store(mTail + Slots, std::memory_order_release);
    ++mTail;
    return true;
  }

private:
  struct Slot
  {
    std::atomic<size_t> mSequence;
    T mItem;
  };
  std::array<Slot, Slots> mSlots;
  alignas(64) std::atomic<size_t> mHead{0};  // next position a producer claims
  alignas(64) size_t mTail = 0;              // next position the consumer reads
};

// At most 1024 events wait between two render calls.
using SynthNoteQueue = MpscRing<SynthNoteEvent, 1024>;
