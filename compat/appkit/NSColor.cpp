/*
 * Keeps colours as four components held within 0 to 1, and models the one shared colour panel,
 * made on first request. The panel stores components rather than the colour object, so reading it
 * back builds a new autoreleased colour. Showing and closing it are reported to the driver.
 */
#include "NSColor.h"

#include <algorithm>

#include "CocoaDriver.h"

namespace
{
NSColorPanel* gSharedPanel = nullptr;

// NaN alone differs from itself; it becomes 0 here because clamp would let it through.
CGFloat Unit(CGFloat value) { return value == value ? std::clamp(value, 0.0, 1.0) : 0.0; }
}  // namespace

NSColor* NSColor::colorWithDeviceRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
  auto* color = new NSColor;
  color->mRed = Unit(red);
  color->mGreen = Unit(green);
  color->mBlue = Unit(blue);
  color->mAlpha = Unit(alpha);
  return compat::Autorelease(color);
}

NSColorPanel* NSColorPanel::sharedColorPanel()
{
  if (!gSharedPanel)
  {
    gSharedPanel = new NSColorPanel;
    gSharedPanel->MakeImmortal();
  }
  return gSharedPanel;
}

bool NSColorPanel::sharedColorPanelExists() { return gSharedPanel != nullptr; }

void NSColorPanel::setColor(NSColor* color)
{
  if (!color)
    return;
  mComponents[0] = color->redComponent();
  mComponents[1] = color->greenComponent();
  mComponents[2] = color->blueComponent();
  mComponents[3] = color->alphaComponent();
}

NSColor* NSColorPanel::color() const
{
  return NSColor::colorWithDeviceRed(mComponents[0], mComponents[1], mComponents[2],
                                     mComponents[3]);
}

void NSColorPanel::orderFront(NSObject*)
{
  mVisible = true;
  compat::Driver().ColorPanelShown(this);
}

void NSColorPanel::close()
{
  if (!mVisible)
    return;
  mVisible = false;
  compat::Driver().ColorPanelClosed(this);
}

void NSColorPanel::compatUserChoseColor(NSColor* color)
{
  if (!mVisible || !color)
    return;
  setColor(color);
  // The colour is stored before the action runs, so the target reads the new choice from the
  // panel.
  if (mTarget && mAction)
    mTarget->performSelector(mAction, this);
}
