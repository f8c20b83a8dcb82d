// Native menus built from menu models and answered by script, and the native text field with
// its formatter.

#include <cstdlib>
#include <cstring>
#include <string>

#include "EditorFixture.h"
#include "IGraphicsMenu.h"
#include "IGraphicsTextField.h"
#include "IPopupMenu.h"

namespace iplug::igraphics::test
{
namespace
{

// ---- Menus --------------------------------------------------------------------------------------

TEST_F(EditorFixture, ScriptedMenuAnswerReachesTheParameter)
{
  ASSERT_NE(Open(), nullptr);
  const float x = CentreX(EditorTestPlugin::kModeButton);
  const float y = CentreY(EditorTestPlugin::kModeButton);
  // The answer has to be queued before the press, because the menu opens and closes inside
  // MouseDown. Index 2 then becomes the parameter's value of 2.
  driver.QueueMenuAnswer({2});
  driver.MouseDown(x, y);
  driver.MouseUp(x, y);
  EXPECT_EQ(plug->GetParam(TestEffect::kMode)->Value(), 2.0);
  const auto menus = driver.LogOf("menu");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].fields.find("\"text\":\"Warm\",\"checked\":true"), std::string::npos)
      << menus[0].fields;
  // Just below the button: its bottom edge plus 4 points.
  EXPECT_NE(menus[0].fields.find("\"x\":70,\"y\":64"), std::string::npos) << menus[0].fields;

  driver.QueueMenuAnswer({});  // dismissed
  // The click count of 1 is given because a second press at the same spot would otherwise count as
  // a double click. Dismissing the menu must leave the value at 2 and no gesture open.
  driver.MouseDown(x, y, compat::HeadlessDriver::EButton::kLeft, 0, 1);
  EXPECT_EQ(plug->GetParam(TestEffect::kMode)->Value(), 2.0);
  EXPECT_EQ(Graphics()->OpenGestureCount(), 0);
}

// A model of the menu builder's cases: numbering, flags, separators and a submenu.
class MenuModelTest : public EditorFixture
{
protected:
  // Runs the menu to its end and returns the menu the choice was made in, or null when nothing was
  // chosen. Queue the answer first. isAsync starts as true so that reading false afterwards proves
  // the call set it.
  IPopupMenu* Show(IPopupMenu& menu)
  {
    bool isAsync = true;
    IPopupMenu* chosen = Graphics()->OpenNativeMenu(menu, IRECT(10, 10, 50, 20), isAsync);
    EXPECT_FALSE(isAsync);
    return chosen;
  }
};

TEST_F(MenuModelTest, EntriesBecomeItemsWithNumbersAndFlags)
{
  ASSERT_NE(Open(), nullptr);
  IPopupMenu menu("");
  // Prefix 2 numbers the items from one with two digits, so "Saw" at index 0 reads "01: Saw".
  menu.SetPrefix(2);
  menu.AddItem("Saw");
  // The title flag takes nothing away here: the item is still expected to be enabled, and checked
  // by its other flag.
  menu.AddItem("Square", -1, IPopupMenuEntry::kChecked | IPopupMenuEntry::kTitle);
  menu.AddItem("Sine", -1, IPopupMenuEntry::kDisabled);
  menu.AddItem("", -1, IPopupMenuEntry::kSeparator);
  driver.QueueMenuAnswer({2});  // disabled: cannot be chosen
  EXPECT_EQ(Show(menu), nullptr);
  const std::string items = driver.LogOf("menu").back().fields;
  // Each fragment spans neighbouring fields of one item, which ties the flags to the right text
  // but also makes the test depend on the order of fields in the log.
  for (const char* item :
       {"\"text\":\"01: Saw\",\"checked\":false,\"enabled\":true",
        "\"text\":\"02: Square\",\"checked\":true,\"enabled\":true",
        "\"text\":\"03: Sine\",\"checked\":false,\"enabled\":false", "\"separator\":true"})
    EXPECT_NE(items.find(item), std::string::npos) << item << " in " << items;

  // A prefix style the builder does not know numbers nothing.
  menu.SetPrefix(7);
  driver.QueueMenuAnswer({0});
  int calls = 0;
  // The menu's function runs within Show, so the count is final once Show returns. It must run
  // once for one choice.
  menu.SetFunction([&](IPopupMenu*) { ++calls; });
  EXPECT_EQ(Show(menu), &menu);
  EXPECT_EQ(menu.GetChosenIndex(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(driver.LogOf("menu").back().fields.find("\"text\":\"Saw\""), std::string::npos);
}

TEST_F(MenuModelTest, ChoosingInASubmenuReturnsTheSubmenu)
{
  ASSERT_NE(Open(), nullptr);
  IPopupMenu menu("");
  menu.AddItem("Top");
  menu.AddItem("", -1, IPopupMenuEntry::kSeparator);
  auto* sub = new IPopupMenu("");
  sub->AddItem("First");
  sub->AddItem("Second");
  // Position -1 adds the submenu at the end, so "Top" is 0, the separator 1 and "More" 2.
  menu.InsertSubmenuEntry("More", sub, -1);
  // The answer is a path: index 2 in the outer menu opens "More", then index 1 in it picks
  // "Second". Only the submenu records the choice, and the outer menu's index stays -1.
  driver.QueueMenuAnswer({2, 1});  // separators count
  EXPECT_EQ(Show(menu), sub);
  EXPECT_EQ(sub->GetChosenIndex(), 1);
  EXPECT_EQ(menu.GetChosenIndex(), -1);
}

// ---- Text field ---------------------------------------------------------------------------------

TEST_F(EditorFixture, ScriptedTextIsFilteredAndApplied)
{
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  const float x = CentreX(EditorTestPlugin::kStepsButton);
  const float y = CentreY(EditorTestPlugin::kStepsButton);
  // Of "a5x" only the 5 gets past the field's formatter, so the parameter becomes 5.
  driver.QueueTextAnswer("a5x");
  driver.MouseDown(x, y);
  driver.MouseUp(x, y);
  EXPECT_EQ(plug->GetParam(TestEffect::kSteps)->Value(), 5.0) << "letters were refused";
  EXPECT_EQ(view->textField(), nullptr);
  EXPECT_EQ(Graphics()->mEntryTarget, nullptr);
  // The box below follows from a centre of (160, 35): 160 - 40 / 2 = 140 and 35 - 16 / 2 = 27.
  const auto fields = driver.LogOf("textfield");
  ASSERT_FALSE(fields.empty());
  // A prompt without display texts sits in a 40 x 16 box at the control's centre.
  EXPECT_NE(fields[0].fields.find("\"x\":140,\"y\":27,\"w\":40,\"h\":16,\"text\":\"2\""),
            std::string::npos)
      << fields[0].fields;

  driver.QueueTextAnswer(std::nullopt);  // dismissed: ends without a new value
  driver.MouseDown(x, y, compat::HeadlessDriver::EButton::kLeft, 0, 1);
  EXPECT_EQ(plug->GetParam(TestEffect::kSteps)->Value(), 5.0);
  EXPECT_EQ(view->textField(), nullptr);
}

TEST_F(EditorFixture, OneTextFieldAtATimeAndTheWheelEndsIt)
{
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  // The scale is set before the field opens because the font size is worked out from it: 14 x 1.5
  // = 21 points.
  Graphics()->SetSizeAndScale(Graphics()->Width(), Graphics()->Height(), 1.5f, false);
  ASSERT_EQ(Graphics()->GetDrawScale(), 1.5f);
  IText style;
  style.mSize = 14.f;
  std::strcpy(style.mFont, "Nowhere");
  Graphics()->OpenNativeTextField(-1, style, IRECT(0, 0, 40, 20), 8, "one");
  IGraphicsTextField* first = view->textField();
  ASSERT_NE(first, nullptr);
  // A request made while a field is open is ignored: the first field stays, with its own text.
  Graphics()->OpenNativeTextField(-1, style, IRECT(0, 40, 40, 60), 8, "two");
  EXPECT_EQ(view->textField(), first);
  EXPECT_EQ(first->stringValue(), "one");
  // No font registered at all: the system font at the style's size times the draw scale.
  ASSERT_NE(first->font(), nullptr);
  // Only the family is compared, so the 12 passed here has no bearing on the size checked next.
  EXPECT_EQ(first->font()->familyName(), NSFont::systemFontOfSize(12)->familyName());
  EXPECT_DOUBLE_EQ(first->font()->pointSize(), 14.0 * 1.5);
  // The wheel turns outside the field's rectangle and still ends the entry.
  driver.Wheel(100, 50, 1);
  EXPECT_EQ(view->textField(), nullptr);
}

TEST_F(EditorFixture, TextFieldOfAnUnregisteredFontTakesTheTextFallback)
{
  IGraphicsView* view = Open();
  ASSERT_NE(view, nullptr);
  Graphics()->SetSizeAndScale(Graphics()->Width(), Graphics()->Height(), 1.5f, false);
  // Without the variable the fonts are looked for under the current directory, so the test must
  // then run from the source root.
  const char* dir = std::getenv("QUILLOTRON_SOURCE_DIR");
  const std::string fonts = std::string(dir ? dir : ".") + "/resources/fonts/";
  IText style;
  style.mSize = 14.f;
  std::strcpy(style.mFont, "Nowhere");
  const struct
  {
    const char* id;
    const char* file;
    const char* family;
    // The style's size covers ascender to descender, while a point size measures the em, hence the
    // factor. Orbitron gives 21 x 1000 / 1254, about 16.75 points, and Roboto 21 x 2048 / 2400 =
    // 17.92.
    double emFactor;  // unitsPerEm / (hhea ascender - descender)
  } steps[] = {
      // Without the default font, the first registered one...
      {"Orbitron-Bold", "Orbitron-Bold.ttf", "Orbitron", 1000.0 / (1011 + 243)},
      // ...until the default font registers.
      {"Roboto-Regular", "Roboto-Regular.ttf", "Roboto", 2048.0 / (1900 + 500)},
  };
  // The order matters, as registrations add up: Orbitron must be tried while it is the only font,
  // before Roboto takes over as the default.
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.id);
    ASSERT_TRUE(Graphics()->RegisterFontFile(step.id, (fonts + step.file).c_str()));
    Graphics()->OpenNativeTextField(-1, style, IRECT(0, 0, 40, 20), 8, "one");
    ASSERT_NE(view->textField(), nullptr);
    NSFont* font = view->textField()->font();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), step.family);
    EXPECT_NEAR(font->pointSize(), 14.0 * 1.5 * step.emFactor, 1e-6);
    // Closes the field so that the next step opens a new one with the newly chosen font, since an
    // open field would block it.
    driver.Wheel(100, 50, 1);
    ASSERT_EQ(view->textField(), nullptr);
  }
}

struct FormatterCase
{
  const char* what;
  IParam::EValueKind kind;
  // Zero means no limit: the seven characters of "-1.5+.2" pass with it.
  int maxLength;
  const char* text;
  bool valid;
};

// The formatter judges characters and length, not whether the text is a number. "+-3" therefore
// passes, while "1e5" is refused for its letter.
const FormatterCase kFormatterCases[] = {
    {"double takes digits, signs and points", IParam::kKindDouble, 0, "-1.5+.2", true},
    {"double refuses letters", IParam::kKindDouble, 0, "1e5", false},
    {"double refuses blanks", IParam::kKindDouble, 0, "1 5", false},
    {"int refuses the point", IParam::kKindInt, 0, "1.5", false},
    {"int takes signs", IParam::kKindInt, 0, "+-3", true},
    {"seven characters fit a length of 7", IParam::kKindInt, 7, "1234567", true},
    {"the eighth does not", IParam::kKindInt, 7, "12345678", false},
};

TEST(Formatter, AcceptsByKindAndLength)
{
  for (const FormatterCase& c : kFormatterCases)
  {
    SCOPED_TRACE(c.what);
    NSAutoreleasePool pool;
    auto* set = new NSMutableCharacterSet;
    set->addCharactersInString(c.kind == IParam::kKindDouble ? "0123456789.-+" : "0123456789-+");
    auto* formatter = new IGraphicsFormatter;
    formatter->setAcceptableCharacterSet(set);
    formatter->setMaximumLength(c.maxLength);
    // Null is passed for both output arguments, so the verdict is the return value alone.
    EXPECT_EQ(formatter->isPartialStringValid(c.text, nullptr, nullptr), c.valid);
    set->release();
    formatter->release();
  }
}

TEST(Formatter, MaximumValueLimitsTheInteger)
{
  auto* formatter = new IGraphicsFormatter;
  // The limit is inclusive, so 100 passes and 101 does not. With no character set or length given,
  // the value alone decides.
  formatter->setMaximumValue(100);
  EXPECT_TRUE(formatter->isPartialStringValid("100", nullptr, nullptr));
  EXPECT_FALSE(formatter->isPartialStringValid("101", nullptr, nullptr));
  formatter->release();
}

TEST(TextFieldCell, CentresTheTextUnlessEditing)
{
  auto* cell = new IGraphicsTextFieldCell;
  cell->initTextCell("textfield");
  const NSRect r = cell->drawingRectForBounds(NSMakeRect(0, 0, 100, 100));
  // The gap above the text must equal the gap below: a height of 20 in these bounds would start at
  // 40. The height check that follows rules out a full-height rectangle, which would pass this
  // line with an origin of 0.
  EXPECT_EQ(r.origin.y, (100 - r.size.height) / 2);
  EXPECT_LT(r.size.height, 100);
  cell->release();
}

}  // namespace
}  // namespace iplug::igraphics::test
