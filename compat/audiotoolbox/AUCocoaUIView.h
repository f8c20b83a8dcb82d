#pragma once
// The view-factory protocol through which a host asks an AudioUnit for its Cocoa view. A host
// reads the CocoaUI property, looks the named class up (NSClassFromString), makes an instance,
// checks that the class adopts kAUCocoaUIBaseProtocol and reaches this interface with
// dynamic_cast.
#include "AUComponent.h"
#include "CGGeometry.h"

class NSView;

constexpr const char* kAUCocoaUIBaseProtocol = "AUCocoaUIBase";

class AUCocoaUIBase
{
public:
  virtual ~AUCocoaUIBase();
  // [main-thread] The unit's view (autoreleased; the host adds it to a window), or nil.
  virtual NSView* uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) = 0;
  // [main-thread] The protocol version the class implements.
  virtual unsigned interfaceVersion() = 0;
};
