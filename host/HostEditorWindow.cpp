/*
 * Opens the GTK driver and runs its main loop until a window closes, when the close handler takes
 * the editor down and stops the loop.
 */
#include "HostEditorWindow.h"

#include <glib.h>

#include <cstdio>
#include <string>

namespace host
{

void TitleEditorWindows(const std::string& title) { g_set_application_name(title.c_str()); }

std::unique_ptr<compat::GtkDriver> OpenEditorWindowDriver()
{
  std::string error;
  std::unique_ptr<compat::GtkDriver> driver = compat::GtkDriver::Open(&error);
  if (!driver)
    std::fprintf(stderr,
                 "quillotron-host: %s: the editor needs a desktop (or run it with --headless)\n",
                 error.c_str());
  return driver;
}

bool RunEditorWindow(compat::GtkDriver& driver, const std::function<void()>& close)
{
  // The handler holds references to this call's arguments, so it is removed before returning.
  driver.SetCloseHandler(
      [&](NSWindow*)
      {
        close();
        driver.Stop();
      });
  driver.Run();
  driver.SetCloseHandler(nullptr);
  return true;
}

}  // namespace host
