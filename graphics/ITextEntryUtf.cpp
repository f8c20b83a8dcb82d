#include "ITextEntryUtf.h"

namespace iplug::igraphics
{

namespace
{

// The lead bytes of well-formed sequences, by the Unicode standard's table of them: the sequence's
// length and the range its second byte must lie in (every later byte lies in 80..BF). The ranges
// leave out overlong forms, surrogates and code points beyond U+10FFFF.
struct ILeadRange
{
  unsigned char first, last;
  int length;
  unsigned char low, high;
};

constexpr ILeadRange kLeadRanges[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

}  // namespace

int DecodeUtf8Char(const char* text, char32_t& c, bool& malformed)
{
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  malformed = false;
  c = s[0];
  if (s[0] == 0)
    return 0;
  if (s[0] < 0x80)
    return 1;
  const ILeadRange* lead = nullptr;
  for (const ILeadRange& range : kLeadRanges)
  {
    if (s[0] >= range.first && s[0] <= range.last)
      lead = &range;
  }
  // A byte that starts no sequence is malformed on its own; otherwise the bytes read are those
  // that still begin a well-formed sequence, so a cut-off one gives a single U+FFFD and the byte
  // that cut it starts the next character. The terminator fits no range and stops the loop.
  int used = 1;
  if (lead)
  {
    c = s[0] & (0x7F >> lead->length);
    for (; used < lead->length; ++used)
    {
      const unsigned char low = used == 1 ? lead->low : 0x80;
      const unsigned char high = used == 1 ? lead->high : 0xBF;
      if (s[used] < low || s[used] > high)
        break;
      c = (c << 6) | (s[used] & 0x3F);
    }
  }
  if (!lead || used < lead->length)
  {
    malformed = true;
    c = kReplacementChar;
  }
  return used;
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
    units.push_back(static_cast<char16_t>(IsStorableChar(c) ? c : kReplacementChar));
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
