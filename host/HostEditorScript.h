#pragma once
// The script language of "quillotron-host editor": one command per line, "#" at the start of a
// line or after a blank starts a comment; coordinates are window points, origin top-left, y down.
//
//   move X Y | down X Y [right] [shift] [cmd] [alt] [ctrl] [clicks=N] | drag X Y | up X Y
//   wheel X Y DY | key NAME [shift] [cmd] [alt] [ctrl] | type TEXT
//   menu N | menu A/B | menu -1 | text TEXT | text-cancel
//   wait MS | resize W H | scale S | shot FILE.png | params FILE.json | state FILE
//
// Parsing checks every line before anything runs: its words (numbers are whole decimal words), the
// backing scales an editor takes, and waits of at most the longest render, one by one and together.
// The sizes the editor takes are known once it is open; they are checked before the first line
// runs.

#include <cstdint>
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "CocoaDriver.h"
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

// The word a script names a command by ("shot").
const char* CommandName(ScriptCommand::EKind kind);

// The largest script file the editor reads: far more than any script needs, and refused before
// reading a device that never ends.
constexpr uint64_t kMaxScriptBytes = uint64_t{4} << 20;

// Where a line of a script is, as every message about it names it: "NAME:LINE".
std::string ScriptPlace(const std::string& name, int line);

// [main-thread] False with "NAME:LINE: ..." in error (NAME: the script's, as the user gave it) for
// the first line it cannot use; an error quotes a short, escaped excerpt of the word it refuses.
bool ParseEditorScript(const std::string& script, const std::string& name,
                       std::vector<ScriptCommand>& commands, std::string& error);

// What an editor takes from a script or the command line. A unit tells its host nothing of its
// editor's limits, so they are read off the editor as it opens: its graphics object draws at half
// to twice its opening scale, and the editors here size themselves from half to twice their
// opening size (the instrument's: 928 x 683, from 464 x 341 to 1856 x 1366). The view they fill
// spans half to twice its opening frame, at a quarter of a pixel to four pixels per point.
//
// The backing scales (the script's scale, the command's --scale):
constexpr double kMinBackingScale = 0.25;
constexpr double kMaxBackingScale = compat::kMaxBackingScale;  // the model's screens hold no more
// "0.25 to 4", for messages.
std::string BackingScaleRange();

// The sizes, in points, the editor's view takes: half to twice the size it opens at.
struct EditorSizeLimits
{
  NSSize smallest;
  NSSize largest;
};
EditorSizeLimits EditorSizeLimitsFor(NSSize opening);

// [main-thread] False with "NAME:LINE: ..." in error for the first resize outside the limits.
bool CheckScriptSizes(const std::vector<ScriptCommand>& commands, const EditorSizeLimits& limits,
                      const std::string& name, std::string& error);

}  // namespace host
