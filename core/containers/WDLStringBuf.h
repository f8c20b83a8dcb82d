#pragma once
// A NUL-terminated text on a growable buffer of granularity 128. Every operation leaves the text
// terminated; formatted text always uses '.' as the decimal separator.

#include "WDLHeapBuf.h"

#include <cstdarg>

class WDL_StringBuf
{
public:
  WDL_StringBuf() : m_hb(128) {}
  explicit WDL_StringBuf(const char* text) : m_hb(128) { Set(text); }

  // [any-thread] The characters; an empty text (never null) when nothing was written.
  const char* Get() const;
  // [any-thread] Length up to the first zero byte.
  int GetLength() const;

  // maxLength > 0 cuts the text to that many characters (or its first zero byte).
  void Set(const char* text, int maxLength = 0);     // [any-thread]
  void Append(const char* text, int maxLength = 0);  // [any-thread]
  // The position is clamped to 0..GetLength(); the tail moves behind the inserted text.
  void Insert(const char* text, int position, int maxLength = 0);  // [any-thread]
  // Removes count characters from position (to the end when it reaches past it).
  void DeleteSub(int position, int count);  // [any-thread]

  // [any-thread] Formatted text of at most maxLength characters, in the "C" locale. The arguments
  // may point into this string.
  void SetPrintf(int maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void AppendPrintf(int maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // [any-thread] Writes sourceLength bytes of source at position and keeps the keepTail bytes that
  // followed position behind them. The source may lie inside this string's own text. Refused
  // (nothing changes) when position lies past the end of the text, keepTail reaches past it, or
  // the result does not fit 32 bits.
  void SpliceText(int position, const char* source, int sourceLength, int keepTail);

  WDL_HeapBuf m_hb;

private:
  void PrintfAt(int at, int maxLength, const char* format, va_list args);
};
