/*
 * Converts values between the forms the host meets: CoreFoundation strings, dictionary entries and
 * packed codes become C++ values, and C++ values become JSON or base64 text. The functions share
 * no mutable state and can be called in any order. Ownership is what tells the CoreFoundation ones
 * apart: StringOf and DictionaryValue leave references with their owner, while TakeString uses up
 * the one it is given. Most failures come back as an empty string, null or zero; Base64Decode
 * returns false instead.
 */
#include "HostText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host
{

namespace
{
// A character's position is its 6-bit value: 'A' is 0, 'a' is 26, '0' is 52. Base64Decode computes
// the same positions by arithmetic, so the two must agree.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string StringOf(CFStringRef text)
{
  if (!text)
    return "";
  // The worst-case UTF-8 length, plus one byte for the terminator.
  const CFIndex size =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1));
  if (!CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()),
                          kCFStringEncodingUTF8))
    return "";
  return buffer.data();
}

std::string TakeString(CFStringRef text)
{
  std::string s = StringOf(text);
  if (text)
    CFRelease(text);
  return s;
}

// The result is borrowed: it stays valid while the dictionary holds it, and the caller must not
// release it.
const void* DictionaryValue(CFDictionaryRef dict, const char* key)
{
  CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  const void* value = CFDictionaryGetValue(dict, name);
  CFRelease(name);
  return value;
}

SInt32 DictionaryNumber(CFDictionaryRef dict, const char* key)
{
  const void* value = DictionaryValue(dict, key);
  SInt32 number = 0;
  if (value && CFGetTypeID(value) == CFNumberGetTypeID())
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
  return number;
}

std::string FourCCText(UInt32 code)
{
  std::string text;
  // Takes the top byte first, so 0x61756D75 reads "aumu".
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

std::string JsonString(const std::string& text)
{
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up are not taken for negative control characters; they pass
  // through unchanged.
  for (unsigned char c : text)
  {
    if (c == '"' || c == '\\')
      out += '\\', out += static_cast<char>(c);
    else if (c < 0x20)
    {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      out += escaped;
    }
    else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string JsonNumber(double value)
{
  if (!std::isfinite(value))
    return "null";
  char text[32];
  // Seventeen significant digits bring back any finite double, so the loop ends with an exact
  // text. 48000 fails at one digit ("5e+04") and stops at two ("4.8e+04").
  for (int digits = 1; digits <= 17; digits++)
  {
    std::snprintf(text, sizeof(text), "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value)
      break;
  }
  return text;
}

std::string Base64Encode(const std::vector<uint8_t>& bytes)
{
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3)
  {
    // Packs three bytes into 24 bits, with zeros for absent ones. The single byte 'M' (0x4D) gives
    // "TQ==".
    const uint32_t n = (uint32_t(bytes[i]) << 16) |
                       (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes)
{
  // Empty text succeeds with no bytes. After a false return, bytes may hold the groups decoded so
  // far.
  bytes.clear();
  if (text.size() % 4 != 0)
    return false;
  for (size_t i = 0; i < text.size(); i += 4)
  {
    uint32_t n = 0;
    int pad = 0;
    for (int k = 0; k < 4; k++)
    {
      const char c = text[i + k];
      uint32_t v = 0;
      // '=' counts as padding only in the last two places of the last group, and nothing but '='
      // may follow it.
      if (c == '=' && k >= 2 && i + 4 == text.size())
        pad++;
      else if (pad > 0)
        return false;
      else if (c >= 'A' && c <= 'Z')
        v = static_cast<uint32_t>(c - 'A');
      else if (c >= 'a' && c <= 'z')
        v = static_cast<uint32_t>(c - 'a' + 26);
      else if (c >= '0' && c <= '9')
        v = static_cast<uint32_t>(c - '0' + 52);
      else if (c == '+')
        v = 62;
      else if (c == '/')
        v = 63;
      else
        return false;
      n = (n << 6) | v;
    }
    // Padding tells how many bytes are real: "TQ==" has two, so only the top byte, 0x4D, is kept.
    bytes.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2)
      bytes.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1)
      bytes.push_back(static_cast<uint8_t>(n));
  }
  return true;
}

}  // namespace host
