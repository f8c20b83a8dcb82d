#pragma once
// The text conversions of the canvas text field, which edits one UTF-16 code unit per character.
// They never throw and never stop at bad input: malformed UTF-8 gives one U+FFFD per maximal
// ill-formed subpart (as the Unicode standard recommends), a code point that cannot be stored
// (two UTF-16 units, a control character) one U+FFFD, and a lone surrogate unit becomes U+FFFD in
// UTF-8, so text converted in converts out and back with the same number of units.

#include <string>

namespace iplug::igraphics
{

inline constexpr char32_t kReplacementChar = 0xFFFD;

// [any-thread] Whether c fits one UTF-16 unit that is not half of a surrogate pair.
constexpr bool IsSingleUnit(char32_t c) { return c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// [any-thread] The C0 control characters and DEL, which a single line never holds.
constexpr bool IsControlChar(char32_t c) { return c < 0x20 || c == 0x7F; }

// [any-thread] Whether the field may hold c in its single line: a single unit that is not a
// control character.
constexpr bool IsStorableChar(char32_t c) { return IsSingleUnit(c) && !IsControlChar(c); }

// [any-thread] Decodes the code point at text (NUL-terminated, not null). Returns the bytes it
// spans (0 at the terminator); malformed is set, and c is 0xFFFD, for a malformed, overlong,
// truncated or surrogate sequence, which then spans its maximal ill-formed subpart: the lead byte
// and the bytes after it that still fit a well-formed sequence (one byte when the lead starts
// none, or the byte after it does not fit).
int DecodeUtf8Char(const char* text, char32_t& c, bool& malformed);

// [any-thread] Null gives an empty string.
std::u32string DecodeUtf8(const char* text);
// [any-thread] One unit per code point; code points that cannot be stored (IsStorableChar) become
// U+FFFD.
std::u16string Utf8ToUnits(const char* text);
std::string UnitsToUtf8(const std::u16string& units);

}  // namespace iplug::igraphics
