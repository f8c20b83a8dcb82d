// A drawing area's input as AppKit events for its window (the model routes them to its views).
#include <cmath>
#include <vector>

#include "AppKit.h"
#include "DriverServices.h"
#include "GtkKeys.h"
#include "GtkState.h"

namespace compat
{
namespace
{

using State = GtkDriver::State;

// Sends an event made at a point of the widget to the widget's window; false without a window.
bool Send(State& state, GtkWidget* widget, EventRecord record, double x, double y, guint32 time)
{
  GtkWindowRecord* window = state.WindowOfWidget(widget);
  if (!window)
    return false;
  record.window = window->window;
  record.locationInWindow = state.WindowPoint(*window, widget, x, y);
  record.timestamp = time / 1000.0;
  NSAutoreleasePool pool;
  window->window->sendEvent(NSEvent::compatEventWith(record));
  return true;
}

// Where the pointer is in the widget's window, and the modifiers held.
void PointerIn(GtkWidget* widget, gint* x, gint* y, GdkModifierType* mask)
{
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  gdk_window_get_device_position(gtk_widget_get_window(widget), pointer, x, y, mask);
}

NSEventSubtype SubtypeOf(const GdkEvent* event)
{
  GdkDevice* device = gdk_event_get_source_device(event);
  const GdkInputSource source = device ? gdk_device_get_source(device) : GDK_SOURCE_MOUSE;
  return source == GDK_SOURCE_PEN || source == GDK_SOURCE_ERASER ? NSEventSubtypeTabletPoint
                                                                 : NSEventSubtypeMouseEvent;
}

gboolean OnPress(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
  auto& state = *static_cast<State*>(data);
  // The second and third presses arrive again as double- and triple-press events: counted already.
  if (event->type != GDK_BUTTON_PRESS || (event->button != 1 && event->button != 3))
    return TRUE;
  EventRecord record;
  record.type = event->button == 1 ? NSEventTypeLeftMouseDown : NSEventTypeRightMouseDown;
  record.modifierFlags = ModifierFlagsFromGdkState(event->state);
  record.clickCount = state.clicks.Press(static_cast<int>(event->button), event->x_root,
                                         event->y_root, event->time);
  record.subtype = SubtypeOf(reinterpret_cast<GdkEvent*>(event));
  state.pressedButton = event->button;
  state.swallowRelease = false;
  state.modalRan = false;
  Send(state, widget, record, event->x, event->y, event->time);
  // A menu or a dialog this press opened took its release.
  if (state.modalRan)
  {
    state.pressedButton.reset();
    state.swallowRelease = true;
  }
  return TRUE;
}

void Release(State& state, GtkWidget* widget, guint button, guint state_, double x, double y,
             guint32 time)
{
  if (!state.pressedButton || *state.pressedButton != button)
    return;
  state.pressedButton.reset();
  EventRecord record;
  record.type = button == 1 ? NSEventTypeLeftMouseUp : NSEventTypeRightMouseUp;
  record.modifierFlags = ModifierFlagsFromGdkState(state_);
  record.clickCount = 1;
  Send(state, widget, record, x, y, time);
}

gboolean OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer data)
{
  auto& state = *static_cast<State*>(data);
  if (state.swallowRelease)
    state.swallowRelease = false;
  Release(state, widget, event->button, event->state, event->x, event->y, event->time);
  return TRUE;
}

// The press's grab went elsewhere (another program, a menu): the view hears a release, unless a
// menu or a dialog of its own press took it.
gboolean OnGrabBroken(GtkWidget* widget, GdkEventGrabBroken*, gpointer data)
{
  auto& state = *static_cast<State*>(data);
  if (!state.pressedButton || state.modalRan)
    return FALSE;
  gint x = 0, y = 0;
  GdkModifierType mask = {};
  PointerIn(widget, &x, &y, &mask);
  Release(state, widget, *state.pressedButton, mask, x, y, gtk_get_current_event_time());
  return FALSE;
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer data)
{
  auto& state = *static_cast<State*>(data);
  // The motion a cursor-lock warp made lands exactly on the warp's target: not the user's.
  if (state.warpTarget && std::lround(event->x_root) == state.warpTarget->first &&
      std::lround(event->y_root) == state.warpTarget->second)
  {
    state.warpTarget.reset();
    return TRUE;
  }
  EventRecord record;
  record.type = (event->state & GDK_BUTTON1_MASK)   ? NSEventTypeLeftMouseDragged
                : (event->state & GDK_BUTTON3_MASK) ? NSEventTypeRightMouseDragged
                                                    : NSEventTypeMouseMoved;
  record.modifierFlags = ModifierFlagsFromGdkState(event->state);
  record.subtype = SubtypeOf(reinterpret_cast<GdkEvent*>(event));
  Send(state, widget, record, event->x, event->y, event->time);
  return TRUE;
}

gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer data)
{
  auto& state = *static_cast<State*>(data);
  EventRecord record;
  record.type = NSEventTypeScrollWheel;
  record.modifierFlags = ModifierFlagsFromGdkState(event->state);
  switch (event->direction)
  {
    case GDK_SCROLL_UP:
      record.deltaY = 1;
      break;
    case GDK_SCROLL_DOWN:
      record.deltaY = -1;
      break;
    case GDK_SCROLL_SMOOTH:
      record.deltaY = -event->delta_y;  // AppKit: positive is up, away from the user
      break;
    default:
      return FALSE;
  }
  if (record.deltaY != 0)
    Send(state, widget, record, event->x, event->y, event->time);
  return TRUE;
}

// The pointer entering or leaving the window: a move there, from which the model's tracking
// areas learn it. Crossings of grabs, and those while a button is held, are no such thing (the
// drags tell the model).
gboolean OnCrossing(GtkWidget* widget, GdkEventCrossing* event, gpointer data)
{
  auto& state = *static_cast<State*>(data);
  if (event->mode != GDK_CROSSING_NORMAL || event->detail == GDK_NOTIFY_INFERIOR ||
      (event->state & (GDK_BUTTON1_MASK | GDK_BUTTON3_MASK)))
    return FALSE;
  double x = event->x, y = event->y;
  if (event->type == GDK_LEAVE_NOTIFY)
  {
    // The crossing lies on the edge: the point just beyond it is outside every view.
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    x = x <= 0 ? -1 : x >= width - 1 ? width + 1 : x;
    y = y <= 0 ? -1 : y >= height - 1 ? height + 1 : y;
  }
  EventRecord record;
  record.type = NSEventTypeMouseMoved;
  record.modifierFlags = ModifierFlagsFromGdkState(event->state);
  Send(state, widget, record, x, y, event->time);
  return FALSE;
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
  auto& state = *static_cast<State*>(data);
  if (event->is_modifier)
    return FALSE;  // AppKit tells of modifier keys with flagsChanged, which nothing here takes
  // A release whose press went elsewhere (the text entry that Return just closed) is not ours.
  if (event->type == GDK_KEY_PRESS)
    state.keysDown.insert(event->hardware_keycode);
  else if (state.keysDown.erase(event->hardware_keycode) == 0)
    return FALSE;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(widget));
  GdkKeyInput input;
  const gchar* name = gdk_keyval_name(event->keyval);
  input.keyvalName = name ? name : "";
  input.character = gdk_keyval_to_unicode(event->keyval);
  guint shiftOnly = 0, unshifted = 0;
  if (gdk_keymap_translate_keyboard_state(
          keymap, event->hardware_keycode,
          static_cast<GdkModifierType>(event->state & GDK_SHIFT_MASK), event->group, &shiftOnly,
          nullptr, nullptr, nullptr))
    input.shiftOnly = gdk_keyval_to_unicode(shiftOnly);
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType{},
                                          event->group, &unshifted, nullptr, nullptr, nullptr))
    input.unshifted = gdk_keyval_to_unicode(unshifted);
  input.modifierFlags = ModifierFlagsFromGdkState(event->state);
  const KeyStroke key = KeyStrokeFromGdk(input);

  EventRecord record;
  record.type = event->type == GDK_KEY_PRESS ? NSEventTypeKeyDown : NSEventTypeKeyUp;
  record.modifierFlags = key.modifierFlags;
  record.keyCode = key.keyCode;
  record.characters = key.characters;
  record.charactersIgnoringModifiers = key.charactersIgnoringModifiers;
  // Keys carry the pointer's position, as AppKit's do.
  gint x = 0, y = 0;
  PointerIn(widget, &x, &y, nullptr);
  state.keyPassedOn = false;
  if (!Send(state, widget, record, x, y, event->time))
    return FALSE;
  // A key no responder took goes on to the host window.
  return !state.keyPassedOn;
}

gboolean OnToolTip(GtkWidget* widget, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                   gpointer data)
{
  auto& state = *static_cast<State*>(data);
  GtkWindowRecord* window = state.WindowOfWidget(widget);
  if (keyboard || !window)
    return FALSE;
  const std::string text =
      ToolTipAtWindowPoint(window->window, state.WindowPoint(*window, widget, x, y));
  if (text.empty())
    return FALSE;
  gtk_tooltip_set_text(tooltip, text.c_str());
  return TRUE;
}

void OnDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
            guint, guint time, gpointer user)
{
  auto& state = *static_cast<State*>(user);
  GtkWindowRecord* window = state.WindowOfWidget(widget);
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri && *uri; ++uri)
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr))
    {
      paths.emplace_back(path);
      g_free(path);
    }
  g_strfreev(uris);
  const bool done =
      window && !paths.empty() &&
      DropFilesAtWindowPoint(window->window, state.WindowPoint(*window, widget, x, y), paths);
  gtk_drag_finish(context, done, FALSE, time);
}

}  // namespace

void SendTrackingUpdate(GtkDriver::State& state)
{
  if (state.pressedButton)
    return;  // the press's drags tell the model
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  // The window of ours the pointer is over (null: another program's, or the desktop).
  GdkWindow* under = gdk_device_get_window_at_position(pointer, nullptr, nullptr);
  std::vector<NSWindow*> windows;
  for (auto& [window, record] : state.windows)
    windows.push_back(window);
  for (NSWindow* window : windows)
  {
    GtkWindowRecord* record = state.WindowOf(window);  // a handler may have closed it meanwhile
    if (!record || !record->toplevel || !gtk_widget_get_realized(record->toplevel))
      continue;
    GdkWindow* own = gtk_widget_get_window(record->toplevel);
    gint x = -1, y = -1;
    GdkModifierType mask = {};
    gdk_window_get_device_position(own, pointer, &x, &y, &mask);
    if (!under || gdk_window_get_toplevel(under) != own)
      x = y = -1;  // beyond every view of the window, even where another window covers it
    EventRecord event;
    event.type = NSEventTypeMouseMoved;
    event.modifierFlags = ModifierFlagsFromGdkState(mask);
    Send(state, record->toplevel, event, x, y, GDK_CURRENT_TIME);
  }
}

void ConnectInput(GtkDriver::State& state, GtkWidget* drawing)
{
  gtk_widget_set_can_focus(drawing, TRUE);
  gtk_widget_add_events(drawing, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK |
                                     GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                     GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(drawing, "button-press-event", G_CALLBACK(OnPress), &state);
  g_signal_connect(drawing, "button-release-event", G_CALLBACK(OnRelease), &state);
  g_signal_connect(drawing, "grab-broken-event", G_CALLBACK(OnGrabBroken), &state);
  g_signal_connect(drawing, "motion-notify-event", G_CALLBACK(OnMotion), &state);
  g_signal_connect(drawing, "scroll-event", G_CALLBACK(OnScroll), &state);
  g_signal_connect(drawing, "enter-notify-event", G_CALLBACK(OnCrossing), &state);
  g_signal_connect(drawing, "leave-notify-event", G_CALLBACK(OnCrossing), &state);
  g_signal_connect(drawing, "key-press-event", G_CALLBACK(OnKey), &state);
  g_signal_connect(drawing, "key-release-event", G_CALLBACK(OnKey), &state);
  gtk_widget_set_has_tooltip(drawing, TRUE);
  g_signal_connect(drawing, "query-tooltip", G_CALLBACK(OnToolTip), &state);
  static GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(drawing,
                    static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP),
                    &uriList, 1, GDK_ACTION_COPY);
  g_signal_connect(drawing, "drag-data-received", G_CALLBACK(OnDrop), &state);
}

}  // namespace compat
