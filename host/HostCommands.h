#pragma once
// The commands of quillotron-host; each returns the process's exit status.

#include <memory>

#include "HostOptions.h"

namespace host
{

// The most audio one command renders: far beyond any song, it refuses absurd files and scripts.
constexpr double kMaxRenderSeconds = 24.0 * 3600.0;

int RunRender(const HostOptions& options);     // render
int RunInfo(const HostOptions& options);       // info
int RunStateSave(const HostOptions& options);  // state save
int RunValidate(const HostOptions& options);   // validate

// Opens the unit the options name; null after saying why on standard error.
std::unique_ptr<HostedUnit> OpenUnitOrSay(const HostOptions& options);
// Sets the --set parameters; 1 with a message when the plug-in refuses one.
int ApplySettings(HostedUnit& unit, const HostOptions& options);
// Restores a state file written by "state save"; 1 with a message when it is damaged or foreign.
int RestoreStateFile(HostedUnit& unit, const std::string& path);
// Writes the unit's state as "state save" does; 1 with a message when it cannot.
int SaveStateFile(HostedUnit& unit, const std::string& path);

}  // namespace host
