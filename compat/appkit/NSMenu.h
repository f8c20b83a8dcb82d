#pragma once
// AppKit's menus as the editor's pop-up menus use them: items with a title, target and action,
// a submenu, indentation, enabled flag and check state, separators, and a synchronous pop-up.
// A menu retains its items and an item its submenu; the way back up is not retained.
// Calls not marked otherwise are [main-thread].
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "NSObject.h"

class NSMenu;
class NSView;

enum NSControlStateValue : NSInteger
{
  NSControlStateValueOff = 0,
  NSControlStateValueOn = 1,
  NSControlStateValueMixed = -1,
};

class NSMenuItem : public NSObject
{
public:
  // [main-thread] A new autoreleased separator.
  static NSMenuItem* separatorItem();
  // [main-thread] Initialises an item made with new (one reference, owned by the caller).
  NSMenuItem* initWithTitle(const std::string& title, SEL action, const std::string& keyEquivalent);

  // [main-thread] Plain properties.
  const std::string& title() const { return mTitle; }
  void setTitle(const std::string& title) { mTitle = title; }
  NSObject* target() const { return mTarget; }  // not retained, as on the platform
  void setTarget(NSObject* target) { mTarget = target; }
  SEL action() const { return mAction; }
  void setAction(SEL action) { mAction = action; }
  NSMenu* submenu() const { return mSubmenu; }
  void setSubmenu(NSMenu* submenu);  // retained; the submenu learns its supermenu
  bool hasSubmenu() const { return mSubmenu != nullptr; }
  NSInteger indentationLevel() const { return mIndentation; }
  void setIndentationLevel(NSInteger level);  // 0 to 15
  bool isEnabled() const { return mEnabled; }
  void setEnabled(bool enabled) { mEnabled = enabled; }
  NSControlStateValue state() const { return mState; }
  void setState(NSControlStateValue state) { mState = state; }
  bool isSeparatorItem() const { return mSeparator; }
  NSMenu* menu() const { return mMenu; }  // the menu holding the item (borrowed)

  void compatSetMenu(NSMenu* menu) { mMenu = menu; }
  const char* className() const override { return "NSMenuItem"; }

protected:
  void dealloc() override;

private:
  std::string mTitle;
  NSObject* mTarget = nullptr;
  SEL mAction = nullptr;
  NSMenu* mSubmenu = nullptr;  // retained
  NSMenu* mMenu = nullptr;     // not retained
  NSInteger mIndentation = 0;
  bool mEnabled = true;
  NSControlStateValue mState = NSControlStateValueOff;
  bool mSeparator = false;
};

class NSMenu : public NSObject
{
public:
  // [main-thread] Initialises a menu made with new (one reference, owned by the caller).
  NSMenu* initWithTitle(const std::string& title);

  const std::string& title() const { return mTitle; }
  // [main-thread] With automatic enabling (the default) an item is enabled when it has a
  // submenu, or a target that responds to its action; otherwise its own flag decides.
  void setAutoenablesItems(bool autoenables) { mAutoenables = autoenables; }
  void addItem(NSMenuItem* item);  // [main-thread] retained
  // [main-thread] A new item added to the menu (borrowed: the menu holds it).
  NSMenuItem* addItemWithTitle(const std::string& title, SEL action,
                               const std::string& keyEquivalent);
  NSInteger numberOfItems() const { return static_cast<NSInteger>(mItems.size()); }
  NSMenuItem* itemAtIndex(NSInteger index) const;  // [main-thread] null outside
  // [main-thread] Counted over every item, separators included; -1 when not in this menu.
  NSInteger indexOfItem(NSMenuItem* item) const;
  const std::vector<NSMenuItem*>& itemArray() const { return mItems; }
  NSMenu* supermenu() const { return mSupermenu; }
  // [main-thread] Whether an item is enabled as shown (see setAutoenablesItems).
  bool compatItemIsEnabled(const NSMenuItem* item) const;

  // [main-thread] Shows the menu at a point of the view (in the view's coordinates) and returns
  // when it closes. A chosen item's action is sent to its target before this returns; true when
  // an item was chosen.
  bool popUpMenuPositioningItem(NSMenuItem* item, NSPoint location, NSView* view);

  void compatSetSupermenu(NSMenu* menu) { mSupermenu = menu; }
  const char* className() const override { return "NSMenu"; }

protected:
  void dealloc() override;

private:
  std::string mTitle;
  std::vector<NSMenuItem*> mItems;  // each retained
  NSMenu* mSupermenu = nullptr;     // not retained
  bool mAutoenables = true;
};
