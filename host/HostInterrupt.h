#pragma once
// Ctrl-C (SIGINT) and SIGTERM while a command runs: the command stops at its next step, leaves its
// outputs whole (a file it writes is finished or removed, never left half-written) and exits with
// 128 plus the signal's number, as the shell reports a process the signal ended.

namespace host
{

// While one exists, SIGINT and SIGTERM are caught instead of ending the process; a second one
// ends it as before (for a command that no longer reaches its next step).
class InterruptCatcher
{
public:
  InterruptCatcher();   // [main-thread]
  ~InterruptCatcher();  // [main-thread] the earlier handlers again
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  // [any-thread] The signal caught (SIGINT or SIGTERM), or 0.
  static int Caught();
  // [main-thread] Says "interrupted" on standard error; the exit status for the signal caught.
  static int Report();
};

}  // namespace host
