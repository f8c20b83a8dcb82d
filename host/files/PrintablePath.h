#pragma once
// A path as a message prints it: whole, but with every byte that could act on a terminal or is
// not text written as \xNN, so a file named with an escape sequence or stray bytes shows as what
// it is rather than moving the cursor or recolouring the screen.

#include <string>

namespace host::files
{

// [any-thread] The path with each control byte (C0, DEL and the C1 controls U+0080 to U+009F),
// each byte of invalid UTF-8 and each backslash written as \xNN; valid UTF-8 text stays as it is.
std::string PrintablePath(const std::string& path);

// [any-thread] The one form every failed write is said in: "cannot write PATH: reason", the path
// printable.
std::string CannotWrite(const std::string& path, const std::string& reason);

}  // namespace host::files
