#pragma once
// Text printed on standard output or standard error (the host's messages and summaries, and what
// the plug-in or a library prints there) never goes into an output written through the same file
// (`--out /dev/stdout | program`, `--out /dev/stderr 2> out.wav`): it goes to the other stream,
// or to neither when outputs write both.

#include <string>
#include <vector>

#include "OutputFile.h"

namespace host::files
{

// [main-thread] Once the command's outputs are open, before anything is written: points the
// standard stream an output shares its file with at the other one, or both at /dev/null when each
// shares a file with an output. False with a message when /dev/null cannot be opened.
bool KeepTextOffOutputs(const std::vector<const OutputFile*>& outputs, std::string& error);

}  // namespace host::files
