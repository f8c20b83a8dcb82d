/*
 * Mirrors the driver's screens and system appearance in objects that live as long as the process.
 * Screen data is refreshed by each call to screens(), not pushed by the driver; the key window
 * recorded here decides which screen is the main one.
 */
#include "NSScreen.h"

#include "CocoaDriver.h"
#include "NSWindow.h"

namespace
{
NSWindow* gKeyWindow = nullptr;  // not retained: windows forget themselves when they close
}

const std::vector<NSScreen*>& NSScreen::screens()
{
  static auto* screens = new std::vector<NSScreen*>;
  const std::vector<compat::ScreenInfo> infos = compat::Driver().Screens();
  while (screens->size() < infos.size())
  {
    // Screens are matched to the driver's list by index and refreshed in place below, so a listed
    // screen's borrowed pointer shows the new frame after the next call.
    auto* screen = new NSScreen;
    screen->MakeImmortal();
    screens->push_back(screen);
  }
  screens->resize(std::max<size_t>(infos.size(), 1));  // spare screens stay alive, unlisted
  for (size_t i = 0; i < infos.size(); ++i)
  {
    (*screens)[i]->mFrame = infos[i].frame;
    (*screens)[i]->mBackingScale = compat::HeldBackingScale(infos[i].backingScale);
  }
  return *screens;
}

NSScreen* NSScreen::mainScreen() { return gKeyWindow ? gKeyWindow->screen() : screens().front(); }

void NSScreen::compatSetKeyWindow(NSWindow* window) { gKeyWindow = window; }

void NSScreen::compatForgetWindow(NSWindow* window)
{
  // A window other than the key one can close without changing the main screen.
  if (gKeyWindow == window)
    gKeyWindow = nullptr;
}

const std::string NSAppearanceNameAqua = "NSAppearanceNameAqua";
const std::string NSAppearanceNameDarkAqua = "NSAppearanceNameDarkAqua";

NSAppearance* NSAppearance::appearanceNamed(const std::string& name)
{
  // Built once, on first use, so equal names give the same pointer.
  static NSAppearance* const aqua = []
  {
    auto* a = new NSAppearance(NSAppearanceNameAqua);
    a->MakeImmortal();
    return a;
  }();
  static NSAppearance* const dark = []
  {
    auto* a = new NSAppearance(NSAppearanceNameDarkAqua);
    a->MakeImmortal();
    return a;
  }();
  if (name == NSAppearanceNameAqua)
    return aqua;
  if (name == NSAppearanceNameDarkAqua)
    return dark;
  return nullptr;
}

NSAppearance* NSAppearance::compatSystemAppearance()
{
  return appearanceNamed(compat::Driver().DarkAppearance() ? NSAppearanceNameDarkAqua
                                                           : NSAppearanceNameAqua);
}
