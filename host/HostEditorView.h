#pragma once
// How a host gets a unit's editor: it reads the CocoaUI property (a bundle and a view-factory
// class name), finds the class by name in the class registry, makes a factory, checks that it
// adopts the view-factory protocol and asks it for the view, then lets the factory go.
// Every call [main-thread].

#include <string>

#include "AppKit.h"
#include "HostedUnit.h"

namespace host
{

struct EditorViewInfo
{
  std::string bundlePath;  // the bundle folder the property names
  std::string className;   // the view-factory class
};

// The unit's CocoaUI property; false with a message in error when it has none.
bool ReadEditorViewInfo(HostedUnit& unit, EditorViewInfo& info, std::string& error);

// The unit's editor view at its own size (it belongs to the editor: the host adds it to a window
// and ends the editor by removing it), or null with a message in error.
NSView* CreateEditorView(HostedUnit& unit, std::string& error);

// Keeps a host window's content at its editor view's size, as a host does for an editor that
// resizes itself (its corner grip): on each frame change of the view the window's content takes
// the view's size and the view stays at the content's top-left.
class EditorWindowSizer : public NSObject
{
public:
  // A new sizer (one reference, owned by the caller) observing `view` in `window`: neither is
  // retained, so Stop before either goes.
  static EditorWindowSizer* Make(NSView* view, NSWindow* window);
  void Stop();  // stops observing; safe to repeat

  bool performSelector(SEL selector, NSObject* argument) override;
  bool respondsToSelector(SEL selector) const override;
  const char* className() const override { return "EditorWindowSizer"; }

private:
  EditorWindowSizer(NSView* view, NSWindow* window) : mView(view), mWindow(window) {}
  void Fit();

  NSView* mView;
  NSWindow* mWindow;
};

}  // namespace host
