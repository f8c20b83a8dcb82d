// A plug-in module in small: it registers a view-factory class by name when it is loaded and
// withdraws it when it is unloaded, as a component's module does with its Cocoa classes.
#include "AppKit.h"

namespace
{

class TestViewFactory : public NSObject, public AUCocoaUIBase
{
public:
  NSView* uiViewForAudioUnit(AudioUnit, NSSize size) override
  {
    auto* view = (new NSView)->initWithFrame(NSMakeRect(0, 0, size.width, size.height));
    return compat::Autorelease(view);
  }
  unsigned interfaceVersion() override { return 0; }
  const char* className() const override { return "TestModule_View"; }
};

NSObject* MakeFactory() { return new TestViewFactory; }

const compat::ClassRegistration
    gRegistration({"TestModule_View", "NSObject", &MakeFactory, {kAUCocoaUIBaseProtocol}});

}  // namespace
