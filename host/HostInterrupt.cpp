#include "HostInterrupt.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <utility>

#include "UnfinishedFiles.h"

namespace host
{

namespace
{

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCount = static_cast<int>(std::size(kSignals));

// Lock-free, so the handler may read and set it on any thread.
std::atomic<int> sCaught{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction sEarlier[kCount];
bool sInstalled[kCount] = {};

void Catch(int signal)
{
  int none = 0;
  if (sCaught.compare_exchange_strong(none, signal))
    return;
  files::RemoveUnfinishedFiles();
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // Blocked while this handler runs: it ends the process as the handler returns.
  raise(signal);
}

bool IsDefault(const struct sigaction& action)
{
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

}  // namespace

InterruptCatcher::InterruptCatcher()
{
  sCaught = 0;
  struct sigaction action = {};
  action.sa_handler = &Catch;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals)
    sigaddset(&action.sa_mask, signal);  // one handler at a time per thread
  action.sa_flags = 0;                   // no SA_RESTART, no SA_RESETHAND
  for (int i = 0; i < kCount; ++i)
    sInstalled[i] = sigaction(kSignals[i], nullptr, &sEarlier[i]) == 0 && IsDefault(sEarlier[i]) &&
                    sigaction(kSignals[i], &action, nullptr) == 0;
}

InterruptCatcher::~InterruptCatcher()
{
  for (int i = 0; i < kCount; ++i)
    if (std::exchange(sInstalled[i], false))
      sigaction(kSignals[i], &sEarlier[i], nullptr);
}

int InterruptCatcher::Caught() { return sCaught.load(); }

int InterruptCatcher::Report()
{
  std::fprintf(stderr, "quillotron-host: interrupted\n");
  return 128 + sCaught.load();
}

void IgnoreFileSizeSignal()
{
  struct sigaction current = {};
  if (sigaction(SIGXFSZ, nullptr, &current) == 0 && IsDefault(current))
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace host
