/*
 * Builds menu trees and runs them as pop-ups through the driver. Ownership runs downwards, while
 * addItem and setSubmenu set the plain pointers that lead back up. A pop-up waits for the driver's
 * answer, follows those pointers to check that the item belongs to this menu, and then sends its
 * action.
 */
#include "NSMenu.h"

#include <algorithm>

#include "CocoaDriver.h"

NSMenuItem* NSMenuItem::separatorItem()
{
  auto* item = (new NSMenuItem)->initWithTitle("", nullptr, "");
  item->mSeparator = true;
  item->mEnabled = false;
  return compat::Autorelease(item);
}

// The key equivalent is dropped; items do not store one.
NSMenuItem* NSMenuItem::initWithTitle(const std::string& title, SEL action, const std::string&)
{
  mTitle = title;
  mAction = action;
  return this;
}

void NSMenuItem::setSubmenu(NSMenu* submenu)
{
  // The old submenu is unlinked first, because replacing the reference may free it.
  if (mSubmenu)
    mSubmenu->compatSetSupermenu(nullptr);
  compat::SetRetained(mSubmenu, submenu);
  // mMenu is still null if the item is in no menu yet; addItem then completes the link.
  if (mSubmenu)
    mSubmenu->compatSetSupermenu(mMenu);
}

void NSMenuItem::setIndentationLevel(NSInteger level)
{
  mIndentation = std::clamp<NSInteger>(level, 0, 15);
}

void NSMenuItem::dealloc()
{
  // Someone else may still hold the submenu, so its pointer to the parent menu is cleared too.
  setSubmenu(nullptr);
  NSObject::dealloc();
}

NSMenu* NSMenu::initWithTitle(const std::string& title)
{
  mTitle = title;
  return this;
}

void NSMenu::addItem(NSMenuItem* item)
{
  if (!item || item->menu())
    return;  // an item belongs to one menu at a time
  mItems.push_back(compat::Retain(item));
  item->compatSetMenu(this);
  if (item->submenu())
    item->submenu()->compatSetSupermenu(this);
}

NSMenuItem* NSMenu::addItemWithTitle(const std::string& title, SEL action,
                                     const std::string& keyEquivalent)
{
  auto* item = (new NSMenuItem)->initWithTitle(title, action, keyEquivalent);
  addItem(item);
  // Gives up the reference from new; the menu's own reference keeps the returned item alive.
  item->release();
  return item;
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const
{
  return index >= 0 && index < numberOfItems() ? mItems[static_cast<size_t>(index)] : nullptr;
}

NSInteger NSMenu::indexOfItem(NSMenuItem* item) const
{
  const auto it = std::find(mItems.begin(), mItems.end(), item);
  return it == mItems.end() ? -1 : static_cast<NSInteger>(it - mItems.begin());
}

bool NSMenu::compatItemIsEnabled(const NSMenuItem* item) const
{
  if (item->isSeparatorItem())
    return false;
  if (!mAutoenables)
    return item->isEnabled();
  // The item's own flag is not consulted here, so setEnabled has no effect while automatic
  // enabling is on.
  return item->hasSubmenu() ||
         (item->action() && item->target() && item->target()->respondsToSelector(item->action()));
}

bool NSMenu::popUpMenuPositioningItem(NSMenuItem*, NSPoint location, NSView* view)
{
  retain();  // the menu stays while it is shown, whatever its owner does meanwhile
  NSMenuItem* chosen = compat::Driver().PopUpMenu(this, location, view);
  // Only an enabled item of this menu's tree that does something can be chosen, however the
  // driver answered.
  bool inTree = false;
  // For an item in a submenu the walk goes from the submenu to its supermenu, this one. A null
  // answer leaves inTree false, which also guards the dereferences below.
  for (NSMenu* m = chosen ? chosen->menu() : nullptr; m && !inTree; m = m->supermenu())
    inTree = m == this;
  const bool valid = inTree && !chosen->hasSubmenu() && chosen->menu()->compatItemIsEnabled(chosen);
  if (valid)
  {
    // The action may drop the item from its menu, yet the item is still in use as the sender.
    chosen->retain();
    if (chosen->target() && chosen->action())
      chosen->target()->performSelector(chosen->action(), chosen);
    chosen->release();
  }
  release();
  return valid;
}

void NSMenu::dealloc()
{
  for (NSMenuItem* item : mItems)
  {
    // Unlinked before the release, which may free the item; an item held elsewhere must not point
    // to a dead menu.
    item->compatSetMenu(nullptr);
    item->release();
  }
  mItems.clear();
  NSObject::dealloc();
}
