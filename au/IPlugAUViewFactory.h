#pragma once
// The Cocoa view-factory class a host finds by the name in the CocoaUI property: it reaches the
// plug-in object behind the host's AudioUnit through the private plug-in-object property and asks
// its editor delegate to open the editor. A module registers it under its view-class name when it
// loads (IPLUG_AU_VIEW_FACTORY), beside its entry points.

#include <string>

#include "AppKit.h"

namespace iplug
{

class IPlugAU;

class IPlugAUViewFactory : public NSObject, public AUCocoaUIBase
{
public:
  explicit IPlugAUViewFactory(const char* className) : mClassName(className) {}

  NSObject* init() override;  // [main-thread]
  // [main-thread] The editor's view (owned by the editor; the host adds it to its window), or nil
  // when the unit does not answer the plug-in-object property or has no editor. The preferred
  // size is ignored: the editor opens at its own (possibly remembered) size.
  NSView* uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize) override;
  unsigned interfaceVersion() override { return 0; }  // [main-thread]
  // [any-thread] The class name with blanks for underscores: "Quillotron View".
  std::string description() const override;
  const char* className() const override { return mClassName.c_str(); }

  IPlugAU* mPlug = nullptr;  // borrowed: the plug-in object found for the unit

private:
  std::string mClassName;
};

// [any-thread] The class record a module registers for its view factory.
compat::ClassRecord ViewFactoryClassRecord(const char* className, NSObject* (*create)());

}  // namespace iplug

// Registers the module's view-factory class under VIEW_CLASS while the module is loaded.
#define IPLUG_AU_VIEW_FACTORY(VIEW_CLASS)                                                          \
  namespace                                                                                        \
  {                                                                                                \
  NSObject* MakeViewFactory() { return new iplug::IPlugAUViewFactory(VIEW_CLASS); }                \
  const compat::ClassRegistration                                                                  \
      gViewFactoryRegistration(iplug::ViewFactoryClassRecord(VIEW_CLASS, &MakeViewFactory));       \
  }
