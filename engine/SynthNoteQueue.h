#pragma once
// Note events to the render thread. The plug-in hands every MIDI message over on the render thread
// itself (the binding keeps what the host sends outside a render for the next one, and drains the
// editor's MIDI there too), so the ring has one producer and one consumer. The producer may still
// be another thread than the consumer (the engine driven on its own, as the tests do), so the two
// positions are atomics and nothing locks. A full ring drops the new event.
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
class SpscRing
{
  static_assert((Slots & (Slots - 1)) == 0, "slot count must be a power of two");

public:
  static constexpr size_t kCapacity = Slots;

  // [any-thread & one producer] False when the ring is full; the item is then dropped.
  bool Push(const T& item)
  {
    const size_t head = mHead.load(std::memory_order_relaxed);
    if (head - mTail.load(std::memory_order_acquire) == Slots)
      return false;
    mSlots[head & (Slots - 1)] = item;
    mHead.store(head + 1, std::memory_order_release);
    return true;
  }

  // [audio-thread] The one consumer: false when no item is ready.
  bool Pop(T& item)
  {
    const size_t tail = mTail.load(std::memory_order_relaxed);
    if (tail == mHead.load(std::memory_order_acquire))
      return false;
    item = mSlots[tail & (Slots - 1)];
    mTail.store(tail + 1, std::memory_order_release);
    return true;
  }

private:
  std::array<T, Slots> mSlots{};
  alignas(64) std::atomic<size_t> mHead{0};  // next position the producer writes
  alignas(64) std::atomic<size_t> mTail{0};  // next position the consumer reads
};

// At most 1024 events wait between two render calls.
using SynthNoteQueue = SpscRing<SynthNoteEvent, 1024>;
