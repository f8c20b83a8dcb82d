#pragma once
// What a command must not write over: its other outputs, and everything the run reads (the files
// its options name, the plug-in's module and the bundle folder around it). Checked before
// anything is written. [main-thread]

#include <vector>

#include "HostOptions.h"
#include "SameFile.h"

namespace host
{

// The outputs (in the order they are given) against each other, the inputs and the plug-in the
// options load; 2 after saying which output would overwrite what, 0 when none would.
int RefuseOverwrites(const HostOptions& options, const std::vector<files::OptionPath>& outputs,
                     std::vector<files::OptionPath> inputs);

}  // namespace host
