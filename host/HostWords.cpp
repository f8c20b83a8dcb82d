/*
 * Turns a user's word into a finite double, or into a short escaped quotation for a message; the
 * two functions share no state.
 */
#include "HostWords.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host
{

bool ParseDecimalWord(const std::string& text, double& out)
{
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
    return false;
  const char* first = text.data();
  const char* last = first + text.size();
  // A minus after the plus stops the skip, as "+-5" would otherwise read as -5; "++5" fails in
  // from_chars.
  if (*first == '+' && first + 1 < last && first[1] != '-')
    ++first;  // from_chars takes no plus sign
  double v = 0;
  const auto [end, status] = std::from_chars(first, last, v);
  if (status != std::errc() || end != last || !std::isfinite(v))
    return false;
  out = v;
  return true;
}

std::string Excerpt(const std::string& word)
{
  constexpr size_t kMaxLength = 40;
  std::string text;
  size_t i = 0;
  for (; i < word.size() && text.size() < kMaxLength; ++i)
  {
    // Unsigned, so that byte 0xE9 prints as \xE9 and is not sign-extended where char is signed.
    const auto c = static_cast<unsigned char>(word[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'')
      text += static_cast<char>(c);
    else
    {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return i < word.size() ? text + "..." : text;
}

}  // namespace host
