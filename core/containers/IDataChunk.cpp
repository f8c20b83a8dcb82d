/*
 * Appends widen the buffer first, confirm the new size and only then copy, so a refused or failed
 * append returns 0 with the contents intact. ReadTextAt undoes AppendText, and the position it
 * returns is where the next read starts.
 */
#include "IDataChunk.h"

#include <cstring>

namespace iplug
{

int IDataChunk::AppendBytes(const void* bytes, int count)
{
  if (count < 0 || (count > 0 && !bytes))
    return 0;
  const int oldSize = ByteCount();
  const int64_t newSize = static_cast<int64_t>(oldSize) + count;
  if (newSize > INT32_MAX)
    return 0;
  m_hb.ChangeSize(static_cast<int>(newSize), true);
  // The size decides, not the returned pointer: after a failed allocation ChangeSize still returns
  // any old block.
  if (ByteCount() != newSize)
    return 0;
  if (count > 0)
    std::memcpy(Get() + oldSize, bytes, static_cast<size_t>(count));
  return ByteCount();
}

int IDataChunk::AppendText(const char* text)
{
  const size_t length = text ? std::strlen(text) : 0;
  if (length > static_cast<size_t>(INT32_MAX - 4))
    return 0;
  const int32_t count = static_cast<int32_t>(length);
  const int oldSize = ByteCount();
  const int64_t newSize = static_cast<int64_t>(oldSize) + 4 + count;
  if (newSize > INT32_MAX)
    return 0;
  // Length and bytes grow together, so a failure leaves no half-written text behind.
  m_hb.ChangeSize(static_cast<int>(newSize), true);
  if (ByteCount() != newSize)
    return 0;
  std::memcpy(Get() + oldSize, &count, 4);
  if (count > 0)
    std::memcpy(Get() + oldSize + 4, text, static_cast<size_t>(count));
  return ByteCount();
}

int IDataChunk::ReadTextAt(int position, WDL_StringBuf& text) const
{
  int32_t length = 0;
  const int start = ReadAt(position, length);
  if (start < 0 || length < 0)
    return -1;
  // A corrupt length near INT32_MAX would overflow a 32-bit sum. For "hi" stored at 0, start is 4
  // and end is 6.
  const int64_t end = static_cast<int64_t>(start) + length;
  if (end > ByteCount())
    return -1;
  if (length == 0)
    text.Set("");
  else
    text.Set(reinterpret_cast<const char*>(Bytes() + start), length);
  return static_cast<int>(end);
}

}  // namespace iplug
