/*
 * Obtains a unit's editor view and keeps a host window fitted to it. CreateEditorView gets the
 * factory's class name through ReadEditorViewInfo, looks the class up, makes an instance and asks
 * it for the view; a step that fails leaves a message and ends in null. EditorWindowSizer then
 * registers for the view's frame changes with the notification center, which reach performSelector
 * and from there Fit.
 */
#include "HostEditorView.h"

#include "AudioToolbox.h"
#include "CoreFoundation.h"
#include "PrintablePath.h"

namespace host
{

namespace
{

// Registration, dispatch and respondsToSelector all take the selector from here, so they can't
// disagree on its name.
SEL FrameDidChangeSelector() { return sel_registerName("viewFrameDidChange:"); }

// Gives an empty string for null and for text that doesn't fit the buffer with its terminator. The
// CFString isn't released here.
std::string Text(CFStringRef string)
{
  char text[1024] = {};
  return string && CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8) ? text : "";
}

}  // namespace

bool ReadEditorViewInfo(HostedUnit& unit, EditorViewInfo& info, std::string& error)
{
  AudioUnitCocoaViewInfo cocoa = {};
  UInt32 size = sizeof(cocoa);
  const OSStatus status =
      unit.GetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &cocoa, &size);
  if (status != noErr)
  {
    error = "the unit has no Cocoa view (CocoaUI property: status " + std::to_string(status) + ")";
    return false;
  }
  // A location that can't be turned into a path only leaves bundlePath unset; the class name is
  // what the caller can't do without.
  UInt8 path[4096] = {};
  if (cocoa.mCocoaAUViewBundleLocation &&
      CFURLGetFileSystemRepresentation(cocoa.mCocoaAUViewBundleLocation, true, path, sizeof path))
    info.bundlePath = reinterpret_cast<const char*>(path);
  info.className = Text(cocoa.mCocoaAUViewClass[0]);
  // The property's objects belong to the caller.
  if (cocoa.mCocoaAUViewBundleLocation)
    CFRelease(cocoa.mCocoaAUViewBundleLocation);
  // Released only now that both values are copied into info, and before the check below, so the
  // early return leaks nothing.
  if (cocoa.mCocoaAUViewClass[0])
    CFRelease(cocoa.mCocoaAUViewClass[0]);
  if (info.className.empty())
  {
    error = "the unit's CocoaUI property names no view class";
    return false;
  }
  return true;
}

NSView* CreateEditorView(HostedUnit& unit, std::string& error)
{
  EditorViewInfo info;
  if (!ReadEditorViewInfo(unit, info, error))
    return nullptr;
  // The bundle's module is loaded already (the unit came from it), so its classes are registered.
  // The name is the plug-in's: a message prints it escaped, as a path.
  const std::string shown = files::PrintablePath(info.className);
  Class cls = NSClassFromString(info.className);
  if (!cls)
  {
    error = "no class named " + shown + " is registered";
    return nullptr;
  }
  if (!class_conformsToProtocol(cls, kAUCocoaUIBaseProtocol))
  {
    error = shown + " does not adopt " + kAUCocoaUIBaseProtocol;
    return nullptr;
  }
  NSObject* object = class_createInstance(cls);
  // A class can pass the protocol check by name and still not be an AUCocoaUIBase in C++; the cast
  // then gives null, which ends as "made no view".
  auto* factory = object ? dynamic_cast<AUCocoaUIBase*>(object->init()) : nullptr;
  NSView* view = factory ? factory->uiViewForAudioUnit(unit.Unit(), NSMakeSize(0, 0)) : nullptr;
  if (object)
    object->release();
  if (!view)
    error = shown + " made no view";
  return view;
}

EditorWindowSizer* EditorWindowSizer::Make(NSView* view, NSWindow* window)
{
  auto* sizer = new EditorWindowSizer(view, window);
  // Passing the view as the object limits the notifications to this view's own.
  NSNotificationCenter::defaultCenter()->addObserver(sizer, FrameDidChangeSelector(),
                                                     NSViewFrameDidChangeNotification, view);
  return sizer;
}

void EditorWindowSizer::Stop() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

bool EditorWindowSizer::performSelector(SEL selector, NSObject* argument)
{
  // Other selectors go to the base class, as they do in respondsToSelector.
  if (selector != FrameDidChangeSelector())
    return NSObject::performSelector(selector, argument);
  Fit();
  return true;
}

bool EditorWindowSizer::respondsToSelector(SEL selector) const
{
  return selector == FrameDidChangeSelector() || NSObject::respondsToSelector(selector);
}

void EditorWindowSizer::Fit()
{
  const NSSize size = mView->frame().size;
  NSView* content = mWindow->contentView();
  // The window is resized only when the sizes differ, so a view that merely moved just gets its
  // origin put back.
  if (content && !CGSizeEqualToSize(content->frame().size, size))
    mWindow->setContentSize(size);
  // The content's y goes up: origin 0 is its top-left once it has the view's height.
  mView->setFrameOrigin(NSMakePoint(0, 0));
}

}  // namespace host
