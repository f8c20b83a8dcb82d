// Event routing through the window, the responder chain, tracking areas and coordinate
// conversion between views.
#include "compat/CocoaFixture.h"

namespace
{

class ResponderChain : public CocoaTest
{
};

TEST_F(ResponderChain, UnhandledKeysWalkUpToTheHostAndHandledOnesStop)
{
  RecordingView* outer = AddView(NSMakeRect(0, 0, 400, 300));
  RecordingView* inner = AddView(NSMakeRect(10, 10, 100, 100), outer);
  ASSERT_TRUE(window->makeFirstResponder(inner));
  driver.Key("x");
  EXPECT_EQ(inner->Whats(), (std::vector<std::string>{"key"}));
  EXPECT_EQ(outer->Whats(), (std::vector<std::string>{"key"}));
  ASSERT_EQ(driver.LogOf("key").size(), 2u);  // down and up reached the host
  EXPECT_NE(driver.LogOf("key")[0].fields.find("\"keyCode\":7"), std::string::npos);

  outer->takesKeys = true;
  driver.Key("x");
  EXPECT_EQ(outer->received.size(), 2u);
  EXPECT_EQ(driver.LogOf("key").size(), 2u);  // nothing more reached the host
}

TEST_F(ResponderChain, AViewLeavingTheWindowStopsBeingFirstResponder)
{
  RecordingView* view = AddView(NSMakeRect(0, 0, 100, 100));
  ASSERT_TRUE(window->makeFirstResponder(view));
  view->retain();
  view->removeFromSuperview();
  EXPECT_EQ(window->firstResponder(), window);
  driver.Key("x");
  EXPECT_TRUE(view->received.empty());
  view->release();
}

TEST_F(ResponderChain, APressAndItsDragsAndReleaseGoToThePressedViewEvenOutsideIt)
{
  RecordingView* left = AddView(NSMakeRect(0, 0, 200, 300));
  RecordingView* right = AddView(NSMakeRect(200, 0, 200, 300));
  driver.MouseDown(100, 100);
  driver.MouseDrag(300, 100);
  driver.MouseDrag(500, 100);  // outside the window
  driver.MouseUp(300, 100);
  EXPECT_EQ(left->Whats(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_TRUE(right->received.empty());
  EXPECT_EQ(window->firstResponder(), left);  // the press made it first responder
  // Moves reach the view under the pointer, once the window accepts them.
  driver.MouseMove(300, 100);
  window->setAcceptsMouseMovedEvents(true);
  driver.MouseMove(300, 100);
  EXPECT_EQ(right->Whats(), (std::vector<std::string>{"move"}));
  // A release with no press goes to the view under it; nothing breaks.
  driver.MouseUp(300, 100);
  EXPECT_EQ(right->Whats(), (std::vector<std::string>{"move", "up"}));
}

// A view that leaves the window from its own press, as an editor closed by a click does.
class ClosingView : public NSView
{
public:
  static inline std::vector<std::string> heard;
  bool acceptsFirstResponder() override { return true; }
  void mouseDown(NSEvent*) override
  {
    heard.push_back("down");
    removeFromSuperview();  // the last reference goes once the window is done with the event
  }
  void mouseDragged(NSEvent*) override { heard.push_back("drag"); }
  void mouseUp(NSEvent*) override { heard.push_back("up"); }
  void mouseExited(NSEvent*) override { heard.push_back("exit"); }
};

TEST_F(ResponderChain, AViewThatLeavesDuringItsPressHearsNothingMore)
{
  ClosingView::heard.clear();
  auto* view =
      static_cast<ClosingView*>((new ClosingView)->initWithFrame(NSMakeRect(0, 0, 100, 100)));
  auto* area = (new NSTrackingArea)->initWithRect(view->bounds(), 0x481, view, nullptr);
  view->addTrackingArea(area);
  area->release();
  window->contentView()->addSubview(view);
  view->release();
  driver.MouseMove(50, 250);
  driver.MouseDown(50, 250);
  driver.MouseDrag(300, 100);
  driver.MouseUp(300, 100);
  driver.Key("Escape");
  EXPECT_EQ(ClosingView::heard, (std::vector<std::string>{"down"}));
  EXPECT_EQ(window->firstResponder(), window);
}

TEST_F(ResponderChain, TrackingAreasHearEnterAndExitAlsoDuringADragWhenAsked)
{
  RecordingView* view = AddView(NSMakeRect(100, 100, 100, 100));
  RecordingView* other = AddView(NSMakeRect(300, 100, 50, 50));
  auto* always = (new NSTrackingArea)->initWithRect(view->bounds(), 0x481, view, nullptr);
  auto* notInDrags =
      (new NSTrackingArea)
          ->initWithRect(other->bounds(), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways,
                         other, nullptr);
  view->addTrackingArea(always);
  other->addTrackingArea(notInDrags);
  always->release();
  notInDrags->release();

  driver.MouseMove(150, 150);
  driver.MouseDown(150, 150);
  driver.MouseDrag(320, 170);  // leaves `view` and crosses `other` with the button held
  driver.MouseUp(320, 170);    // released over `other`
  driver.MouseMove(10, 10);
  EXPECT_EQ(view->Whats(), (std::vector<std::string>{"enter", "down", "exit", "drag", "up"}));
  EXPECT_EQ(other->Whats(), (std::vector<std::string>{"enter", "exit"}));

  // A removed area is forgotten by the window: no exit to an owner that no longer tracks it.
  driver.MouseMove(150, 150);
  view->removeTrackingArea(always);
  driver.MouseMove(10, 10);
  EXPECT_EQ(view->Whats().back(), "enter");
}

TEST_F(ResponderChain, PointsConvertBetweenFlippedAndUnflippedViewsAndTheWindow)
{
  RecordingView* flipped = AddView(NSMakeRect(100, 50, 200, 100));      // y up in the content view
  RecordingView* child = AddView(NSMakeRect(20, 10, 40, 30), flipped);  // y down in `flipped`
  child->flipped = false;
  // The child's own bottom-left corner, in the window: x 120, top of flipped at 150, child's
  // bottom 40 below that.
  const NSPoint origin = child->convertPointToView(NSMakePoint(0, 0), nullptr);
  EXPECT_DOUBLE_EQ(origin.x, 120);
  EXPECT_DOUBLE_EQ(origin.y, 110);
  const NSPoint inFlipped = flipped->convertPointFromView(NSMakePoint(0, 0), child);
  EXPECT_DOUBLE_EQ(inFlipped.x, 20);
  EXPECT_DOUBLE_EQ(inFlipped.y, 40);
  const NSPoint back = child->convertPointFromView(origin, nullptr);
  EXPECT_DOUBLE_EQ(back.x, 0);
  EXPECT_DOUBLE_EQ(back.y, 0);
  // Window and screen: the window's content sits at the screen's top-left.
  const NSRect onScreen = window->convertRectToScreen(NSMakeRect(10, 20, 1, 1));
  EXPECT_DOUBLE_EQ(onScreen.origin.x, 10);
  EXPECT_DOUBLE_EQ(onScreen.origin.y, 1080 - 300 + 20);
  EXPECT_DOUBLE_EQ(window->convertRectFromScreen(onScreen).origin.y, 20);
}

}  // namespace
