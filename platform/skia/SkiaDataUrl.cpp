/*
 * Recognises a data: reference and turns it into the bytes it carries. DecodeDataUrl trims the
 * reference, checks the scheme, splits at the first comma into header and body and percent-decodes
 * the body. When the header ends in ;base64, the resulting characters are then packed, six bits
 * each, into bytes. Nothing is kept between calls.
 */
#include "SkiaDataUrl.h"

#include <cctype>

namespace iplug::igraphics
{

namespace
{
std::string_view Trimmed(std::string_view s)
{
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  // Setting bit 0x20 folds A-F onto a-f, so %2F and %2f both give 47.
  c = static_cast<char>(c | 0x20);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

int Base64Value(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+' || c == '-')
    return 62;
  if (c == '/' || c == '_')
    return 63;
  return -1;
}
}  // namespace

bool IsDataUrl(std::string_view url)
{
  url = Trimmed(url);
  if (url.size() < 5)
    return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != "data"[i])
      return false;
  return url[4] == ':';
}

bool DecodeDataUrl(std::string_view url, std::string& payload)
{
  url = Trimmed(url);
  if (!IsDataUrl(url))
    return false;
  const size_t comma = url.find(',');
  if (comma == std::string_view::npos)
    return false;
  std::string header(url.substr(5, comma - 5));
  for (char& c : header)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The marker counts only at the very end of the header, which is already in lower case.
  const bool base64 = header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0;
  std::string_view body = url.substr(comma + 1);
  // Cut before percent-decoding, so an escaped %23 stays in the payload as a # character.
  if (const size_t fragment = body.find('#'); fragment != std::string_view::npos)
    body = body.substr(0, fragment);
  std::string text;
  text.reserve(body.size());
  // A percent sign without two hex digits after it is kept as text: %41 becomes A, but 100% stays
  // 100%.
  for (size_t i = 0; i < body.size(); ++i)
    if (body[i] == '%' && i + 2 < body.size() && HexValue(body[i + 1]) >= 0 &&
        HexValue(body[i + 2]) >= 0)
    {
      text += static_cast<char>(HexValue(body[i + 1]) * 16 + HexValue(body[i + 2]));
      i += 2;
    }
    else
      text += body[i];
  if (!base64)
  {
    payload = std::move(text);
    return true;
  }
  payload.clear();
  unsigned bits = 0;
  int count = 0;
  for (char c : text)
  {
    if (c == '=' || std::isspace(static_cast<unsigned char>(c)))
      continue;
    const int v = Base64Value(c);
    if (v < 0)
      return false;
    // Only the low count bits are still pending; older ones shift off the top of the unsigned
    // value. For TWFu, T and W give 19 << 6 | 22 = 1238 with 12 bits, and 1238 >> 4 = 77 is the
    // first byte, M.
    bits = bits << 6 | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8)
    {
      count -= 8;
      payload += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return true;
}

}  // namespace iplug::igraphics
