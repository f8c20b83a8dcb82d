#pragma once
// AppKit colours (device RGB, components 0 to 1) and the shared colour panel. The panel is not
// modal: it shows, and whenever the user picks a colour its action is sent to its target with
// the panel as sender. The target is not retained (as on the platform): an owner that goes away
// clears it or closes the panel. Colours are [any-thread]; the panel is [main-thread].
#include "NSObject.h"

typedef double CGFloat;

class NSColor : public NSObject
{
public:
  // [any-thread] A new autoreleased colour; components are clamped to 0...1.
  static NSColor* colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
  CGFloat redComponent() const { return mRed; }
  CGFloat greenComponent() const { return mGreen; }
  CGFloat blueComponent() const { return mBlue; }
  CGFloat alphaComponent() const { return mAlpha; }
  const char* className() const override { return "NSColor"; }

private:
  CGFloat mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 1;
};

class NSColorPanel : public NSObject
{
public:
  // [main-thread] The one panel, made on first use (borrowed; it lives as long as the process).
  static NSColorPanel* sharedColorPanel();
  static bool sharedColorPanelExists();  // [main-thread]

  // [main-thread] Plain properties.
  void setTarget(NSObject* target) { mTarget = target; }
  NSObject* target() const { return mTarget; }
  void setAction(SEL action) { mAction = action; }
  SEL action() const { return mAction; }
  void setShowsAlpha(bool) {}         // accepted and ignored
  void setColor(NSColor* color);      // its components are kept
  NSColor* color() const;             // [main-thread] autoreleased
  void orderFront(NSObject* sender);  // [main-thread] shows it
  void close();                       // [main-thread]

  // Not a platform call: the driver reports the user's pick. The colour is kept and the action
  // sent, while the panel is shown. [main-thread]
  void compatUserChoseColor(NSColor* color);

  const char* className() const override { return "NSColorPanel"; }

private:
  NSObject* mTarget = nullptr;
  SEL mAction = nullptr;
  bool mVisible = false;
  // Kept as components, so the process-wide panel holds no object of its own.
  CGFloat mComponents[4] = {1, 1, 1, 1};
};
