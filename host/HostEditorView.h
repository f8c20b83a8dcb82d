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

}  // namespace host
