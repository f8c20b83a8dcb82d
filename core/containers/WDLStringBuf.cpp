/*
 * Edits a text held in m_hb, the only state here. Set, Append, Insert and the formatted calls end
 * in SpliceText, which does the bounds checks, growing and shrinking; DeleteSub alone edits the
 * block directly. No length is stored: GetLength scans for the first zero byte on each call, so
 * every edit must leave a terminator behind the text.
 */
#include "WDLStringBuf.h"

#include "NumberText.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace
{
// A null text counts as 0 characters, and a maxLength of 0 or below means no limit. The cap at
// INT32_MAX - 1 leaves room for the terminator in a 32-bit size.
int CutLength(const char* text, int maxLength)
{
  if (!text)
    return 0;
  const size_t n =
      maxLength > 0 ? strnlen(text, static_cast<size_t>(maxLength)) : std::strlen(text);
  return static_cast<int>(std::min<size_t>(n, INT32_MAX - 1));
}

// std::less orders pointers into unrelated blocks too, where the built-in < promises nothing. The
// end is exclusive.
bool LiesInside(const char* p, const char* begin, const char* end)
{
  return begin && !std::less<const char*>()(p, begin) && std::less<const char*>()(p, end);
}
}  // namespace

const char* WDL_StringBuf::Get() const
{
  const char* text = static_cast<const char*>(m_hb.Get());
  return text ? text : "";
}

int WDL_StringBuf::GetLength() const
{
  const char* text = static_cast<const char*>(m_hb.Get());
  // The block's size bounds the scan, so it cannot run past the buffer.
  return text ? static_cast<int>(strnlen(text, static_cast<size_t>(m_hb.GetSize()))) : 0;
}

void WDL_StringBuf::Set(const char* text, int maxLength)
{
  // Position 0 with no tail replaces everything; an empty or null text takes SpliceText's clearing
  // branch.
  SpliceText(0, text, CutLength(text, maxLength), 0);
}

void WDL_StringBuf::Append(const char* text, int maxLength)
{
  SpliceText(GetLength(), text, CutLength(text, maxLength), 0);
}

void WDL_StringBuf::Insert(const char* text, int position, int maxLength)
{
  const int length = GetLength();
  position = std::clamp(position, 0, length);
  // The whole rest is kept as the tail: "XY" at 1 in "abcd" keeps 3 bytes and gives "aXYbcd".
  SpliceText(position, text, CutLength(text, maxLength), length - position);
}

void WDL_StringBuf::DeleteSub(int position, int count)
{
  const int length = GetLength();
  if (length == 0 || position < 0 || position >= length || count <= 0)
    return;
  char* text = static_cast<char*>(m_hb.Get());
  // Taking the minimum against the rest avoids adding position and count, which could overflow.
  // For "abcdef", position 2 and count 10 remove 4 and leave "ab".
  const int removed = std::min(count, length - position);
  std::memmove(text + position, text + position + removed,
               static_cast<size_t>(length - position - removed));
  const int newLength = length - removed;
  text[newLength] = 0;
  m_hb.ChangeSize(newLength + 1);
}

void WDL_StringBuf::SpliceText(int position, const char* source, int sourceLength, int keepTail)
{
  // The one case where an empty source changes the text: it clears it. Other empty splices return
  // below.
  if (sourceLength == 0 && keepTail == 0 && position == 0)
  {
    if (char* text = static_cast<char*>(m_hb.ChangeSize(1)); text && m_hb.GetSize() == 1)
      text[0] = 0;
    return;
  }
  if (sourceLength <= 0 || position < 0 || keepTail < 0 || !source)
    return;
  const int length = GetLength();
  // Written as a subtraction because position + keepTail could overflow an int.
  if (position > length || keepTail > length - position)
    return;
  const int64_t newLength = static_cast<int64_t>(position) + sourceLength + keepTail;
  if (newLength + 1 > INT32_MAX)
    return;

  // A piece of our own block would move with the tail (or with the block when it grows): work
  // from a copy of it instead. That includes the part past the terminator, which still holds
  // text an earlier, longer content left there.
  std::unique_ptr<char[]> ownCopy;
  const char* block = static_cast<const char*>(m_hb.Get());
  if (LiesInside(source, block, block ? block + m_hb.GetAllocated() : nullptr))
  {
    ownCopy.reset(new (std::nothrow) char[static_cast<size_t>(sourceLength)]);
    if (!ownCopy)
      return;
    std::memcpy(ownCopy.get(), source, static_cast<size_t>(sourceLength));
    source = ownCopy.get();
  }

  const int sizeBefore = m_hb.GetSize();
  // Growing comes before the moves, shrinking after them, so the tail is not cut off before it has
  // been moved.
  if (sizeBefore < newLength + 1)
    m_hb.ChangeSize(static_cast<int>(newLength + 1));
  if (m_hb.GetSize() < newLength + 1)
    return;

  char* text = static_cast<char*>(m_hb.Get());
  // The tail starts at position and must move first, or the source would overwrite it. For
  // "abcdef", position 1, source "XY" and keepTail 2 give "aXYbc".
  std::memmove(text + position + sourceLength, text + position, static_cast<size_t>(keepTail));
  std::memmove(text + position, source, static_cast<size_t>(sourceLength));
  text[newLength] = 0;
  if (newLength + 1 < sizeBefore)
    m_hb.ChangeSize(static_cast<int>(newLength + 1));
}

// Formats at most maxLength characters and splices them in at `at`, the size ending right behind
// the terminator. The text is formatted aside first: the arguments may point into this string.
void WDL_StringBuf::PrintfAt(int at, int maxLength, const char* format, va_list args)
{
  if (maxLength < 0 || static_cast<int64_t>(at) + maxLength + 1 > INT32_MAX)
    return;
  std::unique_ptr<char[]> formatted(new (std::nothrow) char[static_cast<size_t>(maxLength) + 1]);
  if (!formatted)
    return;
  const int written =
      FormatTextV(formatted.get(), static_cast<size_t>(maxLength) + 1, format, args);
  // The clamp keeps a negative or too large result from driving the copy.
  const int kept = std::clamp(written, 0, maxLength);
  if (kept > 0)
    SpliceText(at, formatted.get(), kept, 0);
  else if (at == 0)
    Set("");
}

void WDL_StringBuf::SetPrintf(int maxLength, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  PrintfAt(0, maxLength, format, args);
  va_end(args);
}

void WDL_StringBuf::AppendPrintf(int maxLength, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  PrintfAt(GetLength(), maxLength, format, args);
  va_end(args);
}
