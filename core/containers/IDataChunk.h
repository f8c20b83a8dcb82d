#pragma once
// A growable byte chunk for serialised state: values in host byte order, unaligned, untagged.
// Reads return the position after the value, or -1 when the data ran short.

#include "WDLHeapBuf.h"
#include "WDLStringBuf.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace iplug
{

class IDataChunk
{
public:
  IDataChunk() : m_hb(4096) {}

  // [any-thread] Appends the value's bytes; returns the new byte count, or 0 when memory ran out
  // (the chunk is then unchanged).
  template <class T>
  int Append(const T& value)
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values go into a chunk");
    return AppendBytes(&value, static_cast<int>(sizeof(T)));
  }

  // [any-thread] As Append; a negative count is refused (returns 0).
  int AppendBytes(const void* bytes, int count);

  // [any-thread] An int32 byte length, then the bytes without terminator.
  int AppendText(const char* text);

  // [any-thread] Copies the value at position out and returns the position after it; -1 (value
  // untouched) when the position is negative or the chunk does not hold the whole value.
  template <class T>
  int ReadAt(int position, T& value) const
  {
    static_assert(std::is_trivially_copyable_v<T>, "only plain values come out of a chunk");
    if (position < 0 ||
        static_cast<int64_t>(position) + static_cast<int64_t>(sizeof(T)) > ByteCount())
      return -1;
    std::memcpy(&value, Bytes() + position, sizeof(T));
    return position + static_cast<int>(sizeof(T));
  }

  // [any-thread] Reads a text written by AppendText: the bytes up to the first zero among them.
  // -1 (text untouched) when the length is missing or negative or the bytes run past the end.
  int ReadTextAt(int position, WDL_StringBuf& text) const;

  int ByteCount() const { return m_hb.GetSize(); }                                // [any-thread]
  const uint8_t* Get() const { return static_cast<const uint8_t*>(m_hb.Get()); }  // [any-thread]
  uint8_t* Get() { return static_cast<uint8_t*>(m_hb.Get()); }                    // [any-thread]
  // [any-thread] Empties the chunk and gives its memory back.
  void Clear() { m_hb.ChangeSize(0, true); }

  WDL_HeapBuf m_hb;

private:
  const uint8_t* Bytes() const { return static_cast<const uint8_t*>(m_hb.Get()); }
};

}  // namespace iplug
