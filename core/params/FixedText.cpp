#include "FixedText.h"

#include <cstring>

namespace iplug
{
void CopyFixedText(char* field, size_t size, const char* text)
{
  if (size == 0)
    return;
  if (!text)
    text = "";
  size_t length = strnlen(text, size);
  if (length >= size)
  {
    length = size - 1;
    // Back off to the start of a multi-byte character cut in two.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      --length;
  }
  std::memmove(field, text, length);
  field[length] = 0;
}
}  // namespace iplug
