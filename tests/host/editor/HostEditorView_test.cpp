// The host's messages about a unit's editor view name the view class the plug-in gives escaped,
// as they do a path: a name holding an escape sequence shows as \xNN, never acting on a terminal.

#include <gtest/gtest.h>

#include <string>

#include "AppKit.h"
#include "HostEditorView.h"
#include "HostedUnit.h"

namespace
{

// The view class name the fake unit's CocoaUI property gives.
const char* gViewClass = "";

OSStatus GetCocoaUI(void*, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement, void* data,
                    UInt32* size)
{
  if (id != kAudioUnitProperty_CocoaUI || !data || !size || *size < sizeof(AudioUnitCocoaViewInfo))
    return kAudioUnitErr_InvalidProperty;
  AudioUnitCocoaViewInfo info = {};
  info.mCocoaAUViewClass[0] = CFStringCreateWithCString(nullptr, gViewClass, kCFStringEncodingUTF8);
  *static_cast<AudioUnitCocoaViewInfo*>(data) = info;
  return noErr;
}

OSStatus OpenNothing(void*, AudioComponentInstance) { return noErr; }
OSStatus CloseNothing(void*) { return noErr; }

AudioComponentMethod Lookup(SInt16 selector)
{
  return selector == kAudioUnitGetPropertySelect
             ? reinterpret_cast<AudioComponentMethod>(&GetCocoaUI)
             : nullptr;
}

// A unit that answers only its CocoaUI property.
AudioComponentPlugInInterface* ViewNamingFactory(const AudioComponentDescription*)
{
  static AudioComponentPlugInInterface unit = {&OpenNothing, &CloseNothing, &Lookup, nullptr};
  return &unit;
}

class NoViewFactory : public NSObject, public AUCocoaUIBase
{
public:
  NSView* uiViewForAudioUnit(AudioUnit, NSSize) override { return nullptr; }
  unsigned interfaceVersion() override { return 0; }
  const char* className() const override { return "NoViewFactory"; }
};

NSObject* MakeNoViewFactory() { return new NoViewFactory; }

TEST(EditorViewMessages, TheViewClassNameIsEscaped)
{
  const compat::ClassRegistration notAFactory(
      {"Odd\x1B]0;title\x07Object", "NSObject", &MakeNoViewFactory, {}});
  const compat::ClassRegistration noView({"Odd\xC2\x9B"
                                          "2JFactory",
                                          "NSObject",
                                          &MakeNoViewFactory,
                                          {kAUCocoaUIBaseProtocol}});
  struct Case
  {
    const char* viewClass;
    const char* message;
  };
  const Case cases[] = {
      {"Odd\x1B[2JView", "no class named Odd\\x1B[2JView is registered"},
      {"Odd\x1B]0;title\x07Object", "Odd\\x1B]0;title\\x07Object does not adopt AUCocoaUIBase"},
      {"Odd\xC2\x9B"
       "2JFactory",
       "Odd\\xC2\\x9B2JFactory made no view"},
  };
  std::string error;
  auto unit = host::HostedUnit::OpenLinked("ViewNaming", &ViewNamingFactory, nullptr,
                                           host::EntryRoute::kFactory, error);
  ASSERT_TRUE(unit) << error;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.message);
    gViewClass = c.viewClass;
    EXPECT_EQ(host::CreateEditorView(*unit, error), nullptr);
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
