#pragma once
// quillotron-host editor without --headless: the GTK driver shows the editor in a real window on
// the desktop. Every call [main-thread].

#include <functional>
#include <memory>
#include <string>

#include "GtkDriver.h"

namespace host
{

// Titles the windows the driver opens (GTK takes a window's default title from the application's
// name). Once per process, before the driver opens.
void TitleEditorWindows(const std::string& title);

// The window driver on the desktop's display; null after saying why (no display to open).
std::unique_ptr<compat::GtkDriver> OpenEditorWindowDriver();

// Runs the main loop until the user closes the window: `close` then takes the editor down.
// True (a closed window is the editor's normal end).
bool RunEditorWindow(compat::GtkDriver& driver, const std::function<void()>& close);

}  // namespace host
