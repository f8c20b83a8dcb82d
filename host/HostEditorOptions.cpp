// The command line of quillotron-host editor.

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "HostEditor.h"
#include "HostOptions.h"

namespace host
{

bool ParseEditorOptions(int argc, const char* const* argv, EditorOptions& options,
                        std::string& error)
{
  // The command's own --help wins over everything else on its line, as for the other commands.
  for (int i = 2; i < argc; ++i)
    if (IsHelpFlag(argv[i]))
    {
      options.mHelp = true;
      return true;
    }
  for (int i = 2; i < argc; ++i)
  {
    const std::string flag = argv[i];
    if (flag == "--headless" || flag == "--loop")
    {
      (flag == "--headless" ? options.mHeadless : options.mLoop) = true;
      continue;
    }
    if (i + 1 >= argc)
    {
      error = "option " + flag + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(value, &end);
    const bool numeric = end != value && !*end && !errno && std::isfinite(number);
    if (flag == "--plugin")
      options.mPluginPath = value;
    else if (flag == "--entry" &&
             (!std::strcmp(value, "factory") || !std::strcmp(value, "component")))
      options.mRoute =
          !std::strcmp(value, "factory") ? EntryRoute::kFactory : EntryRoute::kComponent;
    else if (flag == "--scale" && numeric && number > 0 && number <= 4)
      options.mBackingScale = number;
    else if (flag == "--state")
      options.mStatePath = value;
    else if (flag == "--midi")
      options.mMidiPath = value;
    else if (flag == "--out")
      options.mOutPath = value;
    else if (flag == "--rate" && numeric && number >= 8000 && number <= 384000)
      options.mSampleRate = number;
    else if (flag == "--block" && numeric && number >= 1 && number <= 4096 &&
             number == std::floor(number))
      options.mBlockFrames = static_cast<int>(number);
    else if (flag == "--script")
      options.mScriptPath = value;
    else if (flag == "--shot")
      options.mShotPath = value;
    else if (flag == "--log")
      options.mLogPath = value;
    else if (flag == "--measure-redraw" && numeric && number >= 1 && number <= 100000 &&
             number == std::floor(number))
      options.mMeasureFrames = static_cast<int>(number);
    else
    {
      error = "option " + flag + " does not take '" + value + "'";
      return false;
    }
  }
  // A script, its shots and its log drive the headless window; a person drives the real one.
  if (!options.mHeadless && (!options.mScriptPath.empty() || !options.mShotPath.empty() ||
                             !options.mLogPath.empty() || options.mMeasureFrames))
  {
    error = "--script, --shot, --log and --measure-redraw need --headless";
    return false;
  }
  if (options.mPluginPath.empty())
    options.mPluginPath = DefaultPluginPath(argv[0]);
  return true;
}

}  // namespace host
