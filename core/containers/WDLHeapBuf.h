#pragma once
// The growable heap block every variable-length container of the framework is built on,
// and its typed view. Plain value types without locking: one thread at a time per instance.

#include <cstdint>

class WDL_HeapBuf
{
public:
  // Growth granularity in bytes; strings use 128, lists, chunks and queues 4096.
  explicit WDL_HeapBuf(int granularity = 4096);
  ~WDL_HeapBuf();
  WDL_HeapBuf(const WDL_HeapBuf& other);
  WDL_HeapBuf& operator=(const WDL_HeapBuf& other);
  WDL_HeapBuf(WDL_HeapBuf&& other) noexcept;
  WDL_HeapBuf& operator=(WDL_HeapBuf&& other) noexcept;

  // [any-thread] Sets the bytes in use and returns the block, or null when the new size is not
  // positive. When memory cannot be had the buffer stays exactly as it was: callers compare
  // GetSize() with what they asked for before writing.
  void* ChangeSize(int newSize, bool resizeDown = false);

  void* Get() const { return m_size ? m_buf : nullptr; }  // [any-thread]
  int GetSize() const { return m_size; }                  // [any-thread]
  int GetAllocated() const { return m_alloc; }            // [any-thread]
  int GetGranularity() const { return m_granul; }         // [any-thread]

private:
  bool Reallocate(int64_t newAlloc, int newSize);

  void* m_buf = nullptr;  // the heap block, null when nothing is allocated
  int m_alloc = 0;        // bytes allocated
  int m_size = 0;         // bytes in use, 0..m_alloc
  int m_granul;           // growth granularity, fixed at construction
};

template <class T>
class WDL_TypedBuf
{
public:
  explicit WDL_TypedBuf(int granularity = 4096) : m_hb(granularity) {}

  // [any-thread] Count in elements; a count whose byte size does not fit 32 bits is refused
  // (the buffer stays as it was).
  T* Resize(int count, bool resizeDown = false)
  {
    const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
    if (bytes > INT32_MAX)
      return Get();
    return static_cast<T*>(m_hb.ChangeSize(static_cast<int>(bytes), resizeDown));
  }

  T* Get() const { return static_cast<T*>(m_hb.Get()); }                        // [any-thread]
  int GetSize() const { return m_hb.GetSize() / static_cast<int>(sizeof(T)); }  // [any-thread]

  WDL_HeapBuf m_hb;
};
