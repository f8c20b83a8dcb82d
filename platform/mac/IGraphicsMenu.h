#pragma once
// The native pop-up menu built from a menu model, and the receiver its items report to. Both are
// registered with the class registry under their names; they live only while a menu is shown.
// Every call [main-thread].

#include "AppKit.h"

namespace iplug::igraphics
{

class IPopupMenu;

// Receives the chosen item (the target of every item with an action).
class IGraphicsMenuRcvr : public NSView
{
public:
  static constexpr const char* kClassName = "IGraphicsMenuRcvr_vQuillotron_au";
  void onMenuSelection(NSMenuItem* sender) { nsMenuItem = sender; }
  NSMenuItem* menuItem() const { return nsMenuItem; }
  bool performSelector(SEL selector, NSObject* argument) override;
  bool respondsToSelector(SEL selector) const override;
  const char* className() const override { return kClassName; }

private:
  NSMenuItem* nsMenuItem = nullptr;  // not retained: the menu holds it while shown
};

class IGraphicsMenu : public NSMenu
{
public:
  static constexpr const char* kClassName = "IGraphicsMenu_vQuillotron_au";
  // Items of the model's entries, submenus built the same way with the same receiver.
  IGraphicsMenu* initWithIPopupMenuAndReceiver(IPopupMenu* menu, NSView* receiver);
  IPopupMenu* iPopupMenu() const { return mIPopupMenu; }
  const char* className() const override { return kClassName; }

private:
  IPopupMenu* mIPopupMenu = nullptr;  // borrowed, owned by the caller of the menu
};

}  // namespace iplug::igraphics
