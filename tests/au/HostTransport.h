#pragma once
// The host's transport functions as a record for the HostCallbacks property: a test's host type
// supplies static Beat, Musical and State functions taking itself as user data.

#include "AudioToolbox.h"

template <class Host>
HostCallbackInfo HostCallbacksOf(Host& host)
{
  HostCallbackInfo callbacks = {};
  callbacks.hostUserData = &host;
  callbacks.beatAndTempoProc = &Host::Beat;
  callbacks.musicalTimeLocationProc = &Host::Musical;
  callbacks.transportStateProc = &Host::State;
  return callbacks;
}
