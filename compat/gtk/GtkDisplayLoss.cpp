// The X server going away under a running process (killed, the session ended). GDK's own handler
// exits silently; a person then sees the host vanish without a word.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "GtkState.h"

namespace compat
{
namespace
{

std::function<void()> sLastWords;  // the host's, run before the process ends

// Xlib calls this once the connection is broken and ends the process if it returns: nothing of
// the window system can be reached any more, so nothing of it is closed; the process ends once
// the host has finished its files.
int DisplayLost(Display* display)
{
  const char* program = g_get_prgname();
  std::fprintf(stderr, "%s: lost the connection to the display %s\n", program ? program : "compat",
               DisplayString(display));
  if (sLastWords)
    std::exchange(sLastWords, nullptr)();
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

void EndOnDisplayLoss() { XSetIOErrorHandler(DisplayLost); }

void GtkDriver::SetDisplayLostHandler(std::function<void()> handler)
{
  sLastWords = std::move(handler);
}

}  // namespace compat
