#pragma once
// The editor test plug-in made in process, a headless driver installed for one test with a shown
// window of the editor's size, an autorelease pool around the test body, and a check that every
// model object made meanwhile is gone at the end.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppKit.h"
#include "EditorTestPlugin.h"
#include "HeadlessDriver.h"
#include "IGraphicsMac.h"
#include "IGraphicsView.h"

namespace iplug::igraphics::test
{

// Objects the model keeps for the whole process, made before a test takes its baseline.
inline void MakeProcessObjects()
{
  NSCursor::arrowCursor();
  for (NSCursor* (*get)() :
       {&NSCursor::IBeamCursor, &NSCursor::crosshairCursor, &NSCursor::pointingHandCursor,
        &NSCursor::operationNotAllowedCursor, &NSCursor::resizeUpCursor,
        &NSCursor::resizeLeftRightCursor, &NSCursor::resizeUpDownCursor,
        &NSCursor::busyButClickableCursor, &NSCursor::_windowResizeNorthCursor,
        &NSCursor::_windowResizeNorthWestSouthEastCursor,
        &NSCursor::_windowResizeNorthEastSouthWestCursor, &NSCursor::_windowResizeEastWestCursor,
        &NSCursor::_windowResizeNorthSouthCursor, &NSCursor::_helpCursor,
        &NSCursor::compatMoveCursor})
    get();
  MTLCreateSystemDefaultDevice();
  NSColorPanel::sharedColorPanel();
  NSPasteboard::generalPasteboard();
  NSWorkspace::sharedWorkspace();
  NSRunLoop::currentRunLoop();
  NSNotificationCenter::defaultCenter();
  NSAnimationContext::currentContext();
  NSAppearance::appearanceNamed(NSAppearanceNameAqua);
  NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua);
}

// A shown window of that content size (owned by the caller).
inline NSWindow* ShownWindow(CGFloat width, CGFloat height)
{
  NSWindow* window =
      (new NSWindow)
          ->initWithContentRect(NSMakeRect(0, 0, width, height), NSWindowStyleMaskTitled,
                                NSBackingStoreBuffered, false);
  window->makeKeyAndOrderFront(nullptr);
  return window;
}

class EditorFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MakeProcessObjects();
    mBaseline = CFCompatLiveObjectCount();
    compat::InstallCocoaDriver(&driver);
    mPool.emplace();
    window = ShownWindow(EditorTestPlugin::kWidth, EditorTestPlugin::kHeight);
    plug = std::make_unique<EditorTestPlugin>(InstanceInfo{});
  }

  void TearDown() override
  {
    plug.reset();  // closes an editor still open
    window->close();
    window->release();
    mPool.reset();
    compat::InstallCocoaDriver(nullptr);
    EXPECT_EQ(CFCompatLiveObjectCount(), mBaseline) << "model objects left alive";
  }

  // Opens the editor as a host does and puts its view into the window.
  IGraphicsView* Open()
  {
    auto* view = static_cast<IGraphicsView*>(plug->OpenEditorView(nullptr));
    if (view)
      window->contentView()->addSubview(view);
    return view;
  }
  IGraphicsMac* Graphics() const { return static_cast<IGraphicsMac*>(plug->GetUI()); }
  // The view in the window, or null.
  IGraphicsView* ShownView() const
  {
    const auto& views = window->contentView()->subviews();
    return views.empty() ? nullptr : dynamic_cast<IGraphicsView*>(views.front());
  }
  double Normalized(int paramIdx) const { return plug->GetParam(paramIdx)->GetNormalized(); }
  // Advances the virtual clock by whole frames of the editor's 60 per second.
  void Ticks(int n) { driver.RunFor(n / 60.0 + 1e-6); }

  compat::HeadlessDriver driver;
  NSWindow* window = nullptr;
  std::unique_ptr<EditorTestPlugin> plug;

private:
  CFIndex mBaseline = 0;
  std::optional<NSAutoreleasePool> mPool;
};

// Centre of one of the layout's rectangles.
inline float CentreX(const float (&r)[4]) { return (r[0] + r[2]) / 2; }
inline float CentreY(const float (&r)[4]) { return (r[1] + r[3]) / 2; }

}  // namespace iplug::igraphics::test
