#pragma once
// Note events from the host's MIDI thread to the render thread: a single-producer,
// single-consumer ring without locks. A full ring drops the new event.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct SynthNoteEvent
{
  int64_t mSampleTime = 0; // engine sample time at which the event applies
  int32_t mType = 0;       // kNoteOn or kNoteOff
  int32_t mKey = 0;        // MIDI key number
  float mVelocity = 0.f;   // 0..1 for a note on, 0 for a note off

  static constexpr int32_t kNoteOn = 1;
  static constexpr int32_t kNoteOff = 2;
};

template <typename T, size_t Slots>
class SpscRing
{
  static_assert((Slots & (Slots - 1)) == 0, "slot count must be a power of two");

public:
  static constexpr size_t kCapacity = Slots - 1;

  // [any-thread] The one producer: false when the ring is full; the item is then dropped.
  bool Push(const T& item)
  {
    const size_t head = mHead.load(std::memory_order_relaxed);
    const size_t next = (head + 1) & (Slots - 1);
    if (next == mTail.load(std::memory_order_acquire))
      return false;
    mItems[head] = item;
    mHead.store(next, std::memory_order_release);
    return true;
  }

  // [any-thread] The one consumer: false when the ring is empty.
  bool Pop(T& item)
  {
    const size_t tail = mTail.load(std::memory_order_relaxed);
    if (tail == mHead.load(std::memory_order_acquire))
      return false;
    item = mItems[tail];
    mTail.store((tail + 1) & (Slots - 1), std::memory_order_release);
    return true;
  }

private:
  std::array<T, Slots> mItems{};
  alignas(64) std::atomic<size_t> mHead{0}; // next slot the producer writes
  alignas(64) std::atomic<size_t> mTail{0}; // next slot the consumer reads
};

// 1024 slots: at most 1023 events wait between two render calls.
using SynthNoteQueue = SpscRing<SynthNoteEvent, 1024>;
