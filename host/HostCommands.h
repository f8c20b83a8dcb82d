#pragma once
// The commands of quillotron-host; each returns the process's exit status. Every call
// [main-thread].

#include <memory>
#include <string>
#include <vector>

#include "HostOptions.h"

namespace host::files
{
class OutputFile;
}

namespace host
{

// Every command plays a unit with one stereo output.
constexpr UInt32 kRenderedChannels = 2;

// The most audio one command renders: far beyond any song, it refuses absurd files and scripts.
constexpr double kMaxRenderSeconds = 24.0 * 3600.0;

int RunRender(const HostOptions& options);     // render
int RunInfo(const HostOptions& options);       // info
int RunStateSave(const HostOptions& options);  // state save
int RunValidate(const HostOptions& options);   // validate
int RunVersion(const HostOptions& options);    // --version
int RunEditor(const HostOptions& options);     // editor

// Says why on standard error, as every message of the host: "quillotron-host: " first.
void Say(const std::string& message);

// Opens the unit the options name; null after saying why on standard error.
std::unique_ptr<HostedUnit> OpenUnitOrSay(const HostOptions& options);
// A unit ready to play, as every command that renders sets it up: --seed, then the unit opened,
// given the rate and block size with a stereo output, the --state file restored, the --set values
// applied and the unit initialized. Null after saying why.
std::unique_ptr<HostedUnit> SetUpUnit(const HostOptions& options);
// The plug-in's name: its module's, which its entry points are named after, whatever the folder
// around it is called.
std::string PluginNameOf(const HostOptions& options);
// The unit's parameter ids, in its order; false when it lists none or the list cannot be read.
bool ParameterIds(HostedUnit& unit, std::vector<AudioUnitParameterID>& ids);
// Sets the --set parameters; 1 with a message when a parameter does not exist or is refused.
int ApplySettings(HostedUnit& unit, const HostOptions& options);
// Restores a state file written by "state save"; 1 with a message when it is damaged or foreign.
int RestoreStateFile(HostedUnit& unit, const std::string& path);
// Writes the unit's state as "state save" does into the output opened at path (named in
// messages), and finishes it; false with a message in error when it cannot, the output then
// abandoned.
bool SaveStateFile(HostedUnit& unit, files::OutputFile& output, const std::string& path,
                   std::string& error);
// Says on standard error when QUILLOTRON_RENDER_PATH names no path, or one this processor does
// not run, and which path the instrument takes instead (it ignores such a value).
void SayRenderPathChoice();

}  // namespace host
