#include "IPlugParameter.h"

#include <cstring>

namespace iplug
{
namespace
{
constexpr int kJsonPieceLength = 8192;

// Bytes of the well-formed UTF-8 sequence starting at s (of n bytes left), or 0 when it is not one.
int Utf8SequenceLength(const unsigned char* s, size_t n)
{
  const auto in = [](unsigned char c, unsigned char lo, unsigned char hi)
  { return c >= lo && c <= hi; };
  const unsigned char c = s[0];
  if (c < 0x80)
    return 1;
  int length = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (in(c, 0xC2, 0xDF))
    length = 2;
  else if (in(c, 0xE0, 0xEF))
  {
    length = 3;
    lo = c == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
    hi = c == 0xED ? 0x9F : 0xBF;  // no surrogates
  }
  else if (in(c, 0xF0, 0xF4))
  {
    length = 4;
    lo = c == 0xF0 ? 0x90 : 0x80;
    hi = c == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
  }
  if (length == 0 || n < static_cast<size_t>(length) || !in(s[1], lo, hi))
    return 0;
  for (int k = 2; k < length; ++k)
  {
    if (!in(s[k], 0x80, 0xBF))
      return 0;
  }
  return length;
}

// A JSON string body: quotes, backslashes and control characters escaped, bytes that are not
// UTF-8 replaced by U+FFFD, so the description parses whatever a name holds.
void AppendJsonEscaped(WDL_StringBuf& out, const char* text)
{
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t n = std::strlen(text);
  while (n > 0)
  {
    const unsigned char c = *s;
    int consumed = 1;
    if (c == '"' || c == '\\')
      out.AppendPrintf(2, "\\%c", c);
    else if (c < 0x20)
      out.AppendPrintf(6, "\\u%04x", c);
    else if (const int length = Utf8SequenceLength(s, n); length == 0)
      out.Append("\\ufffd");
    else
    {
      out.Append(reinterpret_cast<const char*>(s), length);
      consumed = length;
    }
    s += consumed;
    n -= static_cast<size_t>(consumed);
  }
}

const char* KindName(IParam::EValueKind kind)
{
  switch (kind)
  {
    case IParam::kKindBool:
      return "bool";
    case IParam::kKindInt:
      return "int";
    case IParam::kKindEnum:
      return "enum";
    case IParam::kKindDouble:
      return "float";
    default:
      return nullptr;
  }
}
}  // namespace

void IParam::WriteJson(WDL_StringBuf& json, int index) const
{
  WDL_StringBuf name;
  AppendJsonEscaped(name, mTitle);
  json.AppendPrintf(kJsonPieceLength, "{");
  json.AppendPrintf(kJsonPieceLength, "\"id\":%i, ", index);
  json.AppendPrintf(kJsonPieceLength, "\"name\":\"%s\", ", name.Get());
  if (const char* kind = KindName(mKind))
    json.AppendPrintf(kJsonPieceLength, "\"type\":\"%s\", ", kind);
  json.AppendPrintf(kJsonPieceLength, "\"min\":%f, ", mLowest);
  json.AppendPrintf(kJsonPieceLength, "\"max\":%f, ", mHighest);
  json.AppendPrintf(kJsonPieceLength, "\"default\":%f, ", mInitial);
  json.AppendPrintf(kJsonPieceLength, "\"rate\":\"control\"");
  json.AppendPrintf(kJsonPieceLength, "}");
}

}  // namespace iplug
