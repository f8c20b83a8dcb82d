// Each run-loop timer as a GLib source of its own. GLib never dispatches a source again while it
// dispatches, so a timer never fires inside its own callout; every other timer's source keeps
// being dispatched by the nested loops of menus, dialogs and the clipboard, as the timers of
// AppKit's common modes keep firing there.
#include <cmath>

#include "AppKit.h"
#include "CFArray.h"
#include "CFRunLoop.h"
#include "GtkState.h"

namespace compat
{
namespace
{

using State = GtkDriver::State;

struct TimerSource
{
  GSource source;
  CFRunLoopTimerRef timer;  // retained
  State* state;
};

// Milliseconds until the timer is due (0: due now, or gone and to be removed).
gint Wait(CFRunLoopTimerRef timer)
{
  if (!CFRunLoopTimerIsValid(timer))
    return 0;
  const double seconds = CFRunLoopTimerGetNextFireDate(timer) - CFAbsoluteTimeGetCurrent();
  return seconds <= 0 ? 0 : static_cast<gint>(std::min(std::ceil(seconds * 1000), 1e9));
}

gboolean TimerPrepare(GSource* source, gint* timeout)
{
  *timeout = Wait(reinterpret_cast<TimerSource*>(source)->timer);
  return *timeout == 0;
}

gboolean TimerCheck(GSource* source)
{
  return Wait(reinterpret_cast<TimerSource*>(source)->timer) == 0;
}

gboolean TimerDispatch(GSource* source, GSourceFunc, gpointer)
{
  CFRunLoopTimerRef timer = reinterpret_cast<TimerSource*>(source)->timer;
  if (!CFRunLoopTimerIsValid(timer))
    return G_SOURCE_REMOVE;
  NSAutoreleasePool pool;
  CFCompatRunLoopFireTimer(CFRunLoopGetMain(), timer);
  return G_SOURCE_CONTINUE;  // a finished one-shot timer is no longer valid: removed next time
}

void TimerFinalize(GSource* source)
{
  auto* timer = reinterpret_cast<TimerSource*>(source);
  timer->state->timerSources.erase(timer->timer);
  CFRelease(timer->timer);
}

GSourceFuncs gTimerFuncs = {TimerPrepare,  TimerCheck, TimerDispatch,
                            TimerFinalize, nullptr,    nullptr};

// The source that gives every timer added to the run loop (on any thread) its own source.
struct SyncSource
{
  GSource source;
  State* state;
};

gboolean SyncPrepare(GSource* source, gint* timeout)
{
  *timeout = -1;
  return reinterpret_cast<SyncSource*>(source)->state->timersChanged.load();
}

gboolean SyncCheck(GSource* source)
{
  return reinterpret_cast<SyncSource*>(source)->state->timersChanged.load();
}

gboolean SyncDispatch(GSource* source, GSourceFunc, gpointer)
{
  SyncTimerSources(*reinterpret_cast<SyncSource*>(source)->state);
  return G_SOURCE_CONTINUE;
}

GSourceFuncs gSyncFuncs = {SyncPrepare, SyncCheck, SyncDispatch, nullptr, nullptr, nullptr};

}  // namespace

void SyncTimerSources(State& state)
{
  state.timersChanged = false;
  CFArrayRef timers = CFCompatRunLoopCopyTimers(CFRunLoopGetMain());
  for (CFIndex i = 0; i < CFArrayGetCount(timers); ++i)
  {
    // CF hands out its objects as const pointers.
    auto timer = const_cast<CFRunLoopTimerRef>(
        static_cast<const CFRunLoopTimerImpl*>(CFArrayGetValueAtIndex(timers, i)));
    if (state.timerSources.count(timer))
      continue;
    GSource* source = g_source_new(&gTimerFuncs, sizeof(TimerSource));
    auto* timerSource = reinterpret_cast<TimerSource*>(source);
    CFRetain(timer);
    timerSource->timer = timer;
    timerSource->state = &state;
    g_source_set_name(source, "run-loop timer");
    state.timerSources[timer] = source;
    g_source_attach(source, nullptr);
    g_source_unref(source);  // the context holds it
  }
  CFRelease(timers);
}

void StartTimerSources(State& state)
{
  state.timerSync = g_source_new(&gSyncFuncs, sizeof(SyncSource));
  reinterpret_cast<SyncSource*>(state.timerSync)->state = &state;
  g_source_set_name(state.timerSync, "run-loop timers added");
  g_source_attach(state.timerSync, nullptr);
  state.timersChanged = true;
  g_main_context_wakeup(nullptr);
}

void StopTimerSources(State& state)
{
  if (state.timerSync)
  {
    g_source_destroy(state.timerSync);
    g_source_unref(state.timerSync);
    state.timerSync = nullptr;
  }
  std::vector<GSource*> sources;
  for (auto& [timer, source] : state.timerSources)
    sources.push_back(source);
  for (GSource* source : sources)
    g_source_destroy(source);  // finalised now or when its dispatch returns
}

}  // namespace compat
