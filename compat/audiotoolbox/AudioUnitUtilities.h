#pragma once
// AudioUnit events: parameter changes, gestures and property changes that a unit posts with
// AUEventListenerNotify and that hosts (and tests) receive through event listeners.
//
// Where this differs from the platform: events are delivered at once, on the thread that posts
// them, not later on the listener's run loop; the run loop, mode, interval and granularity given
// at creation are kept but not used. A listener may dispose itself, or remove event types, while
// being called: it is not called again afterwards. Disposing a listener on one thread while
// another thread is delivering to it lets a call already under way finish.
#include "AUComponent.h"

typedef UInt32 AudioUnitEventType;
enum : AudioUnitEventType
{
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
  kAudioUnitEvent_PropertyChange = 3,
};

// A parameter ID in an added event type that matches every parameter of the unit.
enum : AudioUnitParameterID
{
  kAUParameterListener_AnyParameter = 0xFFFFFFFF
};

struct AudioUnitEvent
{
  AudioUnitEventType mEventType;
  union
  {
    AudioUnitParameter mParameter;  // the three parameter event types
    AudioUnitProperty mProperty;    // property changes
  } mArgument;
};

typedef struct AUListenerImpl* AUEventListenerRef;

// Called with the listener's user data, the object given when the event type was added, the
// event, a host time (0 here) and, for value changes, the parameter's value read from the unit.
typedef void (*AUEventListenerProc)(void* userData, void* object, const AudioUnitEvent* event,
                                    UInt64 eventHostTime, AudioUnitParameterValue parameterValue);

extern "C"
{

  // [main-thread]
  OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, CFRunLoopRef runLoop,
                                 CFStringRef runLoopMode, Float32 notificationInterval,
                                 Float32 valueChangeGranularity, AUEventListenerRef* listener);
  // [main-thread] Listens for events equal to this one (same type, unit, ID, scope and element;
  // kAUParameterListener_AnyParameter matches every parameter). Adding the same pair twice keeps one.
  OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object,
                                       const AudioUnitEvent* event);
  OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object,
                                          const AudioUnitEvent* event);
  // [main-thread]
  OSStatus AUListenerDispose(AUEventListenerRef listener);
  // [any-thread] Delivers the event to every matching listener except the sending listener, and
  // except registrations made with the sending object (when that is not NULL). -50 for a NULL event.
  OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject,
                                 const AudioUnitEvent* event);

}  // extern "C"
