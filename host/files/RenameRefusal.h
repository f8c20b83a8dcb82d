#pragma once
// What a rename over a file would refuse, told before anything is written: a run must not render
// for an hour and then be refused at its last step. A file that cannot be replaced is rewritten
// in place instead (OutputFile.h).

#include <sys/stat.h>

namespace host::files
{

// [main-thread] True when renaming a new file over `file` (open, with its status `info`) in
// `folder` (open, O_RDONLY or O_PATH) would be refused: the folder is sticky and the file is
// neither this user's nor the folder owner's, and the process lacks CAP_FOWNER; the file is a
// mount point (a file bind-mounted over the path); the file is immutable or append-only; or the
// folder is (it then lets no name go: FolderKeepsEveryName).
bool RenameCannotReplace(int file, const struct stat& info, int folder);

// [main-thread] True when nothing in the folder can be removed or renamed (it is append-only or
// immutable), so a named temporary made there could never be removed again.
bool FolderKeepsEveryName(int folder);

}  // namespace host::files
