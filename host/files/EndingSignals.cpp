#include "EndingSignals.h"

#include <pthread.h>

namespace host::files
{

EndingSignalsHeld::EndingSignalsHeld(bool hold)
{
  if (!hold)
    return;
  // SIGPIPE and SIGXFSZ stay out: they answer this thread's own writes, which then fail with
  // EPIPE or EFBIG where the signal is ignored; held, they would arrive after the error instead.
  static constexpr int kEnding[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2};
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : kEnding)
    sigaddset(&ending, signal);
  mHeld = ::pthread_sigmask(SIG_BLOCK, &ending, &mEarlier) == 0;
}

EndingSignalsHeld::~EndingSignalsHeld()
{
  if (mHeld)
    ::pthread_sigmask(SIG_SETMASK, &mEarlier, nullptr);
}

}  // namespace host::files
