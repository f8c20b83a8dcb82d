/*
 * Wraps a copy of the driver's record as an event, and asks the driver for the pointer's position.
 */
#include "NSEvent.h"

#include "CocoaDriver.h"

NSEvent* NSEvent::compatEventWith(const compat::EventRecord& record)
{
  return compat::Autorelease(new NSEvent(record));
}

NSPoint NSEvent::mouseLocation() { return compat::Driver().PointerLocation(); }
