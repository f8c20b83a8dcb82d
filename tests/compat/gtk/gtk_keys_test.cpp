// GDK's key events as AppKit key strokes, from what GDK reports for a key (no display needed).
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "GtkKeys.h"

namespace
{

using compat::GdkKeyInput;

TEST(GtkKeys, SpecialAndPrintableKeysGetMacCodesAndAppKitCharacters)
{
  constexpr NSUInteger shift = NSEventModifierFlagShift;
  constexpr NSUInteger command = NSEventModifierFlagCommand;
  // What GDK reports (GdkKeyInput's fields), then the stroke expected. Plain texts, not strings:
  // GCC 12 at -O3 takes the strings of such a table for maybe uninitialized where it destroys
  // them (a false positive).
  struct Case
  {
    const char* keyvalName;
    char32_t character, shiftOnly, unshifted;
    NSUInteger modifierFlags;
    unsigned short keyCode;
    const char16_t* characters;
    const char16_t* ignoringModifiers;
  };
  const Case cases[] = {
      {"Return", '\r', '\r', '\r', 0, 36, u"\r", u"\r"},
      {"KP_Enter", '\r', '\r', '\r', 0, 76, u"\u0003", u"\u0003"},
      {"ISO_Left_Tab", 0, 0, '\t', shift, 48, u"\u0019", u"\u0019"},
      {"KP_Home", '7', '7', '7', 0, 89, u"7", u"7"},  // keypad 7 with NumLock off
      {"F17", 0, 0, 0, 0, 64, u"\uF714", u"\uF714"},
      {"Next", 0, 0, 0, 0, 121, u"\uF72D", u"\uF72D"},
      {"Delete", 0x7F, 0x7F, 0x7F, 0, 117, u"\uF728", u"\uF728"},
      // Printable: the position of the unshifted character; Shift alone for the ignoring set.
      {"A", 'A', 'A', 'a', shift, 0, u"A", u"A"},
      {"percent", '%', '%', '5', shift, 23, u"%", u"%"},
      {"c", 'c', 'c', 'c', command, 8, u"c", u"c"},
      // Option+e typing an accent: the typed character, the plain key for the other set.
      {"dead_acute", 0, 'e', 'e', NSEventModifierFlagOption, 14, u"", u"e"},
      // A key of no ANSI position, and a character beyond the first plane.
      {"eacute", U'é', U'é', U'é', 0, compat::kUnknownKeyCode, u"é", u"é"},
      {"U1F600", U'\U0001F600', U'\U0001F600', 0, 0, compat::kUnknownKeyCode, u"\U0001F600",
       u"\U0001F600"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.keyvalName);
    const GdkKeyInput input{c.keyvalName, c.character, c.shiftOnly, c.unshifted, c.modifierFlags};
    const compat::KeyStroke key = compat::KeyStrokeFromGdk(input);
    EXPECT_EQ(key.keyCode, c.keyCode);
    EXPECT_EQ(key.characters, c.characters);
    EXPECT_EQ(key.charactersIgnoringModifiers, c.ignoringModifiers);
    EXPECT_EQ(key.modifierFlags, c.modifierFlags);
  }
}

TEST(GtkKeys, ControlIsCommandAltIsOptionSuperIsControl)
{
  EXPECT_EQ(compat::ModifierFlagsFromGdkState(GDK_CONTROL_MASK), NSEventModifierFlagCommand);
  EXPECT_EQ(compat::ModifierFlagsFromGdkState(GDK_MOD1_MASK), NSEventModifierFlagOption);
  EXPECT_EQ(compat::ModifierFlagsFromGdkState(GDK_SUPER_MASK), NSEventModifierFlagControl);
  EXPECT_EQ(compat::ModifierFlagsFromGdkState(GDK_SHIFT_MASK | GDK_BUTTON1_MASK | GDK_LOCK_MASK),
            NSEventModifierFlagShift);
}

}  // namespace
