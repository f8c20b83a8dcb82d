#pragma once
// A headless driver installed for one test, a shown 400 x 300 window, an autorelease pool around
// the test body, and a check that every model object made meanwhile is gone at the end.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppKit.h"
#include "HeadlessDriver.h"

// A view that records what reaches it, in its own coordinates (flipped unless asked otherwise).
class RecordingView : public NSView
{
public:
  struct Received
  {
    std::string what;
    NSPoint point;  // in this view
    NSInteger clicks;
    NSUInteger flags;
    unsigned short keyCode;
    std::u16string characters;
    CGFloat deltaY;  // wheel
  };

  bool flipped = true;
  bool takesKeys = false;  // keys it does not take go on up the chain
  std::vector<Received> received;

  bool isFlipped() const override { return flipped; }
  bool acceptsFirstResponder() override { return true; }
  void mouseDown(NSEvent* e) override { Note("down", e); }
  void mouseUp(NSEvent* e) override { Note("up", e); }
  void mouseDragged(NSEvent* e) override { Note("drag", e); }
  void rightMouseDown(NSEvent* e) override { Note("rdown", e); }
  void rightMouseUp(NSEvent* e) override { Note("rup", e); }
  void rightMouseDragged(NSEvent* e) override { Note("rdrag", e); }
  void mouseMoved(NSEvent* e) override { Note("move", e); }
  void mouseEntered(NSEvent* e) override { Note("enter", e); }
  void mouseExited(NSEvent* e) override { Note("exit", e); }
  void scrollWheel(NSEvent* e) override { Note("wheel", e); }
  void keyDown(NSEvent* e) override
  {
    Note("key", e);
    if (!takesKeys)
      NSView::keyDown(e);
  }
  void keyUp(NSEvent* e) override
  {
    if (!takesKeys)
      NSView::keyUp(e);
  }

  std::vector<std::string> Whats() const
  {
    std::vector<std::string> whats;
    for (const Received& r : received)
      whats.push_back(r.what);
    return whats;
  }

private:
  void Note(const char* what, NSEvent* e)
  {
    received.push_back({what, convertPointFromView(e->locationInWindow(), nullptr), e->clickCount(),
                        e->modifierFlags(), e->keyCode(), e->characters(), e->deltaY()});
  }
};

class CocoaTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mBaseline = CFCompatLiveObjectCount();
    compat::InstallCocoaDriver(&driver);
    mPool.emplace();
    window = (new NSWindow)
                 ->initWithContentRect(NSMakeRect(0, 0, 400, 300), NSWindowStyleMaskTitled,
                                       NSBackingStoreBuffered, false);
    window->makeKeyAndOrderFront(nullptr);
  }

  void TearDown() override
  {
    window->close();
    window->release();
    mPool.reset();
    compat::InstallCocoaDriver(nullptr);
    EXPECT_EQ(CFCompatLiveObjectCount(), mBaseline) << "model objects left alive";
  }

  // A recording view added to the content view (the content view holds it).
  RecordingView* AddView(NSRect frame, NSView* parent = nullptr)
  {
    auto* view = static_cast<RecordingView*>((new RecordingView)->initWithFrame(frame));
    (parent ? parent : window->contentView())->addSubview(view);
    view->release();
    return view;
  }

  compat::HeadlessDriver driver;
  NSWindow* window = nullptr;

private:
  CFIndex mBaseline = 0;
  std::optional<NSAutoreleasePool> mPool;
};
