#pragma once
// The platform tests' editor test plug-in with both canvas presenters added: its mode button
// (an enumeration) opens the canvas popup menu and its steps button (an integer) the canvas text
// field, so quillotron-host editor --headless can drive them as a user would.

#include "EditorTestPlugin.h"

class CanvasEditorTestPlugin : public EditorTestPlugin
{
public:
  explicit CanvasEditorTestPlugin(const iplug::InstanceInfo& info);  // [main-thread]

  static void BuildLayout(iplug::igraphics::IGraphics* graphics);  // [main-thread]
};
