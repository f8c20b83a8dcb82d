#include "IPlugAUViewFactory.h"

#include "AudioToolbox.h"
#include "IPlugAU.h"

namespace iplug
{

namespace
{
// The private property through which the factory finds the plug-in object behind a unit.
constexpr AudioUnitPropertyID kPlugInObjectPropertyID = static_cast<AudioUnitPropertyID>(-101);
}  // namespace

NSObject* IPlugAUViewFactory::init()
{
  mPlug = nullptr;
  return NSObject::init();
}

NSView* IPlugAUViewFactory::uiViewForAudioUnit(AudioUnit unit, NSSize)
{
  void* object = nullptr;
  UInt32 size = sizeof(object);
  if (AudioUnitGetProperty(unit, kPlugInObjectPropertyID, kAudioUnitScope_Global, 0, &object,
                           &size) != noErr)
    return nullptr;
  // The property answers with the IPlugAU as its handler sees itself; the editor delegate is a
  // base class of it, reached by a static cast.
  mPlug = static_cast<IPlugAU*>(object);
  if (!mPlug || !mPlug->mHasEditor)
    return nullptr;
  igraphics::IGEditorDelegate* delegate = mPlug;
  return static_cast<NSView*>(delegate->OpenEditorView(nullptr));
}

std::string IPlugAUViewFactory::description() const
{
  std::string text = mClassName;
  for (char& c : text)
  {
    if (c == '_')
      c = ' ';
  }
  return text;
}

compat::ClassRecord ViewFactoryClassRecord(const char* className, NSObject* (*create)())
{
  return {className, "NSObject", create, {kAUCocoaUIBaseProtocol}};
}

}  // namespace iplug
