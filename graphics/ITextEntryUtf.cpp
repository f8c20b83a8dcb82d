#include "ITextEntryUtf.h"

namespace iplug::igraphics
{

int DecodeUtf8Char(const char* text, char32_t& c, bool& malformed)
{
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  malformed = false;
  c = s[0];
  if (s[0] == 0)
    return 0;
  if (s[0] < 0x80)
    return 1;
  int length = 0;
  char32_t min = 0;
  if ((s[0] & 0xE0) == 0xC0)
  {
    length = 2;
    c = s[0] & 0x1F;
    min = 0x80;
  }
  else if ((s[0] & 0xF0) == 0xE0)
  {
    length = 3;
    c = s[0] & 0x0F;
    min = 0x800;
  }
  else if ((s[0] & 0xF8) == 0xF0)
  {
    length = 4;
    c = s[0] & 0x07;
    min = 0x10000;
  }
  // The continuation bytes are read only while they are there: the terminator stops the loop.
  for (int i = 1; i < length; ++i)
  {
    if ((s[i] & 0xC0) != 0x80)
    {
      length = 0;
      break;
    }
    c = (c << 6) | (s[i] & 0x3F);
  }
  if (length == 0 || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
  {
    malformed = true;
    c = kReplacementChar;
    return 1;
  }
  return length;
}

std::u32string DecodeUtf8(const char* text)
{
  std::u32string points;
  if (!text)
    return points;
  char32_t c = 0;
  bool malformed = false;
  for (int used = DecodeUtf8Char(text, c, malformed); used > 0;
       used = DecodeUtf8Char(text, c, malformed))
  {
    points.push_back(c);
    text += used;
  }
  return points;
}

std::u16string Utf8ToUnits(const char* text)
{
  std::u16string units;
  for (char32_t c : DecodeUtf8(text))
    units.push_back(static_cast<char16_t>(IsSingleUnit(c) ? c : kReplacementChar));
  return units;
}

std::string UnitsToUtf8(const std::u16string& units)
{
  std::string text;
  for (char16_t unit : units)
  {
    const char32_t c = IsSingleUnit(unit) ? unit : kReplacementChar;
    if (c < 0x80)
    {
      text.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
      text.push_back(static_cast<char>(0xE0 | (c >> 12)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

}  // namespace iplug::igraphics
