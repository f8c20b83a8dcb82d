#pragma once
// Names for the hidden temporary files made beside an output: "." and the start of the output's
// name, then a random suffix, so a user who sees one knows what it belongs to, and the name fits
// a folder entry whatever the output's own name.

#include <string>

namespace host::files
{

// [any-thread] A fresh name for a temporary in `folder` ("" for the current one) beside the file
// called `name`, at most 42 bytes long; a name already taken is made again by the caller.
std::string TemporaryName(const std::string& folder, const std::string& name);

}  // namespace host::files
