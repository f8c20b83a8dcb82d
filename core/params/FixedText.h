#pragma once
// Copying texts into the parameter model's fixed 32-byte fields.

#include <cstddef>

namespace iplug
{
// [any-thread] Copies text (null counts as empty) into a field of `size` bytes, cut to size - 1
// bytes and never inside a UTF-8 sequence. The text may lie inside the field itself.
void CopyFixedText(char* field, size_t size, const char* text);

template <size_t N>
void CopyFixedText(char (&field)[N], const char* text)
{
  CopyFixedText(field, N, text);
}
}  // namespace iplug
