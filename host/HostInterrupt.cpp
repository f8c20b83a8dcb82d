#include "HostInterrupt.h"

#include <csignal>
#include <cstdio>

namespace host
{

namespace
{

volatile std::sig_atomic_t sCaught = 0;
struct sigaction sEarlier[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void Catch(int signal) { sCaught = signal; }

}  // namespace

InterruptCatcher::InterruptCatcher()
{
  sCaught = 0;
  struct sigaction action = {};
  action.sa_handler = &Catch;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;  // a second signal ends the process at once
  for (int i = 0; i < 2; ++i)
    sigaction(kSignals[i], &action, &sEarlier[i]);
}

InterruptCatcher::~InterruptCatcher()
{
  for (int i = 0; i < 2; ++i)
    sigaction(kSignals[i], &sEarlier[i], nullptr);
}

int InterruptCatcher::Caught() { return sCaught; }

int InterruptCatcher::Report()
{
  std::fprintf(stderr, "quillotron-host: interrupted\n");
  return 128 + sCaught;
}

}  // namespace host
