// Key names to Mac key codes and AppKit characters, modifier flags, click counts and y-up
// window coordinates, as the headless driver makes events from a script.
#include "compat/CocoaFixture.h"
#include "EventTranslation.h"

namespace
{

using compat::KeyStroke;
using compat::KeyStrokeForName;

struct KeyCase
{
  const char* name;
  NSUInteger flagsAsked;
  unsigned short keyCode;
  std::u16string characters;
  NSUInteger flags;  // what the event carries
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyTable : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyTable, NameGivesMacKeyCodeCharactersAndFlags)
{
  const KeyCase& c = GetParam();
  KeyStroke key;
  ASSERT_TRUE(KeyStrokeForName(c.name, c.flagsAsked, key)) << c.name;
  EXPECT_EQ(key.keyCode, c.keyCode) << c.name;
  EXPECT_EQ(key.characters, c.characters) << c.name;
  EXPECT_EQ(key.charactersIgnoringModifiers, c.characters) << c.name;
  EXPECT_EQ(key.modifierFlags, c.flags) << c.name;
}

constexpr NSUInteger kShift = NSEventModifierFlagShift;
constexpr NSUInteger kCmd = NSEventModifierFlagCommand;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        // Script names and keysym names of the special keys.
        KeyCase{"Return", 0, 36, u"\r", 0}, KeyCase{"Escape", 0, 53, u"\x1b", 0},
        KeyCase{"Tab", 0, 48, u"\t", 0}, KeyCase{"ISO_Left_Tab", kShift, 48, u"\x19", kShift},
        KeyCase{"Backspace", 0, 51, u"\x7f", 0}, KeyCase{"BackSpace", 0, 51, u"\x7f", 0},
        KeyCase{"Delete", 0, 117, u"\uF728", 0}, KeyCase{"Space", 0, 49, u" ", 0},
        KeyCase{"Left", 0, 123, u"\uF702", 0}, KeyCase{"Right", 0, 124, u"\uF703", 0},
        KeyCase{"Up", 0, 126, u"\uF700", 0}, KeyCase{"Down", 0, 125, u"\uF701", 0},
        KeyCase{"Home", 0, 115, u"\uF729", 0}, KeyCase{"End", 0, 119, u"\uF72B", 0},
        KeyCase{"Prior", 0, 116, u"\uF72C", 0}, KeyCase{"Next", 0, 121, u"\uF72D", 0},
        KeyCase{"Help", 0, 114, u"\uF746", 0}, KeyCase{"KP_Enter", 0, 76, u"\x03", 0},
        KeyCase{"KP_Decimal", 0, 65, u".", 0}, KeyCase{"KP_0", 0, 82, u"0", 0},
        KeyCase{"KP_7", 0, 89, u"7", 0}, KeyCase{"KP_8", 0, 91, u"8", 0},
        KeyCase{"KP_Prior", 0, 92, u"9", 0}, KeyCase{"Num_Lock", 0, 71, u"\uF739", 0},
        KeyCase{"F1", 0, 122, u"\uF704", 0}, KeyCase{"F12", 0, 111, u"\uF70F", 0},
        KeyCase{"F17", 0, 64, u"\uF714", 0}, KeyCase{"F20", 0, 90, u"\uF717", 0},
        // Printable keys by their ANSI positions; Shift is implied where the character needs it.
        KeyCase{"a", 0, 0, u"a", 0}, KeyCase{"a", kShift, 0, u"A", kShift},
        KeyCase{"A", 0, 0, u"A", kShift}, KeyCase{"a", kCmd, 0, u"a", kCmd},
        KeyCase{"q", 0, 12, u"q", 0}, KeyCase{"5", 0, 23, u"5", 0},
        KeyCase{"%", 0, 23, u"%", kShift}, KeyCase{"1", kShift, 18, u"!", kShift},
        KeyCase{"/", 0, 44, u"/", 0}, KeyCase{"?", 0, 44, u"?", kShift},
        KeyCase{"`", 0, 50, u"`", 0}, KeyCase{"=", 0, 24, u"=", 0},
        // Characters no key of the layout types go through the character path.
        KeyCase{"é", 0, compat::kUnknownKeyCode, u"é", 0},
        KeyCase{"😀", 0, compat::kUnknownKeyCode, u"😀", 0}));

TEST(KeyTable, UnknownNamesAndSeveralCharactersAreRefused)
{
  KeyStroke key;
  for (const char* name : {"", "Enter", "return", "ab", "F99"})
    EXPECT_FALSE(KeyStrokeForName(name, 0, key)) << name;
}

TEST(ModifierWords, ScriptWordsGiveAppKitFlags)
{
  EXPECT_EQ(compat::ModifierFlagForName("shift"), 1UL << 17);
  EXPECT_EQ(compat::ModifierFlagForName("ctrl"), 1UL << 18);
  EXPECT_EQ(compat::ModifierFlagForName("alt"), 1UL << 19);
  EXPECT_EQ(compat::ModifierFlagForName("cmd"), 1UL << 20);
  EXPECT_EQ(compat::ModifierFlagForName("meta"), 0UL);
}

TEST(ClickCounter, CountsPressesOfOneButtonCloseInTimeAndPlace)
{
  compat::ClickCounter clicks;
  EXPECT_EQ(clicks.Press(0, 10, 10, 0), 1);
  EXPECT_EQ(clicks.Press(0, 12, 14, 300), 2);
  EXPECT_EQ(clicks.Press(0, 15, 15, 700), 3);   // 400 ms after the previous press: still one run
  EXPECT_EQ(clicks.Press(0, 15, 15, 1101), 1);  // too late
  EXPECT_EQ(clicks.Press(0, 21, 15, 1200), 1);  // too far
  EXPECT_EQ(clicks.Press(1, 21, 15, 1250), 1);  // another button
  EXPECT_EQ(clicks.Press(1, 21, 15, 1300), 2);
}

// Through the driver and the window's routing: what a view receives.
class DriverEvents : public CocoaTest
{
};

TEST_F(DriverEvents, PositionsArriveYUpInTheWindowAndAsTheViewSeesThem)
{
  // In the content view (y up, 300 high) this spans y 50 to 150 from the window's bottom.
  RecordingView* flipped = AddView(NSMakeRect(100, 50, 200, 100));
  RecordingView* plain = AddView(NSMakeRect(0, 0, 50, 50));
  plain->flipped = false;
  // Window point (110, 160) from the top-left is (110, 140) y up: 10 below the view's top.
  driver.MouseDown(110, 160);
  driver.MouseUp(110, 160);
  ASSERT_EQ(flipped->Whats(), (std::vector<std::string>{"down", "up"}));
  EXPECT_DOUBLE_EQ(flipped->received[0].point.x, 10);
  EXPECT_DOUBLE_EQ(flipped->received[0].point.y, 10);  // flipped: 10 below the view's top
  driver.MouseDown(5, 290);                            // 10 above the window's bottom
  ASSERT_EQ(plain->Whats(), (std::vector<std::string>{"down"}));
  EXPECT_DOUBLE_EQ(plain->received[0].point.x, 5);
  EXPECT_DOUBLE_EQ(plain->received[0].point.y, 10);  // not flipped: 10 above its bottom
  // The pointer's screen position is y up from the screen's bottom-left.
  EXPECT_DOUBLE_EQ(NSEvent::mouseLocation().x, 5);
  EXPECT_DOUBLE_EQ(NSEvent::mouseLocation().y, 1080 - 290);
}

TEST_F(DriverEvents, ClickCountsFollowVirtualTimeOrTheScript)
{
  RecordingView* view = AddView(NSMakeRect(0, 0, 400, 300));
  for (int i = 0; i < 3; ++i)
  {
    driver.MouseDown(20, 20);
    driver.MouseUp(20, 20);
  }
  driver.RunFor(0.5);
  driver.MouseDown(20, 20);
  driver.MouseUp(20, 20);
  driver.MouseDown(20, 20, compat::HeadlessDriver::EButton::kLeft, 0, 2);
  std::vector<NSInteger> counts;
  for (const auto& r : view->received)
    if (r.what == "down")
      counts.push_back(r.clicks);
  EXPECT_EQ(counts, (std::vector<NSInteger>{1, 2, 3, 1, 2}));
}

TEST_F(DriverEvents, ButtonsAndModifiersReachTheRightHandlers)
{
  RecordingView* view = AddView(NSMakeRect(0, 0, 400, 300));
  const NSUInteger flags = NSEventModifierFlagCommand | NSEventModifierFlagShift;
  driver.MouseDown(20, 20, compat::HeadlessDriver::EButton::kRight, flags);
  driver.MouseDrag(30, 20);
  driver.MouseUp(30, 20);
  driver.MouseDown(20, 20);
  driver.MouseDrag(25, 20);
  driver.MouseUp(25, 20);
  driver.Wheel(20, 20, -2);
  EXPECT_EQ(view->Whats(),
            (std::vector<std::string>{"rdown", "rdrag", "rup", "down", "drag", "up", "wheel"}));
  EXPECT_EQ(view->received[0].flags, flags);
}

TEST_F(DriverEvents, KeysCarryCodesAndCharactersToTheFirstResponder)
{
  RecordingView* view = AddView(NSMakeRect(0, 0, 400, 300));
  view->takesKeys = true;
  ASSERT_TRUE(window->makeFirstResponder(view));
  EXPECT_TRUE(driver.Key("KP_Enter"));
  EXPECT_TRUE(driver.Key("a", NSEventModifierFlagShift));
  driver.Type("1?");
  EXPECT_FALSE(driver.Key("NoSuchKey"));
  ASSERT_EQ(view->received.size(), 4u);
  EXPECT_EQ(view->received[0].keyCode, 76);
  EXPECT_EQ(view->received[1].characters, u"A");
  EXPECT_EQ(view->received[1].flags, NSEventModifierFlagShift);
  EXPECT_EQ(view->received[2].keyCode, 18);
  EXPECT_EQ(view->received[3].characters, u"?");
  EXPECT_EQ(view->received[3].flags, NSEventModifierFlagShift);
}

}  // namespace
