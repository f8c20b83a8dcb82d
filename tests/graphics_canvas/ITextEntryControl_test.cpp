#include "ITextEntryControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanvasTestGraphics.h"

namespace iplug::igraphics::test
{
namespace
{

constexpr int kBoolParam = 3;  // filtered as integer and enumerated ones are
constexpr int kRealParam = 2;  // 0..1, "dB"
const IRECT kFieldArea(100.f, 100.f, 200.f, 120.f);

IMouseInfo Press(float x, float y, bool right = false)
{
  IMouseInfo info = At(x, y);
  info.ms.L = !right;
  info.ms.R = right;
  return info;
}

IKeyPress Ctrl(char letter, bool shift = false)
{
  return IKeyPress(std::string(1, static_cast<char>(letter + 32)).c_str(), letter, shift, true);
}

class TextEntryTest : public ::testing::Test
{
protected:
  TextEntryTest()
  {
    mGraphics.AddTextEntryControl();
    mBool = Add("bool", kBoolParam, IRECT(0, 0, 50, 50));
    mReal = Add("real", kRealParam, IRECT(50, 0, 100, 50));
    mFree = Add("free", -1, IRECT(0, 200, 400, 300));
  }

  TestControl* Add(const char* name, int paramIdx, const IRECT& r)
  {
    auto* control = new TestControl(name, r, paramIdx);
    control->mEvents = &mEvents;
    control->mNoValuePrompt = false;
    mGraphics.AddControl(control);
    return control;
  }

  ITextEntryControl* Field()
  {
    return static_cast<ITextEntryControl*>(mGraphics.SpecialControl(ESpecialControl::kTextEntry));
  }

  // Opens the field for the control's value 0 (free text for a control without parameter).
  void Open(TestControl* control, const char* text, EAlign align = kAlignNear)
  {
    IText style = kTextDefault;
    style.mSize = 10.f;
    style.mAlign = align;
    mGraphics.OpenTextEntry(*control, style, kFieldArea, text,
                            control->LinkedParamIdx(0) >= 0 ? 0 : -1);
  }

  bool Key(const IKeyPress& key) { return mGraphics.DispatchKeyDown(150, 110, key); }
  void Type(const char* text)
  {
    for (const char* c = text; *c; ++c)
      Key(IKeyPress(std::string(1, *c).c_str(), *c >= 'a' && *c <= 'z' ? *c - 32 : *c));
  }
  void Click(float x) { mGraphics.DispatchMouseDown({Press(x, 110)}); }
  void DragTo(float x)
  {
    mGraphics.DispatchMouseDrag({Press(x, 110)});
    mGraphics.DispatchMouseUp({Press(x, 110)});
  }
  std::string Text() { return Field()->TextUtf8(); }

  ScriptedClock mClock;
  std::vector<std::string> mEvents;
  TestDelegate mDelegate;
  CanvasTestGraphics mGraphics{mDelegate};
  TestControl* mBool = nullptr;
  TestControl* mReal = nullptr;
  TestControl* mFree = nullptr;
};

TEST_F(TextEntryTest, OpeningSelectsAllAndATypedDigitReplacesIt)
{
  Open(mReal, "0.25");
  EXPECT_TRUE(mGraphics.CanvasEntryIsEditing());
  EXPECT_EQ(Field()->mBounds, kFieldArea);
  EXPECT_EQ(Field()->SelectionStart(), 0);
  EXPECT_EQ(Field()->SelectionEnd(), 4);
  EXPECT_TRUE(Key(IKeyPress("1", '1')));
  EXPECT_EQ(Text(), "1");
  EXPECT_TRUE(Key(IKeyPress("", 13)));
  EXPECT_FALSE(mGraphics.CanvasEntryIsEditing());
  EXPECT_EQ(Field()->mBounds, IRECT());
  EXPECT_EQ(mDelegate.mLog.back(), "set 2 1");
  EXPECT_EQ(mGraphics.mEntryTarget, nullptr);
}

// The prompt's text keeps no character that typing could not insert: a tab and other control
// characters show as U+FFFD, one unit each.
TEST_F(TextEntryTest, OpeningTextStoresNoControlCharacters)
{
  Open(mFree, "a\tb\x7F");
  EXPECT_EQ(Text(), "a\xEF\xBF\xBD"
                    "b\xEF\xBF\xBD");
  EXPECT_EQ(Field()->SelectionEnd(), 4);
}

// Which keys insert what, by the kind of the value being edited; refused keys report false so the
// graphics object can pass them on.
TEST_F(TextEntryTest, CharacterFilterByParameterKind)
{
  struct Case
  {
    const char* field;
    IKeyPress key;
    bool handled;
    const char* text;
  };
  const Case cases[] = {
      {"bool", IKeyPress("3", '3'), true, "3"},
      {"bool", IKeyPress("a", 'A'), false, ""},
      {"bool", IKeyPress("!", '1', true), false, ""},
      {"bool", IKeyPress("-", 189), true, "-"},
      {"bool", IKeyPress("+", 187, true), true, "+"},
      {"bool", IKeyPress("5", 101), true, "5"},  // keypad 5
      {"bool", IKeyPress(".", 190), false, ""},
      {"bool", IKeyPress(" ", 32), true, " "},
      {"real", IKeyPress(".", 190), true, "."},
      {"real", IKeyPress(",", 188), false, ""},
      {"free", IKeyPress("a", 'A'), true, "a"},
      {"free", IKeyPress("A", 'A', true), true, "A"},
      {"free", IKeyPress("\xC3\xA9", 0), true, "\xC3\xA9"},      // e acute
      {"free", IKeyPress("\xF0\x9F\x98\x80", 0), false, ""},     // beyond U+FFFF
      {"free", IKeyPress("\xED\xA0\x80", 0), true, "\xC3\xAD"},  // a surrogate: its first byte
      {"free", IKeyPress("\x03", 3), false, ""},                 // a control character
      {"free", IKeyPress("", 112), false, ""},                   // F1: no text
      {"free", IKeyPress("\xEF\x9C\x84", 112), false, ""},       // F1 as the Mac reports it
      {"free", IKeyPress("b", 'B', false, true), false, ""},     // command+B
      {"free", IKeyPress("\t", 9), false, ""},
  };
  for (const Case& c : cases)
  {
    TestControl* control = std::string(c.field) == "bool"   ? mBool
                           : std::string(c.field) == "real" ? mReal
                                                            : mFree;
    Open(control, "");
    EXPECT_EQ(Key(c.key), c.handled) << c.field << " " << c.key.VK << " '" << c.key.utf8 << "'";
    EXPECT_EQ(Text(), c.text) << c.field << " " << c.key.VK;
  }
  // Without a target (the prompt was taken back) characters are not handled.
  Open(mFree, "");
  mGraphics.mEntryTarget = nullptr;
  EXPECT_FALSE(Key(IKeyPress("a", 'A')));
}

TEST_F(TextEntryTest, KeysMoveTheCaretAndExtendTheSelection)
{
  Open(mFree, "hello world");
  EXPECT_TRUE(Key(IKeyPress("", 35)));  // End
  EXPECT_EQ(Field()->Cursor(), 11);
  EXPECT_EQ(Field()->SelectionStart(), Field()->SelectionEnd());
  Key(IKeyPress("", 37, true));  // shift+Left, twice
  Key(IKeyPress("", 37, true));
  EXPECT_EQ(Field()->SelectionStart(), 11);
  EXPECT_EQ(Field()->SelectionEnd(), 9);
  Key(IKeyPress("", 8));  // Backspace removes the selection
  EXPECT_EQ(Text(), "hello wor");
  Key(IKeyPress("", 37, false, true));  // control+Left: to the start of the word
  EXPECT_EQ(Field()->Cursor(), 6);
  Key(IKeyPress("", 38));  // Up acts as Left on one line
  EXPECT_EQ(Field()->Cursor(), 5);
  Key(IKeyPress("", 36, true));  // shift+Home
  Key(IKeyPress("", 46));        // Delete
  EXPECT_EQ(Text(), " wor");
  EXPECT_FALSE(Key(IKeyPress("", 36)));  // Home where the caret is: nothing changes
  EXPECT_TRUE(Key(Ctrl('A')));
  EXPECT_EQ(Field()->SelectionEnd(), 4);
}

// Dragging leftwards leaves the selection start after its end; copy and drawing use the range.
TEST_F(TextEntryTest, DraggingSelectsBothWaysAndCopyTakesTheRange)
{
  Open(mFree, "abcdef");
  Click(118);  // between c and d
  EXPECT_EQ(Field()->Cursor(), 3);
  DragTo(107);  // nearest boundary: after a
  EXPECT_EQ(Field()->SelectionStart(), 3);
  EXPECT_EQ(Field()->SelectionEnd(), 1);
  EXPECT_TRUE(Key(Ctrl('C')));
  EXPECT_EQ(mGraphics.mClipboard, "bc");
  mGraphics.mLog.clear();
  mGraphics.Frame();
  EXPECT_EQ(mGraphics.LogOf("rect 255,0,0,0 106 "),
            std::vector<std::string>{"rect 255,0,0,0 106 106 118 114 b0.2"});

  Click(106);
  DragTo(125);
  EXPECT_EQ(Field()->SelectionStart(), 1);
  EXPECT_EQ(Field()->SelectionEnd(), 4);
  Key(Ctrl('X'));
  EXPECT_EQ(mGraphics.mClipboard, "bcd");
  EXPECT_EQ(Text(), "aef");
  // A double click selects everything.
  EXPECT_TRUE(mGraphics.DispatchDoubleClick(150, 110, Press(150, 110).ms));
  EXPECT_EQ(Field()->SelectionEnd(), 3);
}

TEST_F(TextEntryTest, UndoAndRedoKeepToOneEntry)
{
  Open(mFree, "");
  Type("abc");
  EXPECT_EQ(Text(), "abc");
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Key(Ctrl('Z')));
  EXPECT_EQ(Text(), "");
  Key(Ctrl('Z', true));
  Key(Ctrl('Z', true));
  EXPECT_EQ(Text(), "ab");
  Type("xyz");
  Key(IKeyPress("", 13));

  // The next entry starts a new history: nothing of the old one is replayed on its text.
  Open(mFree, "q");
  for (int i = 0; i < 5; ++i)
    Key(Ctrl('Z'));
  EXPECT_EQ(Text(), "q");
  Key(Ctrl('Z', true));
  EXPECT_EQ(Text(), "q");
}

TEST_F(TextEntryTest, ClipboardCopyCutAndPasteWithTheFilter)
{
  Open(mFree, "hello");
  Key(Ctrl('C'));
  EXPECT_EQ(mGraphics.mClipboard, "hello");
  Key(Ctrl('X'));
  EXPECT_EQ(Text(), "");
  Key(Ctrl('V'));
  Key(Ctrl('V'));
  EXPECT_EQ(Text(), "hellohello");
  EXPECT_EQ(Field()->Cursor(), 10);

  struct Case
  {
    TestControl* field;
    const char* clipboard;
    const char* text;  // after pasting over "5"
  };
  const Case cases[] = {
      {mBool, "-12", "-12"},
      {mBool, "12a", "5"},  // refused whole: the filter forbids a character
      {mReal, "0.5", "0.5"},
      {mFree,
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                          // malformed: U+FFFD
      {mFree, "x\xF0\x9F\x98\x80", "x\xEF\xBF\xBD"},  // beyond U+FFFF: one U+FFFD
      {mFree, "a\nb", "5"},                           // a line break cannot go in one line
  };
  for (const Case& c : cases)
  {
    Open(c.field, "5");
    mGraphics.WriteClipboardText(c.clipboard);
    EXPECT_TRUE(Key(Ctrl('V')));
    EXPECT_EQ(Text(), c.text) << c.clipboard;
  }
  // An empty clipboard changes nothing.
  Open(mFree, "5");
  mGraphics.mClipboardFull = false;
  Key(Ctrl('V'));
  EXPECT_EQ(Text(), "5");
}

TEST_F(TextEntryTest, ReturnAndKeypadEnterCommitEscapeCancels)
{
  for (int vk : {13, 0x800D})
  {
    mEvents.clear();
    Open(mFree, "abc");
    EXPECT_TRUE(Key(IKeyPress(vk == 13 ? "\r" : "\x03", vk)));
    EXPECT_EQ(mEvents, std::vector<std::string>{"free text 'abc' -1"}) << vk;
  }
  // Return delivers even an unchanged value; Escape delivers nothing.
  Open(mReal, "0.50");
  Key(IKeyPress("", 13));
  EXPECT_EQ(mDelegate.mLog.back(), "set 2 0.5");
  const size_t logged = mDelegate.mLog.size();
  Open(mReal, "0.50");
  Type("9");
  EXPECT_TRUE(Key(IKeyPress("\x1b", 27)));
  EXPECT_FALSE(mGraphics.CanvasEntryIsEditing());
  EXPECT_EQ(mGraphics.mEntryTarget, nullptr);
  EXPECT_EQ(mDelegate.mLog.size(), logged);
}

TEST_F(TextEntryTest, PressOutsideCommitsAndIsNotPassedOn)
{
  Open(mFree, "abc");
  mEvents.clear();
  mGraphics.DispatchMouseDown({Press(10, 10)});  // over the bool control
  mGraphics.DispatchMouseUp({Press(10, 10)});
  EXPECT_EQ(mEvents, std::vector<std::string>{"free text 'abc' -1"});
  EXPECT_FALSE(mGraphics.CanvasEntryIsEditing());
}

// The caret shows for 500 ms and hides for 500 ms while editing; once the field closes it asks for
// no more frames, even after a release that reaches it captured.
TEST_F(TextEntryTest, CaretBlinksOnTheClockAndStopsWithTheField)
{
  Open(mFree, "");
  auto caretDrawn = [&]
  {
    mGraphics.mLog.clear();
    mGraphics.MarkAllControlsDirty();
    mGraphics.Frame();
    return !mGraphics.LogOf("rect 255,0,0,0 99 106 100 114").empty();
  };
  EXPECT_TRUE(caretDrawn());
  mClock.AdvanceMs(499);
  EXPECT_TRUE(caretDrawn());
  mClock.AdvanceMs(2);
  EXPECT_FALSE(caretDrawn());
  mClock.AdvanceMs(500);
  EXPECT_TRUE(caretDrawn());
  EXPECT_TRUE(Field()->CaretVisible());

  mGraphics.DispatchMouseDown({Press(10, 10)});
  mGraphics.DispatchMouseUp({Press(10, 10)});
  EXPECT_TRUE(mGraphics.Frame());  // the editor redrawn once where the field was
  for (int i = 0; i < 3; ++i)
  {
    mClock.AdvanceMs(400);
    EXPECT_FALSE(mGraphics.Frame());
  }
  EXPECT_FALSE(Field()->CaretVisible());
  EXPECT_FALSE(Field()->mAnimationStep);
}

// Removing the field cancels its entry: nothing is delivered, and drags reach controls again.
TEST_F(TextEntryTest, FieldRemovedWhileItsCaretBlinks)
{
  Open(mFree, "abc");
  mGraphics.Frame();
  mEvents.clear();
  mGraphics.RemoveTextEntryControl();
  mClock.AdvanceMs(600);
  mGraphics.Frame();
  EXPECT_FALSE(mGraphics.CanvasEntryIsEditing());
  EXPECT_EQ(mGraphics.mEntryTarget, nullptr);
  mGraphics.DispatchMouseDown({Press(10, 10)});
  mGraphics.DispatchMouseDrag({IMouseInfo{20, 20, 10.f, 10.f, Press(20, 20).ms}});
  mGraphics.DispatchMouseUp({Press(20, 20)});
  EXPECT_EQ(mEvents,
            (std::vector<std::string>{"bool down 10 10", "bool drag 20 20", "bool up 20 20"}));
  // Prompts go to the native field from then on.
  Open(mFree, "x");
  EXPECT_EQ(mGraphics.LogOf("text field").size(), 1u);
}

TEST_F(TextEntryTest, CentredTextStartsHalfItsWidthLeftOfTheMiddle)
{
  Open(mFree, "WWWW", kAlignCenter);  // 40 wide in a field 100 wide
  EXPECT_EQ(Field()->LayoutRow().x0, 130.f);
  mGraphics.mLog.clear();
  mGraphics.Frame();
  EXPECT_EQ(mGraphics.LogOf("rect 255,0,0,0 130 "),
            std::vector<std::string>{"rect 255,0,0,0 130 106 170 114 b0.2"});
  Click(141);  // nearest boundary to 141: after the first W
  EXPECT_EQ(Field()->Cursor(), 1);
}

// The Cut, Copy and Paste menu is shared by the process; its choice reaches the field that opened
// it, also after the field that opened it first has gone.
TEST_F(TextEntryTest, ContextMenuActsOnTheFieldThatOpenedIt)
{
  Open(mFree, "abc");
  mGraphics.mMenuChoice = 1;  // Copy
  mGraphics.DispatchMouseDown({Press(150, 110, true)});
  EXPECT_EQ(mGraphics.LogOf("menu "), std::vector<std::string>{"menu '' 3 at 150 110 150 110"});
  EXPECT_EQ(mGraphics.mClipboard, "abc");
  EXPECT_TRUE(mGraphics.CanvasEntryIsEditing());

  mGraphics.RemoveTextEntryControl();
  mGraphics.AddTextEntryControl();
  Open(mFree, "xyz");
  mGraphics.mMenuChoice = 2;  // Paste over the selection
  mGraphics.DispatchMouseDown({Press(150, 110, true)});
  EXPECT_EQ(Text(), "abc");
  mGraphics.mMenuChoice = 0;  // Cut (all is selected after the double click)
  mGraphics.DispatchDoubleClick(150, 110, Press(150, 110).ms);
  mGraphics.DispatchMouseDown({Press(150, 110, true)});
  EXPECT_EQ(Text(), "");
}

// A control that prompts again from its result keeps the new entry open.
TEST_F(TextEntryTest, PromptAgainFromTheResultKeepsTheNewEntry)
{
  mFree->mAfter = [&](TestControl* control, const std::string& what)
  {
    if (what == "text 'bad' -1")
      Open(control, "again");
  };
  Open(mFree, "bad");
  Key(IKeyPress("", 13));
  EXPECT_TRUE(mGraphics.CanvasEntryIsEditing());
  EXPECT_EQ(Text(), "again");
  EXPECT_EQ(Field()->mBounds, kFieldArea);
  EXPECT_EQ(mGraphics.mEntryTarget, mFree);
}

}  // namespace
}  // namespace iplug::igraphics::test
