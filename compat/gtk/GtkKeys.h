#pragma once
// GDK key events and modifier masks as AppKit's key strokes and modifier flags. The key is
// described by plain values (what GDK reports for it), so the mapping is tested without a
// display. All calls [any-thread].
#include <string>

#include "EventTranslation.h"

namespace compat
{

struct GdkKeyInput
{
  std::string keyvalName;  // gdk_keyval_name of the event's keyval ("Return", "a", "percent")
  char32_t character = 0;  // gdk_keyval_to_unicode of the event's keyval (0: none)
  char32_t shiftOnly = 0;  // the key's character with only Shift of the event applied
  char32_t unshifted = 0;  // the key's character with no modifier (its position on the keyboard)
  NSUInteger modifierFlags = 0;  // from ModifierFlagsFromGdkState
};

// The key stroke AppKit reports for the key: special keys from the key table with AppKit's
// function-key characters, printable keys with the ANSI position code of their unshifted
// character, `characters` from the event's keyval and `charactersIgnoringModifiers` from Shift
// alone. Keys in neither get kUnknownKeyCode and their character, if any.
KeyStroke KeyStrokeFromGdk(const GdkKeyInput& key);

// GDK's modifier state as AppKit's flags: Shift, Control as Command, Mod1 (Alt) as Option,
// Super as Control.
NSUInteger ModifierFlagsFromGdkState(unsigned state);

}  // namespace compat
