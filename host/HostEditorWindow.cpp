#include "HostEditorWindow.h"

#include <cstdio>
#include <string>

namespace host
{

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
