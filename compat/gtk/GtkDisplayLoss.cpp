// The X server going away under a running process (killed, the session ended). GDK's own handler
// exits silently; a person then sees the host vanish without a word.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "GtkState.h"

namespace compat
{
namespace
{

// Xlib calls this once the connection is broken and ends the process if it returns: nothing of
// the window system can be reached any more, so nothing is closed; the process ends at once.
int DisplayLost(Display* display)
{
  const char* program = g_get_prgname();
  std::fprintf(stderr, "%s: lost the connection to the display %s\n", program ? program : "compat",
               DisplayString(display));
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

void EndOnDisplayLoss() { XSetIOErrorHandler(DisplayLost); }

}  // namespace compat
