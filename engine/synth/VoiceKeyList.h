#pragma once
// A list of distinct keys in the order they were added. Keys are bytes, so 256 slots hold every
// possible list and the render thread never allocates for it.

#include <algorithm>
#include <array>
#include <cstdint>

namespace iplug
{

class VoiceKeyList
{
public:
  // [audio-thread] Appends the key unless it is listed already.
  void Add(int32_t key)
  {
    if (!Contains(key) && mCount < static_cast<int>(mKeys.size()))
      mKeys[mCount++] = key;
  }

  // [audio-thread] Removes the key, keeping the order of the others.
  void Remove(int32_t key)
  {
    int32_t* end = mKeys.data() + mCount;
    mCount = static_cast<int>(std::remove(mKeys.data(), end, key) - mKeys.data());
  }

  bool Contains(int32_t key) const  // [audio-thread]
  {
    return std::find(mKeys.data(), mKeys.data() + mCount, key) != mKeys.data() + mCount;
  }

  void Clear() { mCount = 0; }                        // [audio-thread]
  bool Empty() const { return mCount == 0; }          // [audio-thread]
  int Count() const { return mCount; }                // [audio-thread]
  int32_t At(int i) const { return mKeys[i]; }        // [audio-thread] 0 <= i < Count()
  int32_t Last() const { return mKeys[mCount - 1]; }  // [audio-thread] not when empty

private:
  std::array<int32_t, 256> mKeys{};
  int mCount = 0;
};

}  // namespace iplug
