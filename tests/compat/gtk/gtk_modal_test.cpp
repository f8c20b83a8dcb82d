// What runs in the GTK driver's nested loops: native menus chosen with the keyboard, run-loop
// timers while a menu is open, a close asked for meanwhile (by the program or the window
// manager, waiting for the menu; or by the host ending at once, dismissing it), and the native
// text field.
#include <unistd.h>

#include <utility>

#include "GtkFixture.h"

namespace gtktest
{
namespace
{

// A menu item target that keeps the titles of the items chosen.
class Chooser : public NSObject
{
public:
  std::vector<std::string> chosen;
  bool respondsToSelector(SEL selector) const override
  {
    return selector == sel_registerName("choose:") || NSObject::respondsToSelector(selector);
  }
  bool performSelector(SEL selector, NSObject* sender) override
  {
    if (selector != sel_registerName("choose:"))
      return NSObject::performSelector(selector, sender);
    chosen.push_back(static_cast<NSMenuItem*>(sender)->title());
    return true;
  }
};

// Accepts digits only.
class DigitsFormatter : public NSFormatter
{
public:
  bool isPartialStringValid(const std::string& partial, std::optional<std::string>*,
                            std::string*) override
  {
    return partial.find_first_not_of("0123456789") == std::string::npos;
  }
};

// Ends its field's edit by taking the field away, as the editor does.
class FieldOwner : public NSTextFieldDelegate
{
public:
  std::vector<std::string> ended;
  void controlTextDidEndEditing(NSNotification* notification) override
  {
    auto* field = static_cast<NSTextField*>(notification->object());
    ended.push_back(field->stringValue());
    field->removeFromSuperview();
  }
};

class ModalTest : public GtkTest
{
protected:
  void SetUp() override
  {
    GtkTest::SetUp();
    chooser = new Chooser;
    menu = (new NSMenu)->initWithTitle("");
    for (const char* title : {"One", "Two", "Three"})
      menu->addItemWithTitle(title, sel_registerName("choose:"), "")->setTarget(chooser);
    menu->itemAtIndex(1)->setState(NSControlStateValueOn);
  }
  void TearDown() override
  {
    menu->release();
    chooser->release();
    GtkTest::TearDown();
  }
  bool PopUp() { return menu->popUpMenuPositioningItem(nullptr, NSMakePoint(20, 30), view); }

  Chooser* chooser = nullptr;
  NSMenu* menu = nullptr;
  FieldOwner fieldOwner;  // outlives the window: a field still editing at the end tells it
};

TEST_F(ModalTest, AMenuOpenedByAPressIsChosenWithTheKeyboardAndTakesThePressRelease)
{
  bool popped = false;
  KeysInNestedLoop keys("Down Down Return");
  view->onDown = [&](NSEvent*) { popped = PopUp(); };
  Shell("xdotool " + At(20, 30) + " click 1");
  ASSERT_TRUE(RunUntil([&] { return !chooser->chosen.empty(); }));
  EXPECT_TRUE(popped);
  EXPECT_EQ(chooser->chosen, (std::vector<std::string>{"Two"}));
  // The release went to the menu; later moves are moves, not drags of a press still held.
  Shell("xdotool " + At(60, 60) + " " + At(70, 70));
  ASSERT_TRUE(RunUntil([&] { return view->Count("move") >= 1; }));
  EXPECT_EQ(view->Count("up"), 0u);
  EXPECT_EQ(view->Count("drag"), 0u);
}

// The menu holds the pointer: the window hears no crossing nor move of it meanwhile. Once the menu
// has closed, the view hears where the pointer went: out of the window (its hover ends), or
// elsewhere over it (its hover moves there, and it does not hear the pointer leave).
TEST_F(ModalTest, WhereThePointerWentWhileAMenuWasUpIsHeardOnceItCloses)
{
  struct Case
  {
    const char* name;
    int pressX, pressY;  // in the view (top-left, y down)
    int menuX, menuY;    // where the menu opens
    int toX, toY;        // where the pointer goes while the menu is up
    const char* then;    // what ends the menu there (xdotool's commands)
    bool chooses;
    bool leaves;
  };
  // The menu's first item lies a little below and right of where it opens; GTK takes a release in
  // the menu's first half second for the end of the opening click.
  const Case cases[] = {
      {"an item chosen outside the window", kWidth - 4, 30, kWidth - 4, 30, kWidth + 40, 44,
       "sleep 0.6 click 1", true, true},
      {"dismissed over the view, beside the menu", 250, 150, 20, 30, 200, 170, "key Escape", false,
       false},
  };
  auto* area =
      (new NSTrackingArea)
          ->initWithRect(view->bounds(), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways,
                         view, nullptr);
  view->addTrackingArea(area);
  area->release();
  int menusReturned = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto heardAt = [&](int x, int y)
    {
      const RecordingView::Received* move = view->Last("move");
      return move && move->point.x == x && move->point.y == y;
    };
    Shell("xdotool " + At(c.pressX, c.pressY));
    ASSERT_TRUE(RunUntil([&] { return heardAt(c.pressX, c.pressY); }));
    view->received.clear();
    chooser->chosen.clear();
    view->onDown = [&](NSEvent*)
    {
      menu->popUpMenuPositioningItem(nullptr, NSMakePoint(c.menuX, c.menuY), view);
      ++menusReturned;
    };
    const int returned = menusReturned;
    InNestedLoop input(At(c.toX, c.toY) + " " + c.then);
    Shell("xdotool click 1");
    ASSERT_TRUE(RunUntil([&] { return menusReturned == returned + 1; }));
    EXPECT_EQ(chooser->chosen.size(), c.chooses ? 1u : 0u);
    if (c.leaves)
      EXPECT_TRUE(RunUntil([&] { return view->Count("exit") == 1; }));
    else
      EXPECT_TRUE(RunUntil([&] { return heardAt(c.toX, c.toY); }));
    Driver().RunFor(0.1);  // GDK's own crossings may come first: no leave follows them
    EXPECT_EQ(view->Count("exit"), c.leaves ? 1u : 0u);
    view->onDown = nullptr;
  }
}

TEST_F(ModalTest, OtherTimersFireInsideAMenuItsOwnTimerDoesNotAndACloseWaitsForItToReturn)
{
  // As the editor's redraw timer opens a menu from its callout while the idle timer runs on.
  std::vector<std::string> order;
  int opened = 0, reentered = 0, ticksInMenu = 0;
  bool inMenu = false;
  KeysInNestedLoop keys("Escape");
  Timer other(0.02,
              [&]
              {
                ticksInMenu += inMenu;
                if (inMenu && ticksInMenu == 3)
                  Driver().RequestClose(window);
              });
  Timer redraw(0.03,
               [&]
               {
                 reentered += inMenu;
                 if (opened++ > 0)
                   return;
                 inMenu = true;
                 PopUp();
                 inMenu = false;
                 order.push_back("menu returned");
               });
  Driver().SetCloseHandler(
      [&](NSWindow* closing)
      {
        order.push_back("close");
        CloseWindow(closing);
      });
  ASSERT_TRUE(RunUntil([&] { return window == nullptr; }));
  EXPECT_EQ(reentered, 0) << "the timer fired inside its own callout";
  EXPECT_GE(ticksInMenu, 4);  // as often as the keys' 50 ms timer, at least
  EXPECT_EQ(order, (std::vector<std::string>{"menu returned", "close"}));
  EXPECT_TRUE(chooser->chosen.empty());
}

// The X window of the test's one visible toplevel ("" when there is none or more), as xdotool
// finds it by the process's id.
std::string VisibleWindowId()
{
  const std::string command =
      "xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out)
    return "";
  std::string ids;
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, out))
    ids += buffer;
  pclose(out);
  const size_t end = ids.find('\n');
  return end != std::string::npos && end + 1 == ids.size() ? ids.substr(0, end) : "";
}

// GTK drops a window's delete event while a menu holds the grab: the close the window manager
// asks for then must not be lost. It closes the window once the menu has returned, at the first
// request.
TEST_F(ModalTest, ACloseTheWindowManagerAsksForDuringAMenuClosesTheWindowAfterIt)
{
  const std::string id = VisibleWindowId();  // before the menu shows a window of its own
  ASSERT_FALSE(id.empty());
  std::vector<std::string> order;
  int ticksInMenu = 0;
  bool inMenu = false;
  KeysInNestedLoop keys("Escape");  // after four of its 50 ms ticks in the menu
  Timer closer(0.02,
               [&]
               {
                 if (inMenu && ++ticksInMenu == 3)
                   Shell(std::string(X11_CLOSE_WINDOW) + " " + id);
               });
  Timer opener(0.03,
               [&]
               {
                 if (!order.empty() || inMenu)
                   return;
                 inMenu = true;
                 PopUp();
                 inMenu = false;
                 order.push_back("menu returned");
               });
  Driver().SetCloseHandler(
      [&](NSWindow* closing)
      {
        order.push_back("close");
        CloseWindow(closing);
      });
  ASSERT_TRUE(RunUntil([&] { return window == nullptr; }));
  EXPECT_EQ(order, (std::vector<std::string>{"menu returned", "close"}));
}

enum class EModal
{
  kMenu,
  kAlert,
  kFilePanel,
};
constexpr const char* kModalNames[] = {"Menu", "Alert", "FilePanel"};

void PrintTo(EModal modal, std::ostream* out) { *out << kModalNames[static_cast<int>(modal)]; }

class DismissTest : public ModalTest, public ::testing::WithParamInterface<EModal>
{
protected:
  // Runs the menu or dialog until it returns; true when nothing was chosen (the alert closed).
  bool RunModal()
  {
    switch (GetParam())
    {
      case EModal::kMenu:
        return !PopUp() && chooser->chosen.empty();
      case EModal::kAlert:
        return Driver().RunAlert({"Alert title", "Message", {"OK", "Cancel", ""}}) ==
               compat::kAlertAlternate;
      case EModal::kFilePanel:
      {
        compat::FilePanelRequest panel;
        panel.title = "Open a patch";
        return !Driver().RunFilePanel(panel);
      }
    }
    return false;
  }
};

// The host ending on a signal must not wait for the user: its close dismisses the menu or dialog
// running, as Escape would, and one opened before the close has run returns at once.
TEST_P(DismissTest, ADismissingCloseEndsTheMenuOrDialogRunningAndOneOpenedBeforeItRuns)
{
  std::vector<std::string> order;
  int ticksInside = 0, secondsInside = 0, escapes = 0;
  bool opened = false;
  Timer closer(0.02,
               [&]
               {
                 if (Driver().ModalDepth() > 0 && ++ticksInside == 3)
                   Driver().RequestClose(window, compat::GtkDriver::EClose::kDismissModals);
               });
  // Where nothing dismisses it, a user's Escape after half a minute ends each, held that long.
  Timer user(1.0,
             [&]
             {
               if (Driver().ModalDepth() > 0 && ++secondsInside % 30 == 0)
               {
                 ++escapes;
                 Shell("xdotool key Escape", true);
               }
             });
  Timer opener(0.03,
               [&]
               {
                 if (std::exchange(opened, true))
                   return;
                 for (int i = 0; i < 2; ++i)
                 {
                   const int escapesBefore = escapes;
                   const bool nothingChosen = RunModal();
                   order.push_back(nothingChosen && escapes == escapesBefore ? "dismissed"
                                                                             : "held");
                 }
               });
  Driver().SetCloseHandler(
      [&](NSWindow* closing)
      {
        order.push_back("close");
        CloseWindow(closing);
      });
  ASSERT_TRUE(RunUntil([&] { return window == nullptr; }));
  EXPECT_EQ(order, (std::vector<std::string>{"dismissed", "dismissed", "close"}));
  EXPECT_EQ(Driver().ModalDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modals, DismissTest,
                         ::testing::Values(EModal::kMenu, EModal::kAlert, EModal::kFilePanel),
                         [](const ::testing::TestParamInfo<EModal>& info)
                         { return std::string(kModalNames[static_cast<int>(info.param)]); });

TEST_F(ModalTest, TheTextEntryTypesThroughTheFormatterAndReturnEndsTheEdit)
{
  auto* formatter = new DigitsFormatter;
  struct Case
  {
    const char* initial;
    const char* typed;  // typed text, then keys (xdotool's names)
    const char* keys;
    const char* ended;
  };
  Shell("xdotool " + At(80, 60));  // keys go where the pointer is: no window manager focuses
  const Case cases[] = {
      {"42", "a1b2", "Return", "12"},                  // replaces the selected text, filtered
      {"42", "", "End BackSpace 7 Tab", "47"},         // the caret and deletion; Tab ends it
      {"42", "", "End shift+Home x 5 KP_Enter", "5"},  // a refused letter keeps the selection
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.typed) + " " + c.keys);
    fieldOwner.ended.clear();
    auto* field =
        static_cast<NSTextField*>((new NSTextField)->initWithFrame(NSMakeRect(40, 50, 120, 24)));
    field->setStringValue(c.initial);
    field->setFormatter(formatter);
    field->setDelegate(&fieldOwner);
    view->addSubview(field);
    field->release();
    window->makeFirstResponder(field);
    Driver().RunFor(0.1);
    if (*c.typed)
      Shell(std::string("xdotool type ") + c.typed);
    Shell(std::string("xdotool key ") + c.keys);
    ASSERT_TRUE(RunUntil([&] { return fieldOwner.ended.size() == 1; }));
    EXPECT_EQ(fieldOwner.ended.front(), c.ended);
  }
  formatter->release();
  // Keys reach the view again once the field is gone.
  window->makeFirstResponder(view);
  Shell("xdotool key a");
  ASSERT_TRUE(RunUntil([&] { return view->Count("key") == 1; }));
}

}  // namespace
}  // namespace gtktest
