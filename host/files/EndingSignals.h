#pragma once
// The signals that a shell, a terminal or a user sends to end a process and that a program may
// catch. A file's finish runs with them held, so that none of them ends the process between the
// last write and the file taking its name; they arrive once it is done.

#include <csignal>

namespace host::files
{

class EndingSignalsHeld
{
public:
  // [any-thread] Holds the signals for the calling thread when hold is true; does nothing else.
  explicit EndingSignalsHeld(bool hold = true);
  ~EndingSignalsHeld();  // the thread's earlier signal mask again
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
  bool mHeld = false;
  sigset_t mEarlier = {};
};

}  // namespace host::files
