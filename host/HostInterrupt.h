#pragma once
// How a run ends by a signal. Ctrl-C (SIGINT), SIGTERM and a terminal that closes (SIGHUP) stop a
// command at its next step: it leaves its outputs whole (a file it writes is finished, or removed
// with the earlier file kept) and exits with 128 plus the signal's number, as a shell reports a
// process the signal ended. The handler is installed without SA_RESTART, so that a call blocked on
// something that may never come (the open of a FIFO no one reads) returns EINTR and the command
// ends there.
//
// Only a signal whose disposition is the default is caught: one the host was started with ignored
// stays ignored (a shell starts `cmd &` with SIGINT and SIGQUIT ignored). SIGQUIT (Ctrl-\) is never
// caught: it is the user's way to end the process at once (and dump its core where allowed).
//
// A second signal while the first is being handled ends the process at once, for a command that no
// longer reaches its next step (a plug-in that hangs, a write to a reader that stopped reading):
// the handler first removes the temporaries the writers have named (files::RemoveUnfinishedFiles),
// then the signal ends the process with its default action, so the exit status still names it.
// The handler may run on any thread. A temporary it removes while the writer puts it in place
// fails the rename or has already taken the path: the earlier file or the whole new one stays,
// never a hidden one.

namespace host
{

// While one exists, SIGINT, SIGTERM and SIGHUP (where their disposition was the default) are
// caught instead of ending the process.
class InterruptCatcher
{
public:
  InterruptCatcher();   // [main-thread]
  ~InterruptCatcher();  // [main-thread] the earlier dispositions again
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  // [any-thread] The first signal caught, or 0.
  static int Caught();
  // [main-thread] Says "interrupted" on standard error; the exit status for the signal caught.
  static int Report();
};

// [main-thread] Once, at the start: a write past the file-size limit (ulimit -f) fails with EFBIG
// and the writer's message, instead of SIGXFSZ ending the process without a word (where its
// disposition was the default).
void IgnoreFileSizeSignal();

}  // namespace host
