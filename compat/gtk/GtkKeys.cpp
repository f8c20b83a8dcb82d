/*
 * Turns a GDK key into a key stroke by looking its name up in the key table first and falling back
 * to the characters of the input. The modifier masks are mapped on their own, and the result
 * reaches the key as part of that input.
 */
#include "GtkKeys.h"

#include <gdk/gdk.h>

namespace compat
{
namespace
{

std::string Utf8Of(char32_t c)
{
  // The conversion writes up to six bytes and no terminator; the zeroed buffer supplies it.
  char text[8] = {};
  g_unichar_to_utf8(static_cast<gunichar>(c), text);
  return text;
}

std::u16string Utf16Of(char32_t c) { return c ? Utf16FromUtf8(Utf8Of(c)) : std::u16string(); }

}  // namespace

KeyStroke KeyStrokeFromGdk(const GdkKeyInput& key)
{
  KeyStroke stroke;
  // A special key: its keysym name is in the table (a name of one character is a printable key).
  if (key.keyvalName.size() > 1 && KeyStrokeForName(key.keyvalName, key.modifierFlags, stroke))
    return stroke;
  stroke = KeyStroke{};
  stroke.modifierFlags = key.modifierFlags;
  stroke.keyCode = kUnknownKeyCode;
  KeyStroke position;
  // With '%' typed as Shift+5, '5' is looked up here, so the stroke gets that key's code.
  if (key.unshifted && KeyStrokeForName(Utf8Of(key.unshifted), 0, position))
    stroke.keyCode = position.keyCode;
  stroke.characters = Utf16Of(key.character);
  stroke.charactersIgnoringModifiers = Utf16Of(key.shiftOnly ? key.shiftOnly : key.character);
  return stroke;
}

NSUInteger ModifierFlagsFromGdkState(unsigned state)
{
  NSUInteger flags = 0;
  if (state & GDK_SHIFT_MASK)
    flags |= NSEventModifierFlagShift;
  if (state & GDK_CONTROL_MASK)
    flags |= NSEventModifierFlagCommand;
  if (state & GDK_MOD1_MASK)
    flags |= NSEventModifierFlagOption;
  if (state & (GDK_SUPER_MASK | GDK_MOD4_MASK))
    flags |= NSEventModifierFlagControl;
  return flags;
}

}  // namespace compat
