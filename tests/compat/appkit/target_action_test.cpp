// Target/action: timers on the run loop, menu items, the colour panel and notifications all
// reach their target through performSelector.
#include "compat/CocoaFixture.h"

namespace
{

// A target that counts its actions and keeps the last sender.
class Target : public NSView
{
public:
  // Selector names in order of arrival, from timers, menus, panels and notifications alike.
  std::vector<std::string> actions;
  std::vector<double> times;  // virtual ms of each timer action
  // Not retained, so it may be followed only while something else keeps the sender alive;
  // comparing the pointer needs no such care.
  NSObject* lastSender = nullptr;
  // Invalidated from inside its own action once stopAfter firings have been noted. Null lets the
  // timer run on.
  NSTimer* timerToStop = nullptr;
  // The default 0 never matches, since the current firing is already in times when the two are
  // compared.
  int stopAfter = 0;

  // Selectors are interned, so == is enough. Menus that enable their own items rely on this answer
  // too, so a new action has to be listed here before such an item can be chosen.
  bool respondsToSelector(SEL selector) const override
  {
    return selector == sel_registerName("onTimer:") || selector == sel_registerName("onPick:") ||
           selector == sel_registerName("frameDidChange:") || NSView::respondsToSelector(selector);
  }
  // Records a selector it responds to and returns true for handled; others go to the base class.
  // The firing time is stored before the stop check, so stopAfter 3 stops on the third firing and
  // not on a fourth.
  bool performSelector(SEL selector, NSObject* argument) override
  {
    if (!respondsToSelector(selector))
      return NSView::performSelector(selector, argument);
    actions.push_back(sel_getName(selector));
    lastSender = argument;
    if (selector == sel_registerName("onTimer:"))
    {
      times.push_back(CFCompatSteadyMilliseconds());
      if (timerToStop && static_cast<int>(times.size()) == stopAfter)
        timerToStop->invalidate();
    }
    return true;
  }
};

class TargetAction : public CocoaTest
{
protected:
  // The caller owns the one reference and must release it. The target sits in no view, so nothing
  // else keeps it alive.
  Target* MakeTarget() { return static_cast<Target*>((new Target)->initWithFrame(NSRect{})); }
};

TEST_F(TargetAction, ARepeatingTimerFiresOnVirtualTimeAndHoldsItsTargetUntilInvalidated)
{
  Target* target = MakeTarget();
  // This only makes the timer; it cannot fire until it is added to the run loop below. The
  // interval is in seconds, so 0.02 is 20 ms.
  NSTimer* timer =
      NSTimer::timerWithTimeInterval(0.02, target, sel_registerName("onTimer:"), nullptr, true);
  NSRunLoop::currentRunLoop()->addTimer(timer, NSRunLoopCommonModes);
  target->timerToStop = timer;
  target->stopAfter = 3;
  const double start = CFCompatSteadyMilliseconds();
  // One reference is the test's and one is the timer's.
  EXPECT_EQ(target->retainCount(), 2u);  // the timer holds it
  // Runs 100 ms of virtual time. Without the stop in the action, a fourth firing would come at 80
  // ms.
  driver.RunFor(0.1);
  // Fired at 20, 40 and 60 ms of virtual time, then invalidated itself from its action; the
  // animation clock moved with the run loop's.
  ASSERT_EQ(target->times.size(), 3u);
  EXPECT_DOUBLE_EQ(target->times[0] - start, 20);
  EXPECT_DOUBLE_EQ(target->times[2] - start, 60);
  EXPECT_EQ(target->lastSender, timer);
  // The clock covers the whole 100 ms, although the last timer was gone after 60.
  EXPECT_DOUBLE_EQ(CFCompatSteadyMilliseconds() - start, 100);
  EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), 0);
  EXPECT_EQ(target->retainCount(), 1u);  // the invalidated timer let it go
  target->release();
}

TEST_F(TargetAction, TimersFireInFireDateOrderAndAOneShotTimerOnce)
{
  Target* a = MakeTarget();
  Target* b = MakeTarget();
  NSTimer* repeating =
      NSTimer::scheduledTimerWithTimeInterval(0.03, a, sel_registerName("onTimer:"), nullptr, true);
  // The result is not kept because a timer that does not repeat needs no invalidating after it has
  // fired.
  NSTimer::scheduledTimerWithTimeInterval(0.05, b, sel_registerName("onTimer:"), nullptr, false);
  driver.RunFor(0.1);
  EXPECT_EQ(a->times.size(), 3u);  // 30, 60, 90
  ASSERT_EQ(b->times.size(), 1u);
  // The single firing at 50 ms has to fall between the repeating timer's first two, at 30 and 60
  // ms.
  EXPECT_GT(b->times[0], a->times[0]);
  EXPECT_LT(b->times[0], a->times[1]);
  // A repeating timer holds its target until invalidated. Left running, it would keep "a" alive
  // and fail the fixture's live object check.
  repeating->invalidate();
  a->release();
  b->release();
}

TEST_F(TargetAction, AChosenMenuItemSendsItsActionToItsTargetBeforeThePopUpReturns)
{
  Target* target = MakeTarget();
  auto* menu = (new NSMenu)->initWithTitle("");
  // With automatic enabling on, the menu would work out each item's state from its target, and the
  // setEnabled(false) below would not decide it.
  menu->setAutoenablesItems(false);
  menu->addItemWithTitle("One", sel_registerName("onPick:"), "")->setTarget(target);
  // Takes index 1, which gives One 0, Two 2 and Off 3, the numbers used in the queued answers.
  menu->addItem(NSMenuItem::separatorItem());
  NSMenuItem* two = menu->addItemWithTitle("Two", sel_registerName("onPick:"), "");
  two->setTarget(target);
  NSMenuItem* off = menu->addItemWithTitle("Off", sel_registerName("onPick:"), "");
  off->setTarget(target);
  off->setEnabled(false);

  // Queued beforehand because the pop-up call does not return until the choice is made.
  driver.QueueMenuAnswer({2});
  // True means an item was chosen and its action was sent.
  EXPECT_TRUE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(5, 6), window->contentView()));
  EXPECT_EQ(target->actions, (std::vector<std::string>{"onPick:"}));
  EXPECT_EQ(target->lastSender, two);
  EXPECT_EQ(menu->indexOfItem(two), 2);  // separators count
  // A disabled item or a separator cannot be chosen, whatever the answer says.
  driver.QueueMenuAnswer({3});
  EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(5, 6), window->contentView()));
  driver.QueueMenuAnswer({1});
  EXPECT_FALSE(menu->popUpMenuPositioningItem(nullptr, NSMakePoint(5, 6), window->contentView()));
  EXPECT_EQ(target->actions.size(), 1u);
  menu->release();
  target->release();
}

// Automatic enabling is left on here. The three items cover a target that responds, a target that
// does not know the action, and an action with no target at all; only the first is enabled.
TEST_F(TargetAction, AutoenabledItemsNeedATargetThatResponds)
{
  Target* target = MakeTarget();
  auto* menu = (new NSMenu)->initWithTitle("");
  NSMenuItem* answered = menu->addItemWithTitle("a", sel_registerName("onPick:"), "");
  answered->setTarget(target);
  NSMenuItem* unknown = menu->addItemWithTitle("b", sel_registerName("noSuchAction:"), "");
  unknown->setTarget(target);
  NSMenuItem* orphan = menu->addItemWithTitle("c", sel_registerName("onPick:"), "");
  EXPECT_TRUE(menu->compatItemIsEnabled(answered));
  EXPECT_FALSE(menu->compatItemIsEnabled(unknown));
  EXPECT_FALSE(menu->compatItemIsEnabled(orphan));
  menu->release();
  target->release();
}

TEST_F(TargetAction, TheColourPanelSendsPicksToItsTargetOnlyWhileShown)
{
  Target* target = MakeTarget();
  NSColorPanel* panel = NSColorPanel::sharedColorPanel();
  EXPECT_TRUE(NSColorPanel::sharedColorPanelExists());
  panel->setTarget(target);
  panel->setAction(sel_registerName("onPick:"));
  // A refused pick must also send nothing, which the count of exactly one action after the next
  // pick confirms.
  EXPECT_FALSE(driver.ChooseColor(1, 0, 0, 1));  // not shown yet
  panel->orderFront(nullptr);
  // The arguments are red, green, blue and alpha. Each value is exact in binary, so the components
  // can be compared without rounding.
  EXPECT_TRUE(driver.ChooseColor(0.5, 0.25, 1, 0.75));
  ASSERT_EQ(target->actions.size(), 1u);
  EXPECT_EQ(target->lastSender, panel);
  NSColor* color = panel->color();
  EXPECT_DOUBLE_EQ(color->redComponent(), 0.5);
  EXPECT_DOUBLE_EQ(color->alphaComponent(), 0.75);
  panel->close();
  EXPECT_FALSE(driver.ChooseColor(0, 0, 0, 1));
  EXPECT_EQ(target->actions.size(), 1u);
  // The panel is shared and not owned by this test, so it must not keep pointing at a target that
  // is about to be released.
  panel->setTarget(nullptr);
  target->release();
}

TEST_F(TargetAction, FrameChangesArePostedToObserversUntilTheyStopObserving)
{
  Target* target = MakeTarget();
  RecordingView* view = AddView(NSMakeRect(0, 0, 10, 10));
  NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
  // Passing the view as the last argument limits the observer to that view's notifications, so the
  // content view's resize below is not heard.
  center->addObserver(target, sel_registerName("frameDidChange:"), NSViewFrameDidChangeNotification,
                      view);
  view->setFrameSize(NSMakeSize(20, 10));
  view->setFrameSize(NSMakeSize(20, 10));                     // no change, no notification
  window->contentView()->setFrameSize(NSMakeSize(300, 300));  // another object's
  ASSERT_EQ(target->actions, (std::vector<std::string>{"frameDidChange:"}));
  // The sender of a notification action is the notification itself; the view that changed is found
  // through its object().
  auto* notification = dynamic_cast<NSNotification*>(target->lastSender);
  ASSERT_NE(notification, nullptr);
  EXPECT_EQ(notification->object(), view);
  // Done before the target is released, so the centre is not left with an observer that no longer
  // exists.
  center->removeObserver(target);
  // The width really changes, from 20 to 30, so the unchanged action count shows that the removal
  // worked.
  view->setFrameSize(NSMakeSize(30, 10));
  EXPECT_EQ(target->actions.size(), 1u);
  target->release();
}

}  // namespace
