#pragma once
// The command line of quillotron-host: one table of options and one table of commands, each
// command naming the options it takes. The parser, every command's help and the option errors
// all read these tables, so what a command accepts is what its help lists. Every call
// [main-thread].

#include <string>
#include <utility>
#include <vector>

#include "HostedUnit.h"

namespace host
{

struct HostOptions
{
  std::string mCommand;                      // render, info, state, validate, editor; "" for none
  bool mHelp = false;                        // --help, -h or help: print the usage and stop
  bool mVersion = false;                     // --version: the host's and the plug-in's versions
  std::string mSubCommand;                   // "save" for state
  std::string mPositional;                   // the file of "state save FILE"
  std::string mMidiPath;                     // --midi
  std::string mOutPath;                      // --out
  std::string mStatePath;                    // --state
  std::string mPluginPath;                   // --plugin; the module next to the host when empty
  EntryRoute mRoute = EntryRoute::kFactory;  // --entry factory|component
  double mSampleRate = 48000.0;              // --rate, a whole number of Hz
  int mBlockFrames = 512;                    // --block
  double mTailSeconds = 2.0;                 // --tail
  bool mHasSeed = false;
  unsigned mSeed = 0;                             // --seed
  std::vector<std::pair<int, double>> mSettings;  // --set INDEX=VALUE, in order
  // The editor's own.
  bool mHeadless = false;      // --headless
  bool mLoop = false;          // --loop
  double mBackingScale = 1.0;  // --scale
  std::string mScriptPath;     // --script
  std::string mShotPath;       // --shot
  std::string mLogPath;        // --log
  int mMeasureFrames = 0;      // --measure-redraw
};

// Parses argv; false with a message in error for anything it cannot use. options.mCommand is set
// as far as the command was recognised, so the caller can print that command's usage.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

// The plug-in a host uses when none is named: the bundle folder Quillotron.component in the host's
// build folder, or where `cmake --install` puts it beside an installed host
// (<prefix>/lib/quillotron/).
std::string DefaultPluginPath(const char* argv0);

// Whether an argument asks for the usage ("--help" or "-h").
bool IsHelpFlag(const char* arg);

// A command's help: its usage and one line per option it takes, with the option's default; for
// "" the host's: every command with one line on what it does. defaultPlugin: what the host loads
// when no --plugin is named (DefaultPluginPath).
std::string HostUsage(const std::string& command, const std::string& defaultPlugin);

}  // namespace host
