/*
 * Keeps text as UTF-8 in a std::string and converts only at the edges. Text coming in as a C
 * string goes through ToUtf8, which checks or converts it before Make allocates the object; text
 * going out goes through FromUtf8. Formatting walks the pattern itself, handles %@ and %% directly
 * and hands the other conversions to snprintf one at a time. Constants live in a mutex-guarded
 * table, so equal texts share one object.
 */
#include "CFString.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "CFObject.h"

using compat::CFObject;

struct CFStringImpl : CFObject
{
  explicit CFStringImpl(std::string text) : CFObject(compat::kTypeIDString), mText(std::move(text))
  {
  }
  // The cast is unchecked: the caller must already know that the other object is a string. Hash
  // covers the same bytes, so equal strings have equal hashes.
  bool Equals(const CFObject& other) const override
  {
    return mText == static_cast<const CFStringImpl&>(other).mText;
  }
  CFHashCode Hash() const override { return std::hash<std::string>{}(mText); }
  std::string Describe() const override { return mText; }

  std::string mText;  // UTF-8
};

namespace
{

const CFStringImpl* StringOf(CFStringRef string)
{
  return compat::As<const CFStringImpl>(string, compat::kTypeIDString);
}

// Length of the UTF-8 sequence starting with this byte, 0 for a byte that cannot start one.
int SequenceLength(unsigned char lead)
{
  // 0xC0 and 0xC1 could only start overlong forms and leads above 0xF4 would pass U+10FFFF, so
  // both give 0, as do continuation bytes.
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

bool IsValidUtf8(std::string_view text)
{
  for (size_t i = 0; i < text.size();)
  {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = SequenceLength(lead);
    // Rejects a sequence cut off by the end of the text before its continuation bytes are read.
    if (length == 0 || i + length > text.size())
      return false;
    for (int k = 1; k < length; ++k)
    {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    }
    // A one-byte character at the very end has no second byte, so its own byte stands in; the
    // checks below concern only longer sequences.
    const auto second = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
    if (lead == 0xE0 && second < 0xA0)
      return false;  // overlong
    if (lead == 0xED && second >= 0xA0)
      return false;  // surrogate
    if (lead == 0xF0 && second < 0x90)
      return false;  // overlong
    if (lead == 0xF4 && second >= 0x90)
      return false;  // beyond U+10FFFF
    i += length;
  }
  return true;
}

bool IsAscii(std::string_view text)
{
  for (char c : text)
  {
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return true;
}

// The text as UTF-8, or false when the bytes are invalid in the encoding.
bool ToUtf8(std::string_view bytes, CFStringEncoding encoding, std::string& out)
{
  // On failure out may already hold the rejected bytes, so callers use it only when the result is
  // true.
  switch (encoding)
  {
    case kCFStringEncodingUTF8:
      out = bytes;
      return IsValidUtf8(out);
    case kCFStringEncodingASCII:
      out = bytes;
      return IsAscii(out);
    case kCFStringEncodingISOLatin1:
      out.clear();
      for (char c : bytes)
      {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80)
        {
          out += c;
        }
        else
        {
          // Codes from 0x80 up become two bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
          // 0xA9.
          out += static_cast<char>(0xC0 | (code >> 6));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
      }
      return true;
    default:
      return false;
  }
}

bool FromUtf8(const std::string& text, CFStringEncoding encoding, std::string& out)
{
  switch (encoding)
  {
    case kCFStringEncodingUTF8:
      out = text;
      return true;
    case kCFStringEncodingASCII:
      out = text;
      return IsAscii(text);
    case kCFStringEncodingISOLatin1:
      out.clear();
      for (size_t i = 0; i < text.size();)
      {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80)
        {
          out += text[i++];
        }
        else if (lead == 0xC2 || lead == 0xC3)
        {
          // The reverse of the step in ToUtf8: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. Leads 0xC2
          // and 0xC3 cover exactly U+0080 to U+00FF; a higher character makes the conversion fail.
          out += static_cast<char>(((lead & 0x03) << 6) | (text[i + 1] & 0x3F));
          i += 2;
        }
        else
        {
          return false;
        }
      }
      return true;
    default:
      return false;
  }
}

CFStringRef Make(std::string text) { return new (std::nothrow) CFStringImpl(std::move(text)); }

}  // namespace

CFTypeID CFStringGetTypeID(void) { return compat::kTypeIDString; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
  if (!text)
    return nullptr;
  std::string utf8;
  if (!ToUtf8(text, encoding, utf8))
    return nullptr;
  return Make(std::move(utf8));
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef string)
{
  // Allocates a separate object even though strings here are not modified, so a copy of an
  // interned constant is an ordinary string with its own lifetime.
  const CFStringImpl* source = StringOf(string);
  return source ? Make(source->mText) : nullptr;
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef allocator, CFDictionaryRef formatOptions,
                                     CFStringRef format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  CFStringRef result =
      CFStringCreateWithFormatAndArguments(allocator, formatOptions, format, arguments);
  va_end(arguments);
  return result;
}

namespace
{
template <class T>
void AppendFormatted(std::string& out, const std::string& directive, T value)
{
  // The first call only measures. The second needs one byte more for the terminating zero, which
  // is then popped so that it does not end up inside the text. An empty result or a formatting
  // error appends nothing.
  const int size = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (size <= 0)
    return;
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), directive.c_str(), value);
  text.pop_back();
  out += text;
}

// Appends one printf conversion (directive holds "%...X") taking its argument from the list.
void AppendConversion(std::string& out, const std::string& directive, va_list& arguments)
{
  // The part between the percent sign and the conversion letter: "%-5ld" leaves "-5l".
  const std::string_view length = std::string_view(directive).substr(1, directive.size() - 2);
  const bool isLongLong = length.find("ll") != std::string_view::npos;
  const bool isLong = length.find_first_of("lzjt") != std::string_view::npos;
  switch (directive.back())
  {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'c':
      // "ll" is tested before "l" because the single-letter search matches it too. The type read
      // must have the width the caller passed, or later arguments would be read from the wrong
      // place. char and short arrive promoted to int, so they need no case of their own.
      if (isLongLong)
        return AppendFormatted(out, directive, va_arg(arguments, long long));
      if (isLong)
        return AppendFormatted(out, directive, va_arg(arguments, long));
      return AppendFormatted(out, directive, va_arg(arguments, int));
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'e':
    case 'E':
    case 'a':
    case 'A':
      return AppendFormatted(out, directive, va_arg(arguments, double));
    case 's':
    {
      const char* value = va_arg(arguments, const char*);
      return AppendFormatted(out, directive, value ? value : "(null)");
    }
    case 'p':
      return AppendFormatted(out, directive, va_arg(arguments, void*));
    default:
      out += directive;
  }
}
}  // namespace

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef,
                                                 CFStringRef format, va_list arguments)
{
  const CFStringImpl* pattern = StringOf(format);
  if (!pattern)
    return nullptr;
  const std::string& f = pattern->mText;
  std::string out;
  va_list list;
  // Works on a copy, so the caller's list is not advanced. AppendConversion takes this copy by
  // reference so that each argument it reads stays consumed for the next directive.
  va_copy(list, arguments);
  for (size_t i = 0; i < f.size(); ++i)
  {
    if (f[i] != '%')
    {
      out += f[i];
      continue;
    }
    // Scans over flags, width, precision and length to the conversion letter. For "%5.2f" end
    // stops at 'f', directive becomes the whole "%5.2f", and setting i to end lets the loop go on
    // after it.
    size_t end = i + 1;
    while (end < f.size() && std::strchr("-+ #0123456789.*hlqLjzt", f[end]))
      ++end;
    // A directive that the pattern ends before completing is dropped, and the text built so far is
    // returned.
    if (end >= f.size())
      break;
    const char conversion = f[end];
    std::string directive = f.substr(i, end - i + 1);
    if (conversion == '%')
    {
      out += '%';
    }
    else if (conversion == '@')
    {
      CFTypeRef object = va_arg(list, CFTypeRef);
      out += object ? compat::ObjectOf(object)->Describe() : "(null)";
    }
    else if (directive.find('*') != std::string::npos)
    {
      out += directive;  // '*' widths are not used by this system
    }
    else
    {
      AppendConversion(out, directive, list);
    }
    i = end;
  }
  va_end(list);
  return Make(std::move(out));
}

CFIndex CFStringGetLength(CFStringRef string)
{
  const CFStringImpl* source = StringOf(string);
  if (!source)
    return 0;
  CFIndex units = 0;
  for (size_t i = 0; i < source->mText.size();)
  {
    const int length = SequenceLength(static_cast<unsigned char>(source->mText[i]));
    // A four-byte sequence is a character above U+FFFF, a surrogate pair in UTF-16, hence two
    // units; shorter ones count as one. A byte that cannot start a sequence counts as one unit and
    // moves on by one, so the loop always ends.
    units += length == 4 ? 2 : 1;
    i += length > 0 ? static_cast<size_t>(length) : 1;
  }
  return units;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
  if (length < 0)
    return kCFNotFound;
  // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair takes four for its two
  // units, within the six allowed. The terminating zero is not included, so a buffer for
  // CFStringGetCString needs one byte more.
  return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding)
{
  if (!buffer || bufferSize <= 0)
    return false;
  // Emptied before anything can fail, so the later failure returns leave a terminated string.
  buffer[0] = '\0';
  const CFStringImpl* source = StringOf(string);
  std::string encoded;
  if (!source || !FromUtf8(source->mText, encoding, encoded))
    return false;
  // Equality fails too, because the zero needs room: four bytes of text need a buffer of five.
  // Nothing is cut short to fit.
  if (static_cast<CFIndex>(encoded.size()) >= bufferSize)
    return false;
  std::memcpy(buffer, encoded.c_str(), encoded.size() + 1);
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding)
{
  const CFStringImpl* source = StringOf(string);
  if (!source)
    return nullptr;
  // The pointer leads into the string object itself, so it is good only while the caller keeps the
  // string alive.
  if (encoding == kCFStringEncodingUTF8)
    return source->mText.c_str();
  if (encoding == kCFStringEncodingASCII && IsAscii(source->mText))
    return source->mText.c_str();
  return nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options)
{
  const CFStringImpl* left = StringOf(a);
  const CFStringImpl* right = StringOf(b);
  // A missing string sorts before a present one, and two missing ones are equal.
  if (!left || !right)
    return left ? kCFCompareGreaterThan : right ? kCFCompareLessThan : kCFCompareEqualTo;
  std::string x = left->mText;
  std::string y = right->mText;
  if (options & kCFCompareCaseInsensitive)
  {
    for (char& c : x)
      c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (char& c : y)
      c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // std::string compares bytes as unsigned values, and for UTF-8 that order is the code point
  // order.
  const int order = x.compare(y);
  return order < 0 ? kCFCompareLessThan : order > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

CFStringRef CFStringMakeConstant(const char* text)
{
  static std::mutex mutex;
  // The table is allocated and never destroyed, so constants stay usable while other static
  // objects are torn down at exit.
  static auto* interned = new std::map<std::string, CFStringImpl*>;
  std::lock_guard lock(mutex);
  // The reference points at the map's own slot, null for a new text, so filling entry also stores
  // the object. The lock covers lookup and creation together; otherwise two threads could create
  // two objects for one text.
  CFStringImpl*& entry = (*interned)[text];
  if (!entry)
  {
    entry = new CFStringImpl(text);
    entry->MakeImmortal();
  }
  return entry;
}
