#pragma once
// What every driver needs to turn window-system input into AppKit events the same way: the key
// table (key names to Mac virtual key codes and AppKit characters), the click-count rule and the
// flip to y-up window coordinates. No window-system type appears here: special keys are named as
// X11 names their keysyms ("BackSpace", "KP_Enter", "F17", plus the short names scripts use:
// "Backspace", "Space"), printable keys by the character they type ("a", "%"). All calls
// [any-thread].
#include <string>

#include "NSEvent.h"

namespace compat
{

struct KeyStroke
{
  unsigned short keyCode = 0;  // Mac virtual key code
  std::u16string characters;   // what the key types, as AppKit reports it
  std::u16string charactersIgnoringModifiers;
  NSUInteger modifierFlags = 0;  // the flags asked for, plus Shift where the character needs it
};

// Mac code for keys that are not in the table (they reach the view through their characters).
constexpr unsigned short kUnknownKeyCode = 0x7F;

// The key stroke for a key name and modifier flags; false for an unknown name. A single
// character is the key that types it on a US layout (Shift added for capitals and shifted
// punctuation; Shift with a letter gives the capital); other characters get kUnknownKeyCode.
bool KeyStrokeForName(const std::string& name, NSUInteger modifierFlags, KeyStroke& out);

// The modifier flag for a script word ("shift", "cmd", "alt", "ctrl"), or 0.
NSUInteger ModifierFlagForName(const std::string& word);

// Click counting as the drivers do it: a press of the same button within the double-click time
// and distance of the previous press counts one more, any other press starts again at 1.
class ClickCounter
{
public:
  static constexpr double kDoubleClickMs = 400.0;
  static constexpr double kDoubleClickDistance = 5.0;  // points, along each axis

  // The click count of a press of `button` at (x, y) at time `ms`.
  NSInteger Press(int button, double x, double y, double ms);

private:
  int mButton = -1;
  double mX = 0, mY = 0, mMs = 0;
  NSInteger mCount = 0;
};

// A point measured from the top-left of a window's content (y down) in AppKit's window
// coordinates (origin bottom-left, y up).
inline NSPoint WindowPointFromTopLeft(CGFloat x, CGFloat yDown, CGFloat contentHeight)
{
  return NSMakePoint(x, contentHeight - yDown);
}

// UTF-8 text as UTF-16 units, and back (invalid UTF-8 sequences are skipped).
std::u16string Utf16FromUtf8(const std::string& text);
std::string Utf8FromUtf16(const std::u16string& text);

}  // namespace compat
