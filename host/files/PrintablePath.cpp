/*
 * Turns a path's raw bytes into text a terminal shows without acting on it. A single pass copies
 * printable ASCII and well-formed UTF-8 as they stand and escapes the rest byte by byte. The
 * message builder at the end puts its path, but not its reason, through that pass.
 */
#include "PrintablePath.h"

#include <cstdint>
#include <cstdio>

namespace host::files
{

namespace
{
// The length of the well-formed UTF-8 sequence at text[at], or 0 where it is not one (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate or a value past U+10FFFF).
size_t Utf8SequenceAt(const std::string& text, size_t at)
{
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t value = 0;
  // C0 and C1 could only start overlong forms, and F5 upward would pass U+10FFFF, so none of them
  // counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, value = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, value = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, value = lead & 0x07;
  else
    return 0;
  if (at + length > text.size())
    return 0;
  for (size_t i = 1; i < length; ++i)
  {
    if ((byte(at + i) & 0xC0) != 0x80)
      return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // The smallest value that needs each length, indexed by length: E0 80 AF decodes to 0x2F, below
  // 0x800, so it is refused as overlong.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return length;
}

bool IsC1Control(const std::string& text, size_t at, size_t length)
{
  // The second byte is already known to be a continuation byte, 0x80 or more, so one upper bound
  // is enough.
  return length == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

void AppendEscaped(std::string& to, unsigned char c)
{
  // Four characters, such as \x1B, and the terminating null.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
  to += escaped;
}
}  // namespace

std::string PrintablePath(const std::string& path)
{
  std::string text;
  text.reserve(path.size());
  for (size_t at = 0; at < path.size();)
  {
    const auto c = static_cast<unsigned char>(path[at]);
    if (c < 0x80)
    {
      // The backslash is escaped too, so a name that really contains the text \x1B prints as
      // \x5Cx1B and cannot pass for an escaped control byte.
      if (c < 0x20 || c == 0x7F || c == '\\')
        AppendEscaped(text, c);
      else
        text += static_cast<char>(c);
      ++at;
      continue;
    }
    const size_t length = Utf8SequenceAt(path, at);
    if (length == 0 || IsC1Control(path, at, length))
    {
      // An invalid byte is escaped alone and the scan resumes at the next one, so a good character
      // after it survives; a C1 control goes whole, C2 9B as \xC2\x9B.
      const size_t bytes = length == 0 ? 1 : length;
      for (size_t i = 0; i < bytes; ++i)
        AppendEscaped(text, static_cast<unsigned char>(path[at + i]));
      at += bytes;
      continue;
    }
    text.append(path, at, length);
    at += length;
  }
  return text;
}

std::string CannotWrite(const std::string& path, const std::string& reason)
{
  return "cannot write " + PrintablePath(path) + ": " + reason;
}

}  // namespace host::files
