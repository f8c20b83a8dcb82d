/*
 * Checks, builds and takes apart URLs kept as one encoded string. URLWithString accepts text only
 * if its characters and percent escapes are well formed, without asking for a scheme;
 * fileURLWithPath encodes a path, and path() decodes it again.
 */
#include "NSURL.h"

#include <cctype>
#include <cstring>
#include <unistd.h>

namespace
{

// Characters a URL may hold as they are (RFC 3986 unreserved, reserved and '%').
bool IsURLCharacter(unsigned char c)
{
  return std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

NSURL* NSURL::URLWithString(const std::string& text)
{
  if (text.empty())
    return nullptr;
  for (size_t i = 0; i < text.size(); ++i)
  {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || !IsURLCharacter(c))
      return nullptr;
    // An escape needs two hex digits after the "%": "a%2" fails because the text ends too early,
    // "a%2g" because g is no hex digit.
    if (c == '%' &&
        (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0))
      return nullptr;
  }
  return compat::Autorelease(new NSURL(text));
}

NSURL* NSURL::fileURLWithPath(const std::string& path)
{
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/')
  {
    // If the current folder cannot be read, a relative path is taken from the root.
    char folder[4096];
    absolute = std::string(getcwd(folder, sizeof folder) ? folder : "") + "/" + path;
  }
  std::string text = "file://";
  for (unsigned char c : absolute)
  {
    // "%", "?" and "#" are left out of this list, so in a file name they are escaped and path()
    // neither decodes too much nor cuts the name short. A blank, 0x20, becomes "%20", and a UTF-8
    // character is escaped byte by byte.
    if (c < 0x80 && (std::isalnum(c) || std::strchr("-._~/!$&'()*+,;=:@", c)))
      text += static_cast<char>(c);
    else
    {
      static const char kHex[] = "0123456789ABCDEF";
      text += '%';
      text += kHex[c >> 4];
      text += kHex[c & 15];
    }
  }
  return compat::Autorelease(new NSURL(text));
}

bool NSURL::isFileURL() const { return mText.rfind("file:", 0) == 0; }

std::string NSURL::path() const
{
  // Past the scheme and the authority, up to the query or fragment.
  size_t start = mText.find(':');
  start = start == std::string::npos ? 0 : start + 1;
  if (mText.compare(start, 2, "//") == 0)
    start = mText.find('/', start + 2);
  if (start == std::string::npos)
    return "";
  const size_t end = mText.find_first_of("?#", start);
  const std::string raw = mText.substr(start, end == std::string::npos ? end : end - start);
  std::string decoded;
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 &&
        HexValue(raw[i + 2]) >= 0)
    {
      // "%20" gives 2 * 16 + 0 = 32, a blank; the loop's own step then passes the last digit.
      decoded += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
      i += 2;
    }
    else
      decoded += raw[i];
  return decoded;
}
