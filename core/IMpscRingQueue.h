#pragma once
// A fixed-capacity queue with any number of producing threads and one consuming thread.
// Used where entries come from more than one thread (the host's calling thread and the render
// thread both queue parameter values for the editor). Producers claim a slot with a
// compare-and-swap and never wait on each other or on the consumer; a full queue drops the entry.
// No allocation after construction.

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace iplug
{

template <typename T, int N>
class IMpscRingQueue
{
  static_assert(N > 0);
  static_assert(std::is_trivially_copyable_v<T>);

public:
  // [main-thread]
  IMpscRingQueue() : mCells(new (std::nothrow) Cell[N])
  {
    if (!mCells)
      return;  // allocation failed: the queue refuses every entry
    for (uint64_t i = 0; i < N; ++i)
      mCells[i].mSequence.store(i, std::memory_order_relaxed);
  }
  IMpscRingQueue(const IMpscRingQueue&) = delete;
  IMpscRingQueue& operator=(const IMpscRingQueue&) = delete;

  static constexpr int Capacity() { return N; }

  // [any-thread] Copies the entry in; a full queue drops it and returns false.
  bool TryPush(const T& entry)
  {
    if (!mCells)
      return false;
    uint64_t pos = mEnqueuePos.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;)
    {
      cell = &mCells[pos % N];
      const uint64_t seq = cell->mSequence.load(std::memory_order_acquire);
      const int64_t lag = static_cast<int64_t>(seq - pos);
      if (lag == 0)
      {
        if (mEnqueuePos.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
          break;
      }
      else if (lag < 0)
      {
        return false;  // the consumer has not freed this slot yet: full
      }
      else
      {
        pos = mEnqueuePos.load(std::memory_order_relaxed);  // another producer took it
      }
    }
    cell->mEntry = entry;
    cell->mSequence.store(pos + 1, std::memory_order_release);  // publish to the consumer
    return true;
  }

  // [any-thread & one consumer] Copies the oldest published entry out; false (entry untouched)
  // when none is.
  bool TryPop(T& entry)
  {
    if (!mCells)
      return false;
    const uint64_t pos = mDequeuePos.load(std::memory_order_relaxed);
    Cell& cell = mCells[pos % N];
    if (cell.mSequence.load(std::memory_order_acquire) != pos + 1)
      return false;
    entry = cell.mEntry;
    cell.mSequence.store(pos + N, std::memory_order_release);  // hand the slot back to producers
    mDequeuePos.store(pos + 1, std::memory_order_release);
    return true;
  }

  // [any-thread] Entries claimed and not yet popped (a snapshot; exact when producers are idle).
  int Count() const
  {
    const uint64_t read = mDequeuePos.load(std::memory_order_acquire);
    const uint64_t write = mEnqueuePos.load(std::memory_order_acquire);
    return write > read ? static_cast<int>(write - read) : 0;
  }

private:
  struct Cell
  {
    std::atomic<uint64_t> mSequence{0};  // pos: free for the producer of pos; pos + 1: holds it
    T mEntry{};
  };

  std::unique_ptr<Cell[]> mCells;
  // Not padded to cache lines on purpose: an over-aligned member would make the plug-in object
  // over-aligned, and its host record places it in plain malloc'd memory.
  std::atomic<uint64_t> mEnqueuePos{0};
  std::atomic<uint64_t> mDequeuePos{0};
};

}  // namespace iplug
