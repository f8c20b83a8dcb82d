// Native pop-up menus: a GtkMenu built from the model's menu, run synchronously in a nested loop.
#include "AppKit.h"
#include "GtkState.h"

namespace compat
{
namespace
{

constexpr int kIndentPixels = 16;  // per indentation level

struct MenuRun
{
  GMainLoop* loop = nullptr;
  NSMenuItem* chosen = nullptr;  // the menu retains it
};

GtkWidget* BuildMenu(NSMenu* menu, MenuRun& run)
{
  GtkWidget* gtkMenu = gtk_menu_new();
  bool anyChecked = false;
  for (const NSMenuItem* item : menu->itemArray())
    anyChecked = anyChecked || item->state() == NSControlStateValueOn;
  for (NSMenuItem* item : menu->itemArray())
  {
    GtkWidget* gtkItem = nullptr;
    if (item->isSeparatorItem())
      gtkItem = gtk_separator_menu_item_new();
    else if (anyChecked)  // every item of a menu with checks leaves room for one
    {
      gtkItem = gtk_check_menu_item_new_with_label(item->title().c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(gtkItem),
                                     item->state() == NSControlStateValueOn);
    }
    else
      gtkItem = gtk_menu_item_new_with_label(item->title().c_str());
    if (!item->isSeparatorItem())
    {
      gtk_widget_set_sensitive(gtkItem, menu->compatItemIsEnabled(item));
      gtk_widget_set_margin_start(gtkItem,
                                  static_cast<gint>(item->indentationLevel()) * kIndentPixels);
      if (item->submenu())
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(gtkItem), BuildMenu(item->submenu(), run));
      else
      {
        g_object_set_data(G_OBJECT(gtkItem), "compat-item", item);
        g_signal_connect(gtkItem, "activate",
                         G_CALLBACK(+[](GtkMenuItem* self, gpointer data)
                                    {
                                      static_cast<MenuRun*>(data)->chosen =
                                          static_cast<NSMenuItem*>(
                                              g_object_get_data(G_OBJECT(self), "compat-item"));
                                    }),
                         &run);
      }
    }
    gtk_widget_show(gtkItem);
    gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), gtkItem);
  }
  return gtkMenu;
}

gboolean QuitMenuLoop(gpointer data)
{
  g_main_loop_quit(static_cast<MenuRun*>(data)->loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

NSMenuItem* GtkDriver::PopUpMenu(NSMenu* menu, NSPoint location, NSView* view)
{
  GtkWindowRecord* window = view ? mState->WindowOf(view->window()) : nullptr;
  if (!menu || !window || !window->toplevel || !gtk_widget_get_realized(window->toplevel) ||
      mState->dismissing)
    return nullptr;
  MenuRun run;
  GtkWidget* gtkMenu = BuildMenu(menu, run);
  gtk_menu_attach_to_widget(GTK_MENU(gtkMenu), window->toplevel, nullptr);
  // The item's activate comes after the menu's deactivate: the loop ends on the idle after both.
  g_signal_connect_swapped(gtkMenu, "deactivate",
                           G_CALLBACK(+[](gpointer data) { g_idle_add(QuitMenuLoop, data); }),
                           &run);
  GdkRectangle at = {0, 0, 1, 1};
  mState->WidgetPoint(*window, window->toplevel, view->convertPointToView(location, nullptr), &at.x,
                      &at.y);
  // GTK takes the pointer and keyboard for the device of the event that opened the menu; a menu
  // opened from a timer (the end of a button's animation) has none, so it gets one of its own.
  GdkEvent* trigger = gtk_get_current_event();
  if (!trigger)
  {
    trigger = gdk_event_new(GDK_BUTTON_PRESS);
    trigger->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window->toplevel)));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.button = 1;
    gdk_event_set_device(trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(
                                      gtk_widget_get_display(window->toplevel))));
  }
  gtk_menu_popup_at_rect(GTK_MENU(gtkMenu), gtk_widget_get_window(window->toplevel), &at,
                         GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
  if (gtk_widget_get_visible(gtkMenu))  // it may fail to take the pointer
  {
    run.loop = g_main_loop_new(nullptr, FALSE);
    mState->EnterModal(gtkMenu);
    g_main_loop_run(run.loop);
    mState->LeaveModal();
    g_main_loop_unref(run.loop);
  }
  gtk_widget_destroy(gtkMenu);
  return run.chosen;
}

}  // namespace compat
