#pragma once
// quillotron-host editor: opens a unit's editor in a headless window, runs a script against it
// while the unit renders, and saves frames, parameter values, state and a log of what the editor
// asked of the platform and what the host heard from the unit. Without --headless the editor
// opens in a real window (HostEditorWindow.h) and runs, rendering in real time, until closed.

#include <string>

#include "HostedUnit.h"

namespace host
{

struct EditorOptions
{
  std::string mPluginPath;  // --plugin; the module next to the host when empty
  EntryRoute mRoute = EntryRoute::kFactory;
  bool mHeadless = false;  // --headless; else a real window on the desktop
  bool mHelp = false;      // --help or -h: print the usage and do nothing else
  bool mLoop = false;      // --loop: the MIDI file plays again from its start when it ends
  double mBackingScale = 1.0;
  std::string mStatePath;
  std::string mMidiPath;
  std::string mOutPath;
  double mSampleRate = 48000.0;
  int mBlockFrames = 512;
  std::string mScriptPath;
  std::string mShotPath;
  std::string mLogPath;
  int mMeasureFrames = 0;  // --measure-redraw N, after the script
};

// Parses the arguments after "editor"; false with a message in error.
bool ParseEditorOptions(int argc, const char* const* argv, EditorOptions& options,
                        std::string& error);

// Runs the command; the process's exit status.
int RunEditor(int argc, const char* const* argv);

}  // namespace host
