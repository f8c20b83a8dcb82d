/*
 * Keeps one process-wide list of listeners with the events each registered for, and calls the
 * matching ones as soon as an event is posted. A post copies the matching registrations under the
 * mutex, releases it, reads the parameter value if one is needed, then calls the listeners whose
 * registration still stands. The list owns the listeners through shared pointers; the handles
 * given to callers are plain pointers. Callbacks run without the mutex held, so they can add,
 * remove or dispose.
 */
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "AudioUnitUtilities.h"

struct AUListenerImpl
{
  struct Registration
  {
    void* object;
    AudioUnitEvent event;
  };

  AUEventListenerProc proc;
  void* userData;
  std::vector<Registration> registrations;  // guarded by the registry's mutex
  // Set under the mutex but read without it in the delivery loop, hence atomic.
  std::atomic<bool> disposed{false};
};

namespace
{

std::mutex gMutex;
// Allocated once and never deleted, so static destruction at exit does not take the list away.
// Callers hold gMutex.
std::vector<std::shared_ptr<AUListenerImpl>>& Listeners()
{
  static auto* listeners = new std::vector<std::shared_ptr<AUListenerImpl>>;
  return *listeners;
}

bool IsParameterEvent(AudioUnitEventType type)
{
  // Parameter types are 0 to 2 and a property change is 3; the answer decides which member of the
  // event's union is read.
  return type <= kAudioUnitEvent_EndParameterChangeGesture;
}

// Whether a registered event (`want`) covers a posted one (`have`).
bool Covers(const AudioUnitEvent& want, const AudioUnitEvent& have)
{
  if (want.mEventType != have.mEventType)
    return false;
  if (IsParameterEvent(want.mEventType))
  {
    const AudioUnitParameter& w = want.mArgument.mParameter;
    const AudioUnitParameter& h = have.mArgument.mParameter;
    // The wildcard counts only on the `want` side: want any, have 5 matches, but want 5, have any
    // does not.
    return w.mAudioUnit == h.mAudioUnit && w.mScope == h.mScope && w.mElement == h.mElement &&
           (w.mParameterID == kAUParameterListener_AnyParameter ||
            w.mParameterID == h.mParameterID);
  }
  const AudioUnitProperty& w = want.mArgument.mProperty;
  const AudioUnitProperty& h = have.mArgument.mProperty;
  return w.mAudioUnit == h.mAudioUnit && w.mPropertyID == h.mPropertyID && w.mScope == h.mScope &&
         w.mElement == h.mElement;
}

// Covering in both directions means equality, so a wildcard registration and one for ID 5 stay
// distinct and are removed separately.
bool Same(const AUListenerImpl::Registration& r, void* object, const AudioUnitEvent& event)
{
  return r.object == object && Covers(r.event, event) && Covers(event, r.event);
}

// Takes gMutex, which is not recursive, so the caller must not hold it.
bool StillRegistered(const AUListenerImpl& listener, void* object, const AudioUnitEvent& event)
{
  std::lock_guard lock(gMutex);
  for (const auto& r : listener.registrations)
  {
    if (Same(r, object, event))
      return true;
  }
  return false;
}

}  // namespace

OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, CFRunLoopRef, CFStringRef,
                               Float32, Float32, AUEventListenerRef* listener)
{
  if (!proc || !listener)
    return paramErr;
  auto created =
      std::shared_ptr<AUListenerImpl>(new (std::nothrow) AUListenerImpl{proc, userData, {}});
  if (!created)
    return paramErr;
  std::lock_guard lock(gMutex);
  Listeners().push_back(created);
  *listener = created.get();
  return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object,
                                     const AudioUnitEvent* event)
{
  if (!listener || !event)
    return paramErr;
  std::lock_guard lock(gMutex);
  for (const auto& r : listener->registrations)
  {
    if (Same(r, object, *event))
      return noErr;
  }
  listener->registrations.push_back({object, *event});
  return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object,
                                        const AudioUnitEvent* event)
{
  if (!listener || !event)
    return paramErr;
  std::lock_guard lock(gMutex);
  auto& registrations = listener->registrations;
  for (auto it = registrations.begin(); it != registrations.end(); ++it)
  {
    if (Same(*it, object, *event))
    {
      registrations.erase(it);
      return noErr;
    }
  }
  return paramErr;
}

OSStatus AUListenerDispose(AUEventListenerRef listener)
{
  if (!listener)
    return paramErr;
  std::lock_guard lock(gMutex);
  auto& listeners = Listeners();
  for (auto it = listeners.begin(); it != listeners.end(); ++it)
  {
    if (it->get() == listener)
    {
      // Set before the erase, which may drop the last reference and free the listener.
      listener->disposed = true;
      listeners.erase(it);  // deliveries under way hold their own reference
      return noErr;
    }
  }
  return paramErr;
}

OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject,
                               const AudioUnitEvent* event)
{
  if (!event)
    return paramErr;
  struct Delivery
  {
    // Shared ownership keeps the listener alive if a callback disposes it; the copied registration
    // survives changes to its vector.
    std::shared_ptr<AUListenerImpl> listener;
    AUListenerImpl::Registration registration;
  };
  std::vector<Delivery> deliveries;
  {
    std::lock_guard lock(gMutex);
    for (const auto& listener : Listeners())
    {
      if (listener.get() == sendingListener)
        continue;
      for (const auto& r : listener->registrations)
      {
        // A listener registered under one object for both the wildcard and ID 5 gets two calls
        // when 5 changes.
        if ((sendingObject && r.object == sendingObject) || !Covers(r.event, *event))
          continue;
        deliveries.push_back({listener, r});
      }
    }
  }
  AudioUnitParameterValue value = 0;
  // Read once, after the lock is released and only if there is someone to tell. Deliveries share
  // this value even if an earlier callback changes the parameter.
  if (event->mEventType == kAudioUnitEvent_ParameterValueChange && !deliveries.empty())
  {
    const AudioUnitParameter& p = event->mArgument.mParameter;
    if (AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value) != noErr)
    {
      value = 0;
    }
  }
  for (const Delivery& d : deliveries)
  {
    // An earlier delivery may have disposed this listener or removed its registration.
    if (d.listener->disposed ||
        !StillRegistered(*d.listener, d.registration.object, d.registration.event))
    {
      continue;
    }
    d.listener->proc(d.listener->userData, d.registration.object, event, 0, value);
  }
  return noErr;
}
