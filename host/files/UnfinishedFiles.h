#pragma once
// Named temporary files that a writer has made and not yet put in place. Whatever ends the
// process before the writer does (a second Ctrl-C, a signal during the finish) removes them first
// from its signal handler, so that no hidden file is left beside the user's.

namespace host::files
{

// [main-thread] Remembers a temporary's path; false when the table is full or the path too long
// (the caller then goes on without the safety net).
bool AddUnfinishedFile(const char* path);
// [main-thread] Forgets a path once its file is in place or removed.
void ForgetUnfinishedFile(const char* path);
// [any-thread] Async-signal-safe: removes every file still remembered.
void RemoveUnfinishedFiles();

}  // namespace host::files
