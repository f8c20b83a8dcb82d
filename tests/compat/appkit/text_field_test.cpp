// The text field's editing model: keystrokes and pastes go through the formatter one change at
// a time, editing ends once per edit, and the headless driver answers a field as a user would.
#include "compat/CocoaFixture.h"

namespace
{

// Accepts digits only, up to a length: the shape of the editor's number formatter.
class DigitsFormatter : public NSFormatter
{
public:
  size_t maxLength = 0;
  bool isPartialStringValid(const std::string& partial, std::optional<std::string>*,
                            std::string*) override
  {
    ++asked;
    if (maxLength && partial.size() > maxLength)
      return false;
    return partial.find_first_not_of("0123456789") == std::string::npos;
  }
  int asked = 0;
};

class Delegate : public NSView, public NSTextFieldDelegate
{
public:
  std::vector<std::string> ended;  // the field's text at each end of editing
  bool removeOnEnd = false;
  void controlTextDidEndEditing(NSNotification* notification) override
  {
    auto* field = static_cast<NSTextField*>(notification->object());
    ended.push_back(field->stringValue());
    if (removeOnEnd)
    {
      // As the editor ends its text entry: the field goes, the editor takes the keys again.
      field->setDelegate(nullptr);
      field->removeFromSuperview();
      window()->makeFirstResponder(this);
    }
  }
  bool acceptsFirstResponder() override { return true; }
};

class TextField : public CocoaTest
{
protected:
  void SetUp() override
  {
    CocoaTest::SetUp();
    delegate = static_cast<Delegate*>((new Delegate)->initWithFrame(NSMakeRect(0, 0, 400, 300)));
    window->contentView()->addSubview(delegate);
    delegate->release();
    field = static_cast<NSTextField*>((new NSTextField)->initWithFrame(NSMakeRect(10, 10, 80, 20)));
    formatter = new DigitsFormatter;
    field->setFormatter(formatter);
    formatter->release();
    field->setStringValue("42");
    field->setDelegate(delegate);
    delegate->addSubview(field);
  }
  void TearDown() override
  {
    field->release();
    CocoaTest::TearDown();
  }

  // A key pressed in the field, as the window hands it over.
  void Press(const char* name)
  {
    compat::KeyStroke key;
    ASSERT_TRUE(compat::KeyStrokeForName(name, 0, key));
    compat::EventRecord record;
    record.type = NSEventTypeKeyDown;
    record.keyCode = key.keyCode;
    record.characters = key.characters;
    record.charactersIgnoringModifiers = key.charactersIgnoringModifiers;
    record.modifierFlags = key.modifierFlags;
    record.window = window;
    window->sendEvent(NSEvent::compatEventWith(record));
  }

  Delegate* delegate = nullptr;
  NSTextField* field = nullptr;          // the test's own reference
  DigitsFormatter* formatter = nullptr;  // held by the field's cell
};

TEST_F(TextField, TypedCharactersAreOfferedOneAtATimeAndPastedTextWhole)
{
  ASSERT_TRUE(window->makeFirstResponder(field));
  ASSERT_TRUE(field->compatIsEditing());
  for (const char* key : {"a", "1", "b"})  // replaces the selected "42"; letters are refused
    Press(key);
  EXPECT_EQ(field->stringValue(), "1");
  EXPECT_FALSE(field->compatInsertText("a1b"));  // a paste is one change: refused whole
  EXPECT_EQ(field->stringValue(), "1");
  EXPECT_TRUE(field->compatInsertText("23"));
  Press("Backspace");
  EXPECT_EQ(field->stringValue(), "12");
  formatter->maxLength = 3;
  Press("3");
  Press("4");  // a fourth character where three is the most
  EXPECT_EQ(field->stringValue(), "123");
  Press("Escape");
  Press("Left");
  EXPECT_EQ(field->stringValue(), "123");
  EXPECT_TRUE(delegate->ended.empty());
  Press("Return");
  EXPECT_EQ(delegate->ended, (std::vector<std::string>{"123"}));
  EXPECT_FALSE(field->compatIsEditing());
  EXPECT_FALSE(field->compatInsertText("5"));  // no longer editing
}

TEST_F(TextField, TheDriverTypesAnAnswerKeyByKeySoTheFormatterFiltersIt)
{
  driver.QueueTextAnswer("a1b");
  window->makeFirstResponder(field);
  driver.RunFor(0);
  EXPECT_EQ(delegate->ended, (std::vector<std::string>{"1"}));
}

TEST_F(TextField, SetStringValueIsNotFiltered)
{
  field->setStringValue("not a number");
  EXPECT_EQ(field->stringValue(), "not a number");
  EXPECT_EQ(formatter->asked, 0);
}

TEST_F(TextField, EditingEndsOnceWhetherByReturnOrByLosingFocus)
{
  delegate->removeOnEnd = true;
  ASSERT_TRUE(window->makeFirstResponder(field));
  driver.Type("7");
  driver.Key("Return");  // ends, and the delegate removes the field (which resigns again)
  EXPECT_EQ(delegate->ended, (std::vector<std::string>{"7"}));
  EXPECT_EQ(field->superview(), nullptr);
  EXPECT_EQ(window->firstResponder(), delegate);

  delegate->addSubview(field);
  field->setDelegate(delegate);
  ASSERT_TRUE(window->makeFirstResponder(field));
  EXPECT_TRUE(window->makeFirstResponder(delegate));  // a click beside the field
  EXPECT_EQ(delegate->ended, (std::vector<std::string>{"7", "7"}));
  EXPECT_EQ(window->firstResponder(), delegate);
}

TEST_F(TextField, TheHeadlessDriverTypesAQueuedAnswerThenReturn)
{
  driver.QueueTextAnswer("x9y8");
  {
    NSAutoreleasePool pool;
    window->makeFirstResponder(field);
  }
  // The answer waits until the dispatch that opened the field returns (here: any event).
  driver.RunFor(0);
  EXPECT_EQ(delegate->ended, (std::vector<std::string>{"98"}));
  const auto logged = driver.LogOf("textfield");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].fields,
            "\"x\":10,\"y\":10,\"w\":80,\"h\":20,\"text\":\"42\",\"answer\":\"x9y8\"");
  EXPECT_EQ(driver.PendingAnswers(), 0u);
}

TEST_F(TextField, AFieldWithNoAnswerQueuedIsLeftAsByAClickBesideIt)
{
  delegate->removeOnEnd = true;
  {
    NSAutoreleasePool pool;
    window->makeFirstResponder(field);
  }
  driver.RunFor(0);
  EXPECT_EQ(delegate->ended, (std::vector<std::string>{"42"}));
  EXPECT_EQ(window->firstResponder(), delegate);  // the editor has the keys again
  ASSERT_EQ(driver.LogOf("textfield").size(), 1u);
  EXPECT_NE(driver.LogOf("textfield")[0].fields.find("no answer queued"), std::string::npos);
}

TEST(CharacterSets, MembershipAndIntValue)
{
  NSAutoreleasePool pool;
  auto* set = new NSMutableCharacterSet;
  set->addCharactersInString("0123456789.-+");
  EXPECT_TRUE(set->characterIsMember(u'7'));
  EXPECT_TRUE(set->characterIsMember(u'.'));
  EXPECT_FALSE(set->characterIsMember(u'e'));
  EXPECT_FALSE(set->characterIsMember(u' '));
  set->release();
  EXPECT_TRUE(NSCharacterSet::characterSetWithCharactersInString("é")->characterIsMember(u'é'));

  const struct
  {
    const char* text;
    int value;
  } cases[] = {{"42", 42},
               {"  -17x", -17},
               {"+5", 5},
               {"", 0},
               {"abc", 0},
               {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1},
               {"2147483647", 2147483647}};
  for (const auto& c : cases)
    EXPECT_EQ(NSStringIntValue(c.text), c.value) << c.text;
}

}  // namespace
