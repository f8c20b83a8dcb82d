#pragma once
// A record that the host sets on its calling thread and the render thread reads, handed over
// whole without a lock or a wait on either side. Three slots take turns: the writer's slot, the
// latest published one and the reader's. Publishing fills the writer's slot and swaps it with the
// latest; reading swaps the reader's slot with the latest when a newer record is there. The two
// swaps are atomic exchanges on one index word, so each slot belongs to exactly one side at a time:
// a writer that publishes twice before the reader looks only replaces the latest record, and never
// touches the slot being read (two slots and an index could not promise that: the second write
// would land in the slot the reader may still be reading).

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace iplug
{

template <class T>
class IAUPublishedRecord
{
  static_assert(std::is_trivially_copyable_v<T>, "a slot is copied as plain bytes");

public:
  // [main-thread & one writer at a time]
  void Publish(const T& record)
  {
    mSlots[mWriteSlot] = record;
    // Release: the reader that takes this slot sees the record whole. Acquire: the slot handed
    // back is one the reader has finished with.
    mWriteSlot = mLatest.exchange(mWriteSlot | kFresh, std::memory_order_acq_rel) & kSlotMask;
  }

  // [audio-thread & one reader at a time] A copy of the latest record: a caller that is called
  // back and reads again in the meantime still holds its own.
  T Read()
  {
    if (mLatest.load(std::memory_order_relaxed) & kFresh)
      mReadSlot = mLatest.exchange(mReadSlot, std::memory_order_acq_rel) & kSlotMask;
    return mSlots[mReadSlot];
  }

private:
  static constexpr uint8_t kSlotMask = 3;
  static constexpr uint8_t kFresh = 4;  // the latest slot holds a record the reader has not taken

  T mSlots[3] = {};
  std::atomic<uint8_t> mLatest{1};
  uint8_t mWriteSlot = 2;  // the writer's own
  uint8_t mReadSlot = 0;   // the reader's own
};

}  // namespace iplug
