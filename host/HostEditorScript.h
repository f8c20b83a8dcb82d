#pragma once
// The script language of "quillotron-host editor": one command per line, "#" at the start of a
// line or after a blank starts a comment; coordinates are window points, origin top-left, y down.
//
//   move X Y | down X Y [right] [shift] [cmd] [alt] [ctrl] [clicks=N] | drag X Y | up X Y
//   wheel X Y DY | key NAME [shift] [cmd] [alt] [ctrl] | type TEXT
//   menu N | menu A/B | menu -1 | text TEXT | text-cancel
//   wait MS | resize W H | scale S | shot FILE.png | params FILE.json | state FILE
//
// Parsing checks every line before anything runs.

#include <string>
#include <vector>

#include "NSObject.h"

namespace host
{

struct ScriptCommand
{
  enum class EKind
  {
    kMove,
    kDown,
    kDrag,
    kUp,
    kWheel,
    kKey,
    kType,
    kMenu,
    kText,
    kTextCancel,
    kWait,
    kResize,
    kScale,
    kShot,
    kParams,
    kState,
  };

  int line = 0;
  EKind kind = EKind::kMove;
  double x = 0, y = 0;  // a position; resize: width and height
  double value = 0;     // wheel delta, wait milliseconds, backing scale
  bool right = false;   // down: the right button
  NSUInteger flags = 0;
  int clicks = 0;             // down: 0 counts by the double-click rule
  std::string text;           // key name, typed or answered text, file
  std::vector<int> menuPath;  // item indices down the submenus; empty dismisses
};

// [main-thread] False with "line N: ..." in error for the first line it cannot use.
bool ParseEditorScript(const std::string& script, std::vector<ScriptCommand>& commands,
                       std::string& error);

}  // namespace host
