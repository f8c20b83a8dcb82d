/*
 * Walks an event along the responder chain by recursion: each default method calls the same method
 * on the next responder, so an override stops the walk simply by not calling its base. Only the
 * two key methods have a fallback where the chain ends.
 */
#include "NSResponder.h"

#include "CocoaDriver.h"
#include "NSEvent.h"

// Mouse events that reach the end of the chain are dropped; keys go on to the host.
#define COMPAT_PASS_ON(method)                                                                     \
  void NSResponder::method(NSEvent* event)                                                         \
  {                                                                                                \
    if (mNextResponder)                                                                            \
      mNextResponder->method(event);                                                               \
  }
COMPAT_PASS_ON(mouseDown)
COMPAT_PASS_ON(mouseUp)
COMPAT_PASS_ON(mouseDragged)
COMPAT_PASS_ON(rightMouseDown)
COMPAT_PASS_ON(rightMouseUp)
COMPAT_PASS_ON(rightMouseDragged)
COMPAT_PASS_ON(mouseMoved)
COMPAT_PASS_ON(mouseEntered)
COMPAT_PASS_ON(mouseExited)
COMPAT_PASS_ON(scrollWheel)
#undef COMPAT_PASS_ON

void NSResponder::keyDown(NSEvent* event)
{
  // Only the last responder in the chain takes the else branch, so the driver hears of an
  // unhandled key once.
  if (mNextResponder)
    mNextResponder->keyDown(event);
  else
    compat::Driver().KeyNotHandled(event);
}

void NSResponder::keyUp(NSEvent* event)
{
  if (mNextResponder)
    mNextResponder->keyUp(event);
  else
    compat::Driver().KeyNotHandled(event);
}
