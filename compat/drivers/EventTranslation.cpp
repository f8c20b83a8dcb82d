/*
 * Turns key names and characters into key strokes, counts clicks, and converts text between UTF-8
 * and UTF-16. A name is first looked up in the table of named keys; failing that it must be a
 * single character, which is matched to the US key that types it. The tables are constant and the
 * functions keep no state, so just the click counter remembers anything between calls.
 */
#include "EventTranslation.h"

#include <cmath>
#include <cstring>

namespace compat
{
namespace
{

struct NamedKey
{
  const char* name;
  unsigned short keyCode;
  char16_t character;  // AppKit's character for the key (function keys in U+F700...)
};

// Keys by their X11 keysym names; the keypad's NumLock-off names share the digits' codes.
constexpr NamedKey kNamedKeys[] = {
    {"BackSpace", 51, 0x7F},    {"Return", 36, 0x0D},      {"Tab", 48, 0x09},
    {"ISO_Left_Tab", 48, 0x19}, {"space", 49, u' '},       {"Escape", 53, 0x1B},
    {"KP_Decimal", 65, u'.'},   {"KP_Delete", 65, u'.'},   {"KP_Multiply", 67, u'*'},
    {"KP_Add", 69, u'+'},       {"Num_Lock", 71, 0xF739},  {"KP_Divide", 75, u'/'},
    {"KP_Enter", 76, 0x03},     {"KP_Subtract", 78, u'-'}, {"KP_Equal", 81, u'='},
    {"KP_0", 82, u'0'},         {"KP_Insert", 82, u'0'},   {"KP_1", 83, u'1'},
    {"KP_End", 83, u'1'},       {"KP_2", 84, u'2'},        {"KP_Down", 84, u'2'},
    {"KP_3", 85, u'3'},         {"KP_Next", 85, u'3'},     {"KP_4", 86, u'4'},
    {"KP_Left", 86, u'4'},      {"KP_5", 87, u'5'},        {"KP_Begin", 87, u'5'},
    {"KP_6", 88, u'6'},         {"KP_Right", 88, u'6'},    {"KP_7", 89, u'7'},
    {"KP_Home", 89, u'7'},      {"KP_8", 91, u'8'},        {"KP_Up", 91, u'8'},
    {"KP_9", 92, u'9'},         {"KP_Prior", 92, u'9'},    {"F1", 122, 0xF704},
    {"F2", 120, 0xF705},        {"F3", 99, 0xF706},        {"F4", 118, 0xF707},
    {"F5", 96, 0xF708},         {"F6", 97, 0xF709},        {"F7", 98, 0xF70A},
    {"F8", 100, 0xF70B},        {"F9", 101, 0xF70C},       {"F10", 109, 0xF70D},
    {"F11", 103, 0xF70E},       {"F12", 111, 0xF70F},      {"F13", 105, 0xF710},
    {"F14", 107, 0xF711},       {"F15", 113, 0xF712},      {"F16", 106, 0xF713},
    {"F17", 64, 0xF714},        {"F18", 79, 0xF715},       {"F19", 80, 0xF716},
    {"F20", 90, 0xF717},        {"Insert", 114, 0xF727},   {"Help", 114, 0xF746},
    {"Home", 115, 0xF729},      {"Prior", 116, 0xF72C},    {"Page_Up", 116, 0xF72C},
    {"Delete", 117, 0xF728},    {"End", 119, 0xF72B},      {"Next", 121, 0xF72D},
    {"Page_Down", 121, 0xF72D}, {"Left", 123, 0xF702},     {"Right", 124, 0xF703},
    {"Down", 125, 0xF701},      {"Up", 126, 0xF700},
};

// The short names of the editor script, for keysyms spelled otherwise.
constexpr struct
{
  const char* script;
  const char* keysym;
} kScriptNames[] = {{"Backspace", "BackSpace"}, {"Space", "space"}};

// The ANSI keyboard's position codes, by the character the key types without Shift.
constexpr struct
{
  char character;
  unsigned short keyCode;
} kPrintableKeys[] = {
    {'a', 0},   {'s', 1},  {'d', 2},  {'f', 3},  {'h', 4},  {'g', 5},   {'z', 6},  {'x', 7},
    {'c', 8},   {'v', 9},  {'b', 11}, {'q', 12}, {'w', 13}, {'e', 14},  {'r', 15}, {'y', 16},
    {'t', 17},  {'1', 18}, {'2', 19}, {'3', 20}, {'4', 21}, {'6', 22},  {'5', 23}, {'=', 24},
    {'9', 25},  {'7', 26}, {'-', 27}, {'8', 28}, {'0', 29}, {']', 30},  {'o', 31}, {'u', 32},
    {'[', 33},  {'i', 34}, {'p', 35}, {'l', 37}, {'j', 38}, {'\'', 39}, {'k', 40}, {';', 41},
    {'\\', 42}, {',', 43}, {'/', 44}, {'n', 45}, {'m', 46}, {'.', 47},  {'`', 50}, {' ', 49},
};

// US layout: each shifted character and the key that types it with Shift.
constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
// Runs parallel to kShifted: index 4 holds '%' there and '5' here. The two strings must keep the
// same length and order, since an index found in one is used in the other.
constexpr char kUnshifted[] = "1234567890-=[]\\;',./`";

// Names match exactly, case included. An alias restarts the search with its keysym, which the
// first table holds, so the recursion ends after one step: "Space" becomes "space" and gives code
// 49.
const NamedKey* FindNamedKey(const std::string& name)
{
  for (const NamedKey& key : kNamedKeys)
    if (name == key.name)
      return &key;
  for (const auto& alias : kScriptNames)
    if (name == alias.script)
      return FindNamedKey(alias.keysym);
  return nullptr;
}

// A missing key is -1 because 0 is a real code, that of 'a'.
int PrintableKeyCode(char c)
{
  for (const auto& key : kPrintableKeys)
    if (key.character == c)
      return key.keyCode;
  return -1;
}

}  // namespace

// Clears `out` before anything else, so a false return leaves an empty stroke and not the caller's
// old one. Both character fields end up the same, Shift's effect included: "a" with Shift reports
// "A" in both.
bool KeyStrokeForName(const std::string& name, NSUInteger flags, KeyStroke& out)
{
  out = KeyStroke{};
  if (const NamedKey* key = FindNamedKey(name))
  {
    out.keyCode = key->keyCode;
    out.characters = std::u16string(1, key->character);
    out.charactersIgnoringModifiers = out.characters;
    out.modifierFlags = flags;
    return true;
  }
  const std::u16string units = Utf16FromUtf8(name);
  // One character may be two UTF-16 units when it lies above U+FFFF, so a pair that starts with a
  // high surrogate passes too.
  if (units.empty() ||
      (units.size() > 1 && !(units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00)))
    return false;  // neither a key name nor a single character
  out.modifierFlags = flags;
  out.characters = units;
  // Stands unless an ASCII match below replaces it; "é" keeps this code and is known by its
  // characters.
  out.keyCode = kUnknownKeyCode;
  if (units.size() == 1 && units[0] < 0x80)
  {
    char c = static_cast<char>(units[0]);
    // strchr also matches the terminating zero, so a NUL character has to be ruled out wherever
    // the result is used.
    const char* shifted = std::strchr(kShifted, c);
    // From here `c` becomes the unshifted character used to find the key, while out.characters
    // keeps what is typed. "A" looks up 'a' (code 0) and "%" looks up '5' (code 23), both with
    // Shift added. The later branches do the reverse for a caller who passed Shift: "5" then types
    // "%".
    if (c >= 'A' && c <= 'Z')
    {
      out.modifierFlags |= NSEventModifierFlagShift;
      c = static_cast<char>(c - 'A' + 'a');
    }
    else if (shifted && c != '\0')
    {
      out.modifierFlags |= NSEventModifierFlagShift;
      c = kUnshifted[shifted - kShifted];
    }
    else if ((flags & NSEventModifierFlagShift) && c >= 'a' && c <= 'z')
      out.characters = std::u16string(1, static_cast<char16_t>(c - 'a' + 'A'));
    else if (flags & NSEventModifierFlagShift)
      if (const char* base = std::strchr(kUnshifted, c); base && c != '\0')
        out.characters = std::u16string(1, static_cast<char16_t>(kShifted[base - kUnshifted]));
    const int code = PrintableKeyCode(c);
    if (code >= 0)
      out.keyCode = static_cast<unsigned short>(code);
  }
  out.charactersIgnoringModifiers = out.characters;
  return true;
}

// Words are matched in lower case exactly; 0 adds nothing when combined with other flags.
NSUInteger ModifierFlagForName(const std::string& word)
{
  if (word == "shift")
    return NSEventModifierFlagShift;
  if (word == "cmd")
    return NSEventModifierFlagCommand;
  if (word == "alt")
    return NSEventModifierFlagOption;
  if (word == "ctrl")
    return NSEventModifierFlagControl;
  return 0;
}

NSInteger ClickCounter::Press(int button, double x, double y, double ms)
{
  // Time and distance are measured from the previous press, not the first of the series, so
  // presses at 0, 350 and 700 ms count 1, 2, 3. Both limits are inclusive. The mCount test keeps
  // the very first press from being compared with the initial zeros.
  const bool continues = mCount > 0 && button == mButton && ms - mMs <= kDoubleClickMs &&
                         std::fabs(x - mX) <= kDoubleClickDistance &&
                         std::fabs(y - mY) <= kDoubleClickDistance;
  mCount = continues ? mCount + 1 : 1;
  mButton = button;
  mX = x;
  mY = y;
  mMs = ms;
  return mCount;
}

std::u16string Utf16FromUtf8(const std::string& text)
{
  std::u16string out;
  for (size_t i = 0; i < text.size();)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the sequence length. A continuation byte or one from 0xF8 up
    // gives 0 and is skipped alone.
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    // A sequence cut off by the end of the text loses just its lead byte here; the bytes after it
    // are examined in their own right.
    if (length == 0 || i + length > text.size())
    {
      ++i;
      continue;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
    // starts as 2 and grows to 0x20AC below.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k)
    {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // After a bad continuation byte the scan moves on by one, so a valid character inside the
    // supposed sequence is still read.
    i += valid ? length : 1;
    if (!valid || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
      continue;
    if (c >= 0x10000)
    {
      // Splits the value into two halves of 10 bits: U+1F600 leaves 0xF600, which gives D83D and
      // DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    else
      out.push_back(static_cast<char16_t>(c));
  }
  return out;
}

std::string Utf8FromUtf16(const std::u16string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
  {
    // A high surrogate joins with a low one right after it, and the extra ++i consumes the second
    // unit: D83D DE00 becomes U+1F600, written below as F0 9F 98 80.
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      continue;  // a lone surrogate
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else if (c < 0x800)
    {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace compat
