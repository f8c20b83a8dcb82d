#pragma once
// A fixed-capacity ring queue between exactly one producing and one consuming thread.
// No locks and no allocation after construction, so the render thread may use either end.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "WDLHeapBuf.h"

namespace iplug
{

template <typename T, int N>
class IRingQueue
{
  static_assert(N > 0);
  static_assert(std::is_trivially_copyable_v<T>, "entries are copied as bytes");

public:
  // [main-thread] One slot more than the capacity, so a full queue is told apart from an empty one.
  IRingQueue() { mStorage.Resize(N + 1, true); }
  IRingQueue(const IRingQueue&) = delete;
  IRingQueue& operator=(const IRingQueue&) = delete;

  static constexpr int Capacity() { return N; }

  // [any-thread & one producer] Copies the entry in; a full queue drops it and returns false.
  bool TryPush(const T& entry)
  {
    const uint64_t slots = SlotCount();
    if (slots == 0)
      return false;
    const uint64_t write = mWriteSlot.load(std::memory_order_relaxed);
    const uint64_t next = (write + 1) % slots;
    if (next == mReadSlot.load(std::memory_order_acquire))
      return false;
    mStorage.Get()[write] = entry;
    // Release: the consumer that sees the new index also sees the entry written above.
    mWriteSlot.store(next, std::memory_order_release);
    return true;
  }

  // [any-thread & one consumer] Copies the oldest entry out; an empty queue leaves it untouched
  // and returns false.
  bool TryPop(T& entry)
  {
    const uint64_t slots = SlotCount();
    const uint64_t read = mReadSlot.load(std::memory_order_relaxed);
    if (slots == 0 || read == mWriteSlot.load(std::memory_order_acquire))
      return false;
    entry = mStorage.Get()[read];
    // Release: the producer may reuse the slot only after the copy above is complete.
    mReadSlot.store((read + 1) % slots, std::memory_order_release);
    return true;
  }

  // [any-thread] Entries waiting; exact on either end's own thread, a snapshot elsewhere.
  int Count() const
  {
    const uint64_t read = mReadSlot.load(std::memory_order_acquire);
    const uint64_t write = mWriteSlot.load(std::memory_order_acquire);
    return static_cast<int>(write >= read ? write - read : write + SlotCount() - read);
  }

private:
  uint64_t SlotCount() const { return static_cast<uint64_t>(mStorage.GetSize()); }

  WDL_TypedBuf<T> mStorage;
  std::atomic<uint64_t> mWriteSlot{0};  // written by the producer only
  std::atomic<uint64_t> mReadSlot{0};   // written by the consumer only
};

}  // namespace iplug
