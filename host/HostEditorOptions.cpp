// The command line of quillotron-host editor: read by the host's one parser (HostOptions.h), so
// its options, help and errors follow the same rules as every other command's.

#include "HostEditor.h"
#include "HostOptions.h"

namespace host
{

bool ParseEditorOptions(int argc, const char* const* argv, EditorOptions& options,
                        std::string& error)
{
  HostOptions parsed;
  if (!ParseHostOptions(argc, argv, parsed, error))
    return false;
  options.mHelp = parsed.mHelp;
  if (options.mHelp)
    return true;
  options.mPluginPath = parsed.mPluginPath;
  options.mRoute = parsed.mRoute;
  options.mHeadless = parsed.mHeadless;
  options.mLoop = parsed.mLoop;
  options.mBackingScale = parsed.mBackingScale;
  options.mStatePath = parsed.mStatePath;
  options.mMidiPath = parsed.mMidiPath;
  options.mOutPath = parsed.mOutPath;
  options.mSampleRate = parsed.mSampleRate;
  options.mBlockFrames = parsed.mBlockFrames;
  options.mScriptPath = parsed.mScriptPath;
  options.mShotPath = parsed.mShotPath;
  options.mLogPath = parsed.mLogPath;
  options.mMeasureFrames = parsed.mMeasureFrames;
  return true;
}

}  // namespace host
