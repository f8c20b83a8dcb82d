#pragma once
// quillotron-host editor without --headless: the GTK driver shows the editor in a real window on
// the desktop. Every call [main-thread].

#include <functional>
#include <memory>

#include "GtkDriver.h"

namespace host
{

// The window driver on the desktop's display; null after saying why (no display to open).
std::unique_ptr<compat::GtkDriver> OpenEditorWindowDriver();

// Runs the main loop until the user closes the window: `close` then takes the editor down.
// True (a closed window is the editor's normal end).
bool RunEditorWindow(compat::GtkDriver& driver, const std::function<void()>& close);

}  // namespace host
