// The headless driver's scripted answers, screens, pointer and records.
#include <cmath>

#include "compat/CocoaFixture.h"

namespace
{

using Button = compat::HeadlessDriver::EButton;

// A view that opens a menu from its press, as the editor's captions do, and remembers the answer.
class MenuView : public RecordingView
{
public:
  NSMenu* menu = nullptr;  // borrowed
  bool chosen = false;
  void mouseDown(NSEvent* e) override
  {
    RecordingView::mouseDown(e);
    // Runs inside the press handler, so the menu is over before the driver's MouseDown returns.
    // The menu pointer must be set before a press reaches this view.
    chosen = menu->popUpMenuPositioningItem(nullptr, NSMakePoint(12, 34), this);
  }
};

// Receives menu actions and backing and appearance changes.
class Watcher : public RecordingView, public NSViewToolTipOwner
{
public:
  // The menu item that sent the action, or null while none has. Tests reset it to null before
  // expecting that nothing is chosen.
  NSObject* picked = nullptr;
  std::vector<double> scales;
  int appearanceChanges = 0;
  bool respondsToSelector(SEL s) const override { return s == sel_registerName("pick:"); }
  bool performSelector(SEL s, NSObject* sender) override
  {
    // Selectors other than the menu action go to the base class.
    if (s != sel_registerName("pick:"))
      return RecordingView::performSelector(s, sender);
    picked = sender;
    return true;
  }
  void viewDidChangeBackingProperties() override
  {
    // Reads the scale at the time of the call, so the list shows both how often the view was told
    // and whether the window already had its new scale.
    scales.push_back(window()->backingScaleFactor());
  }
  void viewDidChangeEffectiveAppearance() override { ++appearanceChanges; }
  std::string viewStringForToolTip(NSView*, NSToolTipTag tag, NSPoint, void*) override
  {
    // The tag in the text shows which of several overlapping rectangles was asked.
    return "tip " + std::to_string(tag);
  }
  NSDragOperation draggingEntered(NSDraggingInfo* info) override
  {
    // Accepts a drag only if its pasteboard carries file names; performDragOperation relies on
    // this when it dereferences the same list.
    return info->draggingPasteboard()->propertyListForType(NSFilenamesPboardType)
               ? NSDragOperationGeneric
               : NSDragOperationNone;
  }
  bool performDragOperation(NSDraggingInfo* info) override
  {
    // Keeps the first path and ignores the others. The list must not be empty.
    dropped = info->draggingPasteboard()->propertyListForType(NSFilenamesPboardType)->front();
    // A null source view means window coordinates; the result is in this view's own, flipped or
    // not.
    dropAt = convertPointFromView(info->draggingLocation(), nullptr);
    return true;
  }
  std::string dropped;
  NSPoint dropAt{};
};

// Supplies views and menus to the tests. The helpers return borrowed pointers: a view is kept
// alive by the content view, a menu by the autorelease pool.
class Headless : public CocoaTest
{
protected:
  Watcher* AddWatcher(NSRect frame)
  {
    // initWithFrame returns a base pointer, hence the cast back to the type just created.
    auto* view = static_cast<Watcher*>((new Watcher)->initWithFrame(frame));
    window->contentView()->addSubview(view);
    // Drops the reference from new; the superview holds its own from here on.
    view->release();
    return view;
  }

  // A view at (50, 50, 100, 100) whose press runs MakeMenu(target).
  MenuView* AddMenuView(NSObject* target)
  {
    auto* view =
        static_cast<MenuView*>((new MenuView)->initWithFrame(NSMakeRect(50, 50, 100, 100)));
    window->contentView()->addSubview(view);
    view->release();
    view->menu = MakeMenu(target);
    return view;
  }

  // "One", separator, "Sub" > ("A", "B"), with its items targeting `target`.
  NSMenu* MakeMenu(NSObject* target)
  {
    auto* menu = (new NSMenu)->initWithTitle("");
    // Keeps the enabled state as set. With automatic enabling, AppKit menus work it out from
    // whether the target handles the action.
    menu->setAutoenablesItems(false);
    NSMenuItem* one = menu->addItemWithTitle("One", sel_registerName("pick:"), "");
    one->setTarget(target);
    one->setState(NSControlStateValueOn);
    // The separator takes index 1, so the submenu holder is at index 2 in the answers' paths.
    menu->addItem(NSMenuItem::separatorItem());
    auto* sub = (new NSMenu)->initWithTitle("");
    sub->setAutoenablesItems(false);
    sub->addItemWithTitle("A", sel_registerName("pick:"), "")->setTarget(target);
    sub->addItemWithTitle("B", sel_registerName("pick:"), "")->setTarget(target);
    menu->addItemWithTitle("Sub", nullptr, "")->setSubmenu(sub);
    // The holder item now keeps the submenu alive, so the creating reference can go.
    sub->release();
    return compat::Autorelease(menu);
  }
};

TEST_F(Headless, MenuAnswersChooseByPathAndAreLoggedWithTheItemsShown)
{
  Watcher* target = AddWatcher(NSMakeRect(0, 0, 10, 10));
  NSMenu* menu = MakeMenu(target);
  NSView* at = window->contentView();

  // A path gives one index per level: 2 is Sub, counting the separator, and 1 within it is B.
  driver.QueueMenuAnswer({2, 1});
  EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(7, 8), at));
  ASSERT_NE(target->picked, nullptr);
  auto* item = static_cast<NSMenuItem*>(target->picked);
  EXPECT_EQ(item->title(), "B");
  EXPECT_EQ(item->menu()->indexOfItem(item), 1);
  EXPECT_EQ(item->menu()->supermenu(), menu);

  target->picked = nullptr;
  driver.QueueMenuAnswer({});   // dismissed
  driver.QueueMenuAnswer({2});  // a submenu holder is not a choice
  EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(7, 8), at));
  EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(7, 8), at));
  EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(7, 8), at));  // none queued
  EXPECT_EQ(target->picked, nullptr);

  const auto menus = driver.LogOf("menu");
  // Each of the four attempts leaves a record, including the three that chose nothing.
  ASSERT_EQ(menus.size(), 4u);
  // The field chosen holds the index in the top menu, 2 for Sub, while path leads on to the item
  // itself. The separator is listed too, which keeps positions in the list equal to the indexes
  // used in answers.
  EXPECT_EQ(menus[0].fields,
            "\"items\":[{\"text\":\"One\",\"checked\":true,\"enabled\":true,\"separator\":false,"
            "\"indent\":0,\"submenu\":null},{\"text\":\"\",\"checked\":false,\"enabled\":false,"
            "\"separator\":true,\"indent\":0,\"submenu\":null},{\"text\":\"Sub\",\"checked\":false,"
            "\"enabled\":true,\"separator\":false,\"indent\":0,\"submenu\":[{\"text\":\"A\","
            "\"checked\":false,\"enabled\":true,\"separator\":false,\"indent\":0,\"submenu\":null},"
            "{\"text\":\"B\",\"checked\":false,\"enabled\":true,\"separator\":false,\"indent\":0,"
            "\"submenu\":null}]}],\"x\":7,\"y\":8,\"chosen\":2,\"path\":[2,1]");
  EXPECT_NE(menus[1].fields.find("\"chosen\":-1"), std::string::npos);
  EXPECT_NE(menus[2].fields.find("no item to choose at [2]"), std::string::npos);
  EXPECT_NE(menus[3].fields.find("no answer queued"), std::string::npos);
  // rfind with position 0 matches at the start only, so this tests a prefix. The time is 0 because
  // the test has not advanced the driver's clock.
  EXPECT_EQ(menus[0].Json().rfind("{\"t\":0,\"kind\":\"menu\",\"items\":[", 0), 0u);
  // Three answers were queued and three taken; the refused path was used up as well.
  EXPECT_EQ(driver.PendingAnswers(), 0u);
}

// An answer may bring something to run while its menu is up (a host's timer firing in the menu's
// loop): it runs before the answer is taken, and a menu it opens meanwhile is refused.
TEST_F(Headless, AnAnswersWhileOpenRunsBeforeTheAnswerAndNoMenuOpensInIt)
{
  Watcher* target = AddWatcher(NSMakeRect(0, 0, 10, 10));
  NSMenu* menu = MakeMenu(target);
  NSView* at = window->contentView();
  // Starts true so that the check below fails if the callback does not run or the nested menu is
  // shown.
  bool nestedShown = true;
  driver.QueueMenuAnswer({0},
                         [&]
                         {
                           EXPECT_EQ(target->picked, nullptr);
                           // Queued so that the nested menu cannot fail merely for want of an
                           // answer: its refusal must come from the menu already open.
                           driver.QueueMenuAnswer({0});
                           nestedShown = menu->popUpMenuPositioningItem(nullptr, {}, at);
                         });
  EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(7, 8), at));
  ASSERT_NE(target->picked, nullptr);
  EXPECT_EQ(static_cast<NSMenuItem*>(target->picked)->title(), "One");
  EXPECT_FALSE(nestedShown);
  EXPECT_EQ(driver.LogOf("menu").size(), 1u);
  EXPECT_EQ(driver.PendingAnswers(), 1u);  // the nested menu's, never taken
}

TEST_F(Headless, TheReleaseOfAPressThatRanAMenuIsNotDelivered)
{
  Watcher* target = AddWatcher(NSMakeRect(0, 0, 10, 10));
  MenuView* view = AddMenuView(target);
  driver.QueueMenuAnswer({0});
  // Driver positions count from the top of the 300 high window. 200 down is 100 up from the
  // bottom, inside the view's 50 to 150.
  driver.MouseDown(60, 200);
  driver.MouseUp(60, 200);
  EXPECT_TRUE(view->chosen);
  EXPECT_EQ(view->Whats(), (std::vector<std::string>{"down"}));  // the menu took the release
  EXPECT_EQ(driver.LogOf("release-taken").size(), 1u);
  // The next press and release are ordinary again.
  view->menu = nullptr;
  // Clear of the menu view: its rectangle spans x 300 to 400 and 200 to 300 from the top, so (310,
  // 250) falls in it.
  RecordingView* plain = AddView(NSMakeRect(300, 0, 100, 100));
  driver.MouseDown(310, 250);
  driver.MouseUp(310, 250);
  EXPECT_EQ(plain->Whats(), (std::vector<std::string>{"down", "up"}));
}

// A release made away from its press went to an item of the menu: the pointer left while the menu
// held it, and the view it left hears so then, not at the next move.
TEST_F(Headless, AReleaseTheMenuTookAwayFromItsPressTellsTheViewThePointerLeft)
{
  Watcher* target = AddWatcher(NSMakeRect(0, 0, 10, 10));
  MenuView* view = AddMenuView(target);
  // Without a tracking area the view would get no enter or exit events, which this test depends
  // on.
  auto* area = (new NSTrackingArea)
                   ->initWithRect(view->bounds(), NSTrackingMouseEnteredAndExited, view, nullptr);
  view->addTrackingArea(area);
  area->release();
  // Puts the pointer inside first, giving the enter that the later exit answers.
  driver.MouseMove(60, 200);
  // The view spans x 50 to 150, so a release at 60 stays inside and one at 300 is outside.
  for (double releasedAt : {60.0, 300.0})  // where pressed (still over the view), then beside it
  {
    driver.QueueMenuAnswer({0});
    driver.MouseDown(60, 200);
    driver.MouseUp(releasedAt, 200);
  }
  // The first round adds just a down; the second adds a down and the exit, with no further move
  // made. Neither shows an up, as the menu took both releases.
  EXPECT_EQ(view->Whats(), (std::vector<std::string>{"enter", "down", "down", "exit"}));
}

TEST_F(Headless, AlertsAnswerAsScriptedAndAreDismissedTowardTheirAlternate)
{
  driver.QueueAlertAnswer(compat::kAlertOther);
  // The buttons are default, alternate and other, answering 1, 0 and -1. In the message %@ takes
  // the listed text and %% becomes a single percent sign.
  EXPECT_EQ(NSRunAlertPanel("Title", "%@ and %%", "Yes", "Cancel", "No", {"Text"}), -1);
  driver.QueueAlertAnswer(compat::kAlertOther);  // no such button: dismissed
  EXPECT_EQ(NSRunAlertPanel("T", "%@", "Retry", "Cancel", "", {"m"}), 0);
  // An empty default label is shown as OK, as the third record confirms.
  EXPECT_EQ(NSRunAlertPanel("T", "%@", "", "", "", {"m"}), 1);  // nothing queued, OK only
  const auto alerts = driver.LogOf("alert");
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0].fields, "\"title\":\"Title\",\"message\":\"Text and %\",\"buttons\":"
                              "[\"Yes\",\"Cancel\",\"No\"],\"answer\":-1");
  EXPECT_NE(alerts[2].fields.find("[\"OK\",\"\",\"\"]"), std::string::npos);
}

TEST_F(Headless, FilePanelsAnswerWithPathsAndSavedNamesGetAnAllowedExtension)
{
  NSSavePanel* save = NSSavePanel::savePanel();
  // The first type listed is the one added to a name without an extension: preset becomes
  // preset.fxp. FXB still accepts bank.fxb, which is left as it is.
  save->setAllowedFileTypes({"fxp", "FXB"});
  driver.QueuePanelAnswer("/tmp/preset");
  ASSERT_EQ(save->runModalForDirectory("/tmp", "x"), NSModalResponseOK);
  EXPECT_EQ(save->filename(), "/tmp/preset.fxp");
  driver.QueuePanelAnswer("/tmp/bank.fxb");  // the case of the extension does not matter
  save->runModal();
  EXPECT_EQ(save->filename(), "/tmp/bank.fxb");
  // No path means the panel is cancelled, and the name from the previous run must not linger.
  driver.QueuePanelAnswer(std::nullopt);
  EXPECT_EQ(save->runModal(), NSModalResponseCancel);
  EXPECT_EQ(save->filename(), "");

  NSOpenPanel* folder = NSOpenPanel::openPanel();
  // Directories without files make this a folder panel, which is how the record names its type.
  folder->setCanChooseFiles(false);
  folder->setCanChooseDirectories(true);
  folder->setDirectoryURL(NSURL::fileURLWithPath("/home/a b"));
  driver.QueuePanelAnswer("/home/a b/c");
  ASSERT_EQ(folder->runModal(), NSModalResponseOK);
  EXPECT_EQ(folder->filenames(), (std::vector<std::string>{"/home/a b/c"}));
  // The path is kept plain in filenames, while the URL form escapes its space as %20.
  EXPECT_EQ(folder->URL()->absoluteString(), "file:///home/a%20b/c");
  const auto panels = driver.LogOf("panel");
  // Three runs of the save panel and one of the folder panel, whose record is therefore at index
  // 3.
  ASSERT_EQ(panels.size(), 4u);
  EXPECT_NE(panels[3].fields.find("\"type\":\"folder\",\"title\":\"\",\"directory\":\"/home/a b\""),
            std::string::npos);
}

TEST_F(Headless, ClipboardAndWorkspaceGoThroughTheDriver)
{
  NSPasteboard* board = NSPasteboard::generalPasteboard();
  // An unset clipboard gives no value at all, which differs from an empty string.
  EXPECT_EQ(board->stringForType(NSStringPboardType), std::nullopt);
  board->clearContents();
  EXPECT_TRUE(board->setString("hello", NSStringPboardType));
  EXPECT_EQ(driver.ClipboardText(), "hello");
  driver.SetClipboardText("from script");
  // Both names of the string type reach the same text, whether the application or the script set
  // it.
  EXPECT_EQ(board->stringForType(NSPasteboardTypeString), "from script");
  // File names are a list type, so setting them as a plain string is refused.
  EXPECT_FALSE(board->setString("x", NSFilenamesPboardType));

  EXPECT_TRUE(NSWorkspace::sharedWorkspace()->openURL(NSURL::URLWithString("https://example.org")));
  driver.SetOpenResult(false);
  EXPECT_FALSE(NSWorkspace::sharedWorkspace()->openURL(NSURL::URLWithString("https://x.org")));
  EXPECT_FALSE(NSWorkspace::sharedWorkspace()->openURL(NSURL::URLWithString("no url here")));
  EXPECT_FALSE(NSWorkspace::sharedWorkspace()->openFile("/no/such/file"));
  // Four requests were made, but the text that is no URL and the missing file leave no record.
  EXPECT_EQ(driver.LogOf("open").size(), 2u);
}

TEST_F(Headless, URLsAreRefusedForTextThatIsNoURL)
{
  // In turn: empty text, a bare space, angle brackets, a percent sign without two hex digits, and
  // raw bytes outside ASCII.
  for (const char* bad : {"", "a b", "http://x.org/<>", "%zz", "caf\xc3\xa9"})
    EXPECT_EQ(NSURL::URLWithString(bad), nullptr) << bad;
  NSURL* url = NSURL::URLWithString("https://example.org/a%20b?q=1");
  ASSERT_NE(url, nullptr);
  // The path is returned unescaped and without the query.
  EXPECT_EQ(url->path(), "/a b");
  EXPECT_FALSE(url->isFileURL());
  // A file path is taken literally, so its percent sign must survive the round trip instead of
  // being read as an escape.
  EXPECT_EQ(NSURL::fileURLWithPath("/x/%y")->path(), "/x/%y");
}

TEST_F(Headless, AHiddenHeldPointerIsWarpedBackAndEachDragStartsFromTheHeldPoint)
{
  RecordingView* view = AddView(NSMakeRect(0, 0, 400, 300));
  driver.MouseDown(100, 100);
  // This position is y up, but warping takes y down from the top of the display, so the loop
  // converts it: for a height of 1080, held.y is 980 and 1080 - 980 gives 100 again.
  const NSPoint held = NSEvent::mouseLocation();
  CGDisplayHideCursor(CGMainDisplayID());
  EXPECT_TRUE(driver.CursorHidden());
  EXPECT_EQ(compat::CursorHideCount(), 1);
  for (int step = 1; step <= 3; ++step)
  {
    driver.MouseDrag(100, 100 + step);  // a real pointer moves one point from where it was held
    // What a locked drag does after each event: the pointer goes back to the held point.
    CGDisplayMoveCursorToPoint(
        CGMainDisplayID(), CGPointMake(held.x, CGDisplayPixelsHigh(CGMainDisplayID()) - held.y));
    // The warp must be visible at once, or the next step would start from the dragged point.
    EXPECT_DOUBLE_EQ(NSEvent::mouseLocation().y, held.y);
  }
  driver.MouseUp(100, 103);
  CGDisplayShowCursor(CGMainDisplayID());
  CGDisplayShowCursor(CGMainDisplayID());  // one show too many changes nothing
  EXPECT_FALSE(driver.CursorHidden());
  EXPECT_EQ(compat::CursorHideCount(), 0);
  EXPECT_EQ(driver.LogOf("warp").size(), 3u);
  // One press, three drags and one release; the warps add no events. Index 3 is thus the last
  // drag, at 103.
  ASSERT_EQ(view->received.size(), 5u);
  EXPECT_DOUBLE_EQ(view->received[3].point.y, 103);  // each step reported where it went
  const auto cursor = driver.LogOf("cursor");
  // One record for hiding and one for showing; the surplus show leaves none.
  ASSERT_EQ(cursor.size(), 2u);
  EXPECT_EQ(cursor[0].fields, "\"shape\":\"default\",\"hidden\":true");
}

TEST_F(Headless, CursorsAreSetByShapeAndPrivateOnesAnswerRespondsToSelector)
{
  NSCursor::_windowResizeNorthSouthCursor()->set();
  EXPECT_EQ(driver.Cursor(), compat::ECursorShape::kResizeNorthSouth);
  NSCursor::pointingHandCursor()->set();
  EXPECT_EQ(driver.LogOf("cursor").back().fields, "\"shape\":\"pointer\",\"hidden\":false");
  EXPECT_TRUE(NSCursor::classRespondsToSelector(sel_registerName("_helpCursor")));
  // The whole selector must match, so a similar name does not count.
  EXPECT_FALSE(NSCursor::classRespondsToSelector(sel_registerName("helpCursorShown")));
  EXPECT_FALSE(NSCursor::classRespondsToSelector(sel_registerName("_setHelpCursor:")));
}

TEST_F(Headless, ViewsHearOfBackingScaleChangesAndOfMovesToAScreenOfAnotherScale)
{
  driver.SetScreens({{CGRectMake(0, 0, 1920, 1080), 1}, {CGRectMake(1920, 0, 2560, 1440), 2}});
  Watcher* view = AddWatcher(NSMakeRect(0, 0, 100, 100));
  driver.SetBackingScale(1.5);
  driver.SetBackingScale(1.5);  // unchanged: no notification
  driver.MoveWindowToScreen(window, 1);
  // The initial scale is not reported, and the repeated 1.5 adds nothing. The move adds 2 because
  // the second screen has that scale.
  EXPECT_EQ(view->scales, (std::vector<double>{1.5, 2}));
  EXPECT_EQ(window->screen(), NSScreen::screens()[1]);
  EXPECT_EQ(NSScreen::mainScreen()->backingScaleFactor(), 2);
  // The window's content sits at the top-left of its new screen.
  EXPECT_DOUBLE_EQ(window->frame().origin.x, 1920);
  // Window origins are at the bottom-left, so a 300 high window touching the top of a 1440 high
  // screen starts at 1140.
  EXPECT_DOUBLE_EQ(window->frame().origin.y, 1440 - 300);
  driver.SetDarkAppearance(true);
  EXPECT_EQ(view->appearanceChanges, 1);
  EXPECT_EQ(view->effectiveAppearance()->name(), NSAppearanceNameDarkAqua);
}

// A view's pixels grow with the square of the scale: one beyond the largest is refused, and a
// screen reporting one (as a window system may) is held to it.
TEST_F(Headless, BackingScalesAreHeldToTheLargest)
{
  Watcher* view = AddWatcher(NSMakeRect(0, 0, 100, 100));
  // NaN needs its own case because comparing it with either limit is false, so a plain range check
  // could let it through.
  for (double scale : {0.0, -1.0, std::nan(""), compat::kMaxBackingScale + 0.5, 100.0})
    EXPECT_FALSE(driver.SetBackingScale(scale)) << scale;
  // A refused scale must not notify the views either.
  EXPECT_TRUE(view->scales.empty());
  // The limit itself is allowed.
  EXPECT_TRUE(driver.SetBackingScale(compat::kMaxBackingScale));
  EXPECT_EQ(window->backingScaleFactor(), compat::kMaxBackingScale);
  // Screens are corrected where a direct request is refused: 100 is cut to the largest scale, NaN
  // and 0 become 1, and 1.5 passes unchanged.
  const struct
  {
    double reported, held;
  } screens[] = {{100, compat::kMaxBackingScale}, {std::nan(""), 1}, {0, 1}, {1.5, 1.5}};
  for (const auto& c : screens)
  {
    driver.SetScreens({{CGRectMake(0, 0, 1920, 1080), c.reported}});
    EXPECT_EQ(window->backingScaleFactor(), c.held) << c.reported;
    EXPECT_EQ(NSScreen::mainScreen()->backingScaleFactor(), c.held) << c.reported;
  }
}

TEST_F(Headless, TooltipsAreAskedOfTheirOwnerAndDropsReachTheViewTakingFiles)
{
  Watcher* view = AddWatcher(NSMakeRect(0, 0, 400, 300));
  // Flipped and filling the window, the view shares the driver's coordinates from the top-left, so
  // the points below need no conversion.
  view->flipped = true;
  view->addToolTipRect(NSMakeRect(10, 10, 20, 20), view, nullptr);
  // Spans 15 to 35 on both axes and the first rectangle 10 to 30, so the point (20, 20) lies in
  // both.
  const NSToolTipTag second = view->addToolTipRect(NSMakeRect(15, 15, 20, 20), view, nullptr);
  EXPECT_EQ(driver.ToolTipAt(20, 20), "tip " + std::to_string(second));  // the later one wins
  EXPECT_EQ(driver.ToolTipAt(100, 100), "");
  view->removeAllToolTips();
  EXPECT_EQ(driver.ToolTipAt(20, 20), "");
  EXPECT_EQ(driver.LogOf("tooltips").size(), 3u);

  EXPECT_FALSE(driver.DropFiles(200, 100, {"/tmp/a.wav"}));  // not registered for file names
  view->registerForDraggedTypes({NSFilenamesPboardType});
  EXPECT_TRUE(driver.DropFiles(200, 100, {"/tmp/a.wav", "/tmp/b.wav"}));
  EXPECT_EQ(view->dropped, "/tmp/a.wav");
  EXPECT_DOUBLE_EQ(view->dropAt.x, 200);
  EXPECT_DOUBLE_EQ(view->dropAt.y, 100);
}

TEST_F(Headless, AnswersNotTakenStayCounted)
{
  driver.QueueMenuAnswer({0});
  driver.QueueTextAnswer("1");
  driver.QueueAlertAnswer(compat::kAlertDefault);
  driver.QueuePanelAnswer("/tmp/x");
  // One answer of each kind is waiting, and the count sums over the kinds. A script can check it
  // for 0 at its end to see that its answers were used.
  EXPECT_EQ(driver.PendingAnswers(), 4u);
}

}  // namespace
