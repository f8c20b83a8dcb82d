// Native pop-up menus: built from the menu model, shown by the view, answered through the receiver.

#include "IGraphicsMenu.h"

#include "IGraphicsMac.h"
#include "IGraphicsView.h"
#include "IPopupMenu.h"

namespace iplug::igraphics
{

namespace
{

SEL OnMenuSelectionSelector() { return sel_registerName("onMenuSelection:"); }

NSObject* MakeMenu() { return new IGraphicsMenu; }
NSObject* MakeReceiver() { return new IGraphicsMenuRcvr; }
const compat::ClassRegistration gMenuClass({IGraphicsMenu::kClassName, "NSMenu", &MakeMenu, {}});
const compat::ClassRegistration
    gReceiverClass({IGraphicsMenuRcvr::kClassName, "NSView", &MakeReceiver, {}});

// How far below the area's bottom edge the menu pops up, in points.
constexpr double kMenuDrop = 4.0;

}  // namespace

bool IGraphicsMenuRcvr::performSelector(SEL selector, NSObject* argument)
{
  if (selector != OnMenuSelectionSelector())
    return NSView::performSelector(selector, argument);
  onMenuSelection(static_cast<NSMenuItem*>(argument));
  return true;
}

bool IGraphicsMenuRcvr::respondsToSelector(SEL selector) const
{
  return selector == OnMenuSelectionSelector() || NSView::respondsToSelector(selector);
}

IGraphicsMenu* IGraphicsMenu::initWithIPopupMenuAndReceiver(IPopupMenu* menu, NSView* receiver)
{
  initWithTitle("");
  setAutoenablesItems(false);
  WDL_StringBuf title;
  for (int i = 0; i < menu->NEntries(); ++i)
  {
    const IPopupMenuEntry* entry = menu->GetEntry(i);
    // The number prefix and the label (a prefix style outside 1 to 3 numbers nothing).
    menu->GetDisplayText(i, title);
    if (entry->GetIsSeparator())
    {
      addItem(NSMenuItem::separatorItem());
      continue;
    }
    NSMenuItem* item;
    if (IPopupMenu* submenu = entry->GetSubmenu())
    {
      item = addItemWithTitle(title.Get(), nullptr, "");
      auto* child = new IGraphicsMenu;
      child->initWithIPopupMenuAndReceiver(submenu, receiver);
      item->setSubmenu(child);
      child->release();
    }
    else
    {
      item = addItemWithTitle(title.Get(), OnMenuSelectionSelector(), "");
      item->setTarget(receiver);
    }
    item->setIndentationLevel(entry->GetIsTitle() ? 1 : 0);
    item->setEnabled(entry->GetEnabled());
    item->setState(entry->GetChecked() ? NSControlStateValueOn : NSControlStateValueOff);
  }
  mIPopupMenu = menu;
  return this;
}

IPopupMenu* IGraphicsView::createPopupMenu(IPopupMenu& menu, NSRect area)
{
  // The host may close the editor, or dispose of the plug-in, while the menu runs its loop: the
  // menu's model then stays until this returns.
  const CallScope call(this);
  // Autoreleased into a pool of this call: they outlive the menu's own loop, and go with it.
  NSAutoreleasePool pool;
  auto* receiver = compat::Autorelease(
      static_cast<IGraphicsMenuRcvr*>((new IGraphicsMenuRcvr)->initWithFrame(area)));
  auto* nsMenu =
      compat::Autorelease((new IGraphicsMenu)->initWithIPopupMenuAndReceiver(&menu, receiver));
  const NSPoint where = NSMakePoint(area.origin.x, area.origin.y + area.size.height + kMenuDrop);
  nsMenu->popUpMenuPositioningItem(nullptr, where, this);
  // Nothing is chosen in an editor that is closing, nor in one whose plug-in the host disposed of
  // meanwhile (which detached this view).
  if (mClosePending || !mGraphics)
    return nullptr;

  NSMenuItem* chosen = receiver->menuItem();
  auto* chosenMenu = chosen ? dynamic_cast<IGraphicsMenu*>(chosen->menu()) : nullptr;
  IPopupMenu* model = chosenMenu ? chosenMenu->iPopupMenu() : nullptr;
  const NSInteger index = chosenMenu ? chosenMenu->indexOfItem(chosen) : -1;
  if (index < 0 || !model)
    return nullptr;
  model->SetChosenIndex(static_cast<int>(index));
  return model;
}

}  // namespace iplug::igraphics
