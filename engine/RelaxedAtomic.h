#pragma once
// A setting written on one thread and read on another, where each read only needs to see either
// the old or the new value: relaxed atomic loads and stores, which cost the same as plain ones on
// x86-64 but are well defined when the threads overlap.
#include <atomic>

template <typename T>
class RelaxedAtomic
{
public:
  constexpr RelaxedAtomic(T value = T()) : mValue(value) {}
  RelaxedAtomic(const RelaxedAtomic&) = delete;
  RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

  T Load() const { return mValue.load(std::memory_order_relaxed); }        // [any-thread]
  void Store(T value) { mValue.store(value, std::memory_order_relaxed); }  // [any-thread]

private:
  static_assert(std::atomic<T>::is_always_lock_free, "settings must not take a lock");
  std::atomic<T> mValue;
};
