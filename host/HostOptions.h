#pragma once
// The command line of quillotron-host.

#include <string>
#include <utility>
#include <vector>

#include "HostedUnit.h"

namespace host
{

struct HostOptions
{
  std::string mCommand;                      // render, info, state, validate; "" for all
  bool mHelp = false;                        // --help, -h or help: print the usage and stop
  std::string mSubCommand;                   // "save" for state
  std::string mPositional;                   // the file of "state save FILE"
  std::string mMidiPath;                     // --midi
  std::string mOutPath;                      // --out
  std::string mStatePath;                    // --state
  std::string mPluginPath;                   // --plugin; the module next to the host when empty
  EntryRoute mRoute = EntryRoute::kFactory;  // --entry factory|component
  double mSampleRate = 48000.0;              // --rate
  int mBlockFrames = 512;                    // --block
  double mTailSeconds = 2.0;                 // --tail
  bool mHasSeed = false;
  unsigned mSeed = 0;                             // --seed
  std::vector<std::pair<int, double>> mSettings;  // --set INDEX=VALUE, in order
};

// Parses argv; false with a message in error for anything it cannot use.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

// The module a host uses when none is named: Quillotron.component in the host's build folder, or
// where `cmake --install` puts it beside an installed host (<prefix>/lib/quillotron/).
std::string DefaultPluginPath(const char* argv0);

// Whether an argument asks for the usage ("--help" or "-h").
bool IsHelpFlag(const char* arg);

// The usage of one command, or of all for "".
std::string HostUsage(const std::string& command = "");

}  // namespace host
