#pragma once
// AppKit's screens and appearances, as the driver reports them. Every call [main-thread].
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "NSObject.h"

class NSWindow;

class NSScreen : public NSObject
{
public:
  // [main-thread] The driver's screens, the primary first (borrowed; they live as long as the
  // process and follow the driver's configuration).
  static const std::vector<NSScreen*>& screens();
  // [main-thread] The screen of the key window, else the primary one.
  static NSScreen* mainScreen();

  NSRect frame() const { return mFrame; }  // [main-thread] points, y up
  // [main-thread] The driver's scale, held to (0, compat::kMaxBackingScale].
  CGFloat backingScaleFactor() const { return mBackingScale; }

  // Not platform calls: the key window, whose screen is the main one.
  static void compatSetKeyWindow(NSWindow* window);  // [main-thread]
  static void compatForgetWindow(NSWindow* window);  // [main-thread]

  const char* className() const override { return "NSScreen"; }

private:
  NSRect mFrame{};
  CGFloat mBackingScale = 1;
};

extern const std::string NSAppearanceNameAqua;
extern const std::string NSAppearanceNameDarkAqua;

class NSAppearance : public NSObject
{
public:
  // [main-thread] The named appearance (borrowed, lives as long as the process); null when
  // unknown.
  static NSAppearance* appearanceNamed(const std::string& name);
  const std::string& name() const { return mName; }

  // Not a platform call: the system's appearance as the driver reports it. [main-thread]
  static NSAppearance* compatSystemAppearance();

  const char* className() const override { return "NSAppearance"; }

private:
  explicit NSAppearance(const std::string& name) : mName(name) {}
  std::string mName;
};
