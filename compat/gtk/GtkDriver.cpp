/*
 * Shows the model's windows and views with GTK widgets and carries GTK's signals back into the
 * model. Each window gets a toplevel with a fixed container, and a plain view gets a drawing area
 * with a container for its subviews on top; State keeps the records, keyed by the model's
 * pointers. A window has to be created before its views attach, and a parent view before its
 * subviews. Closes and hover updates run from idle callbacks, and only while no nested modal loop
 * is running. Positions are turned between AppKit's y-up and GTK's y-down coordinates on the way.
 */
#include "GtkDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "AppKit.h"
#include "GtkState.h"
#include "QuartzCore.h"

namespace compat
{
namespace
{

// The view's frame in its superview's coordinates measured from the top-left, y down.
NSRect TopLeftFrame(const NSView* view)
{
  NSRect frame = view->frame();
  const NSView* superview = view->superview();
  // In a superview 100 high, a view at y 10 that is 20 high starts 100 - 10 - 20 = 70 from the
  // top. A flipped superview already counts from the top.
  if (superview && !superview->isFlipped())
    frame.origin.y = superview->frame().size.height - frame.origin.y - frame.size.height;
  return frame;
}

int Pixels(double points) { return static_cast<int>(std::lround(points)); }

void SetSize(GtkWidget* widget, NSSize size)
{
  // At least one pixel each way: an empty view still gets a real size, and no negative number
  // reaches GTK, where -1 means no request.
  gtk_widget_set_size_request(widget, std::max(Pixels(size.width), 1),
                              std::max(Pixels(size.height), 1));
}

GdkMonitor* PrimaryMonitor(GdkDisplay* display)
{
  // A desktop need not name a primary monitor; the first one then stands in. The result is null
  // when there are no monitors at all, which the callers check.
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  return primary ? primary : gdk_display_get_monitor(display, 0);
}

// The bottom of the primary screen in root pixels: where AppKit's y-up screen coordinates start.
double PrimaryBottom()
{
  GdkMonitor* primary = PrimaryMonitor(gdk_display_get_default());
  if (!primary)
    return 0;
  GdkRectangle area;
  gdk_monitor_get_geometry(primary, &area);
  // A primary monitor at y 0 and 1080 high gives 1080, so the root pixel row 300 is 780 in
  // AppKit's coordinates.
  return area.y + area.height;
}

// Monitors with the primary first, as AppKit lists screens.
std::vector<GdkMonitor*> Monitors()
{
  GdkDisplay* display = gdk_display_get_default();
  std::vector<GdkMonitor*> monitors;
  GdkMonitor* primary = PrimaryMonitor(display);
  if (primary)
    monitors.push_back(primary);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i); monitor != primary)
      monitors.push_back(monitor);
  return monitors;
}

gboolean PaintView(GtkWidget* widget, cairo_t* cr, gpointer)
{
  cairo_set_source_rgb(cr, 0, 0, 0);  // what the buffer does not cover
  cairo_paint(cr);
  // The layer is looked up again at each draw. A view without a Metal layer, or one whose layer
  // has presented nothing yet, stays black.
  auto* view = static_cast<NSView*>(g_object_get_data(G_OBJECT(widget), "compat-view"));
  auto* layer = view ? dynamic_cast<CAMetalLayer*>(view->layer()) : nullptr;
  const PixelBuffer* buffer = layer ? layer->compatPresentedBuffer() : nullptr;
  if (!buffer || buffer->bytes.empty())
    return TRUE;
  const CGSize content = layer->compatPresentedContentSize();
  // The presented content can be smaller than its buffer: 640 wide in a buffer of 800 paints 640
  // columns. The row stride stays the buffer's, so the rest of each row is skipped.
  const int width = std::min(buffer->width, static_cast<int>(content.width));
  const int height = std::min(buffer->height, static_cast<int>(content.height));
  if (width <= 0 || height <= 0)
    return TRUE;
  // Cairo does not copy these bytes, it reads them while painting. The surface is therefore
  // destroyed before this handler returns, and the cast only satisfies cairo's signature, as the
  // surface serves as a source.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(const_cast<uint8_t*>(buffer->bytes.data()),
                                          CAIRO_FORMAT_ARGB32, width, height, buffer->bytesPerRow);
  // The buffer has the model's backing scale: one device pixel each, unless the monitor's scale is
  // beyond what the model takes, and then it is stretched to fill the view.
  const double scale =
      view->window() ? view->window()->backingScaleFactor() : gtk_widget_get_scale_factor(widget);
  // With a scale of 2, a buffer 800 pixels wide covers 400 units of the widget, which is why the
  // rectangle below is divided by the same scale.
  cairo_surface_set_device_scale(surface, scale, scale);
  // SOURCE replaces the black underneath instead of blending with it, whatever alpha the buffer
  // holds.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  if (scale != gtk_widget_get_scale_factor(widget))
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);  // sharp, as on screen
  cairo_rectangle(cr, 0, 0, width / scale, height / scale);
  cairo_fill(cr);
  cairo_surface_destroy(surface);
  return TRUE;
}

void OnScaleChanged(GObject* object, GParamSpec*, gpointer data)
{
  auto* state = static_cast<GtkDriver::State*>(data);
  if (GtkWindowRecord* record = state->WindowOfWidget(GTK_WIDGET(object)))
  {
    NSAutoreleasePool pool;
    record->window->compatBackingPropertiesChanged();
  }
}

void OnAppearanceChanged(GObject*, GParamSpec*, gpointer data)
{
  auto* state = static_cast<GtkDriver::State*>(data);
  // The windows are copied out first because a callback may open or close windows and so change
  // the map under the loop; the lookup before each call skips those that have gone.
  std::vector<NSWindow*> windows;
  for (auto& [window, record] : state->windows)
    windows.push_back(window);
  for (NSWindow* window : windows)
    if (state->windows.count(window))
    {
      NSAutoreleasePool pool;
      window->compatAppearanceChanged();
    }
}

// The toplevel went without the model closing it (its X window was destroyed from outside): its
// views' widgets went with it, and the window closes as if asked to.
void OnToplevelDestroyed(GtkWidget* toplevel, gpointer data)
{
  auto* state = static_cast<GtkDriver::State*>(data);
  for (auto& [window, record] : state->windows)
    if (record.toplevel == toplevel)
    {
      // The records stay, since the model still has the window and its views. With their widgets
      // null, the other methods pass them over instead of touching destroyed ones.
      record.toplevel = record.content = nullptr;
      for (auto& [view, viewRecord] : state->views)
        if (view->window() == window)
        {
          viewRecord.entrySignals.clear();
          viewRecord.outer = viewRecord.drawing = viewRecord.children = viewRecord.entry = nullptr;
        }
      // This only queues the close, so the model is not entered while GTK is still destroying the
      // widgets.
      state->driver->RequestClose(window);
      return;
    }
}

// Drivers alive (one, but nothing stops a host making another).
std::vector<GtkDriver::State*>& LiveStates()
{
  static std::vector<GtkDriver::State*> states;
  return states;
}

// Every event GDK reads passes here before GTK's own dispatch, which drops a window's delete event
// (its close button, the window manager) while a menu or a modal dialog holds the grab: taken
// first, the close waits for the nested loop instead of being lost.
void HandleEvent(GdkEvent* event, gpointer)
{
  if (event->type == GDK_DELETE)
    for (GtkDriver::State* state : LiveStates())
      for (auto& [window, record] : state->windows)
        if (record.toplevel && gtk_widget_get_window(record.toplevel) == event->any.window)
        {
          state->driver->RequestClose(window);
          return;
        }
  // Deletes for toplevels that are not in a record, such as a dialog's, also go the normal way
  // through GTK.
  gtk_main_do_event(event);
}

gboolean RunCloses(gpointer data)
{
  auto* state = static_cast<GtkDriver::State*>(data);
  // The source ends with this call, so its id is cleared first; a close requested by a handler
  // below can then schedule a new run.
  state->closeIdle = 0;
  if (!state->modals.empty())
    return G_SOURCE_REMOVE;  // the last nested loop to return schedules this again
  // The list is taken out whole, so that requests made during the loop go to a fresh one.
  // WindowClosed can no longer remove windows from this copy, hence the lookup for each.
  const std::vector<NSWindow*> closes = std::exchange(state->pendingCloses, {});
  state->dismissing = false;
  for (NSWindow* window : closes)
  {
    if (!state->windows.count(window))
      continue;  // closed meanwhile
    NSAutoreleasePool pool;
    if (state->onClose)
      state->onClose(window);
    else
      window->close();
  }
  return G_SOURCE_REMOVE;
}

gboolean RunTrackingUpdate(gpointer data)
{
  auto* state = static_cast<GtkDriver::State*>(data);
  // Cleared at once for the same reason as closeIdle: the source ends here, and a later request
  // has to be able to add another.
  state->trackingIdle = 0;
  if (!state->modals.empty())
    return G_SOURCE_REMOVE;  // the last nested loop to return schedules this again
  state->pointerHeld = false;
  SendTrackingUpdate(*state);
  return G_SOURCE_REMOVE;
}

gboolean QuitLoop(gpointer loop)
{
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

gboolean StopInnermost(gpointer data)
{
  // The innermost loop is picked when this runs, not when Stop was called; with no loop running
  // nothing happens.
  auto* state = static_cast<GtkDriver::State*>(data);
  if (!state->runLoops.empty())
    g_main_loop_quit(state->runLoops.back());
  return G_SOURCE_REMOVE;
}

}  // namespace

// ---- State --------------------------------------------------------------------------------------

GtkWindowRecord* GtkDriver::State::WindowOf(NSWindow* window)
{
  // Looks up without inserting: null means the window was never created here or has been closed,
  // and callers must check.
  const auto it = windows.find(window);
  return it == windows.end() ? nullptr : &it->second;
}

GtkViewRecord* GtkDriver::State::ViewOf(NSView* view)
{
  const auto it = views.find(view);
  return it == views.end() ? nullptr : &it->second;
}

GtkWindowRecord* GtkDriver::State::WindowOfWidget(GtkWidget* widget)
{
  // A widget in a dialog or another foreign toplevel gives null.
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  for (auto& [window, record] : windows)
    if (record.toplevel == toplevel)
      return &record;
  return nullptr;
}

NSPoint GtkDriver::State::WindowPoint(GtkWindowRecord& record, GtkWidget* widget, double x,
                                      double y)
{
  int dx = 0, dy = 0;
  // A point at (5, 5) in a widget placed at (20, 30) is (25, 35) from the content's top-left
  // corner. The content height is then needed to count y from the bottom.
  gtk_widget_translate_coordinates(widget, record.content, 0, 0, &dx, &dy);
  NSView* content = record.window->contentView();
  const CGFloat height = content ? content->frame().size.height : 0;
  return WindowPointFromTopLeft(x + dx, y + dy, height);
}

void GtkDriver::State::WidgetPoint(GtkWindowRecord& record, GtkWidget* widget, NSPoint point,
                                   int* x, int* y)
{
  NSView* content = record.window->contentView();
  const CGFloat height = content ? content->frame().size.height : 0;
  // The way back from WindowPoint: with content 200 high, a window y of 165 is 35 from the top,
  // and 5 inside a widget that starts at 30.
  gtk_widget_translate_coordinates(record.content, widget, Pixels(point.x),
                                   Pixels(height - point.y), x, y);
}

void GtkDriver::State::ApplyCursor()
{
  GdkDisplay* display = gdk_display_get_default();
  GdkCursor* shape =
      gdk_cursor_new_from_name(display, cursorHidden ? "none" : CursorShapeName(cursor));
  // A cursor theme may lack the shape. If "default" is missing too, the null passed on makes GDK
  // use the parent window's cursor.
  if (!shape)
    shape = gdk_cursor_new_from_name(display, "default");
  // Areas not yet realized have no GdkWindow to carry a cursor and are passed over.
  for (auto& [view, record] : views)
    if (record.drawing && gtk_widget_get_realized(record.drawing))
      gdk_window_set_cursor(gtk_widget_get_window(record.drawing), shape);
  // The GDK windows hold their own references, so only the one made here is given back.
  if (shape)
    g_object_unref(shape);
}

void GtkDriver::State::EnterModal(GtkWidget* widget)
{
  // A null widget is pushed as well, so that the pop in LeaveModal matches and the depth counts
  // loops that show nothing.
  modals.push_back(widget);
  modalRan = true;
  // A menu or a modal dialog takes the pointer: the crossings the windows get meanwhile are its
  // grab's, not the user's (a clipboard read takes nothing).
  pointerHeld = pointerHeld || widget;
}

void GtkDriver::State::LeaveModal()
{
  // Has to pair with the EnterModal of the same loop, since the stack is popped without a check.
  // Work that was put off is scheduled only when the outermost loop leaves.
  modals.pop_back();
  if (modals.empty() && !pendingCloses.empty())
    ScheduleCloses();
  // A hover that ended while the pointer was held ends now, from the main loop once the stack
  // below has unwound (the handler that opened the menu may still be running).
  if (modals.empty() && pointerHeld)
    ScheduleTrackingUpdate();
}

// Asks open menus and dialogs to end, from the innermost outwards; null entries and other widgets
// are left alone. The stack is not popped here, LeaveModal does that as the loops return.
void GtkDriver::State::DismissModals()
{
  // Each loop ends once those inside it have returned.
  for (auto it = modals.rbegin(); it != modals.rend(); ++it)
    if (*it && GTK_IS_MENU_SHELL(*it))
      gtk_menu_shell_cancel(GTK_MENU_SHELL(*it));
    else if (*it && GTK_IS_DIALOG(*it))
      gtk_dialog_response(GTK_DIALOG(*it), GTK_RESPONSE_DELETE_EVENT);
}

void GtkDriver::State::ScheduleCloses()
{
  // A nonzero id means a run is already queued, and that one will take all pending windows.
  if (!closeIdle)
    closeIdle = g_idle_add(RunCloses, this);
}

void GtkDriver::State::ScheduleTrackingUpdate()
{
  if (!trackingIdle)
    trackingIdle = g_idle_add(RunTrackingUpdate, this);
}

// ---- Opening ------------------------------------------------------------------------------------

std::unique_ptr<GtkDriver> GtkDriver::Open(std::string* error)
{
  static bool initialised = false;
  if (!initialised)
  {
    // The backend has to be chosen before gtk_init_check opens the display. After a failed start
    // the flag stays false, so a later call tries again.
    gdk_set_allowed_backends("x11");  // pointer warps and the cursor lock need X11
    if (!gtk_init_check(nullptr, nullptr))
    {
      const char* display = std::getenv("DISPLAY");
      // An empty DISPLAY is reported like an unset one.
      if (error)
        *error = display && *display
                     ? std::string("cannot open the X11 display \"") + display + "\""
                     : std::string("no X11 display (DISPLAY is not set)");
      return nullptr;
    }
    // Comes after GTK has started, so that it replaces the handler GDK installed.
    EndOnDisplayLoss();
    initialised = true;
  }
  return std::unique_ptr<GtkDriver>(new GtkDriver);
}

GtkDriver::GtkDriver() : mState(std::make_unique<State>())
{
  mState->driver = this;
  // Once for the process: with no driver alive it only passes events on.
  static const bool handling = (gdk_event_handler_set(HandleEvent, nullptr, nullptr), true);
  (void)handling;
  // From here HandleEvent can find this driver's windows; the destructor takes the entry out
  // again.
  LiveStates().push_back(mState.get());
  GtkSettings* settings = gtk_settings_get_default();
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(OnAppearanceChanged),
                   mState.get());
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(OnAppearanceChanged), mState.get());
  StartTimerSources(*mState);
}

GtkDriver::~GtkDriver()
{
  // The settings object belongs to GTK and outlives the driver, so its handlers have to go or a
  // theme change would reach a freed State.
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), mState.get());
  StopTimerSources(*mState);
  // Pending idle callbacks carry a pointer to State as well and must not run after it is gone.
  if (mState->closeIdle)
    g_source_remove(mState->closeIdle);
  if (mState->trackingIdle)
    g_source_remove(mState->trackingIdle);
  if (mState->colorDialog)
    gtk_widget_destroy(mState->colorDialog);
  for (auto& [view, record] : mState->views)
    if (record.entry)
      RemoveTextEntry(record);
  // The handlers are disconnected before any toplevel is destroyed; otherwise OnToplevelDestroyed
  // would take each one for a loss from outside and queue closes on a driver that is ending.
  for (auto& [window, record] : mState->windows)
    if (record.toplevel)
      g_signal_handlers_disconnect_by_data(record.toplevel, mState.get());
  for (auto& [window, record] : mState->windows)
    if (record.toplevel)
      gtk_widget_destroy(record.toplevel);
  // Handles what the destruction left queued. FALSE means it does not block, so the loop ends as
  // soon as nothing is ready.
  while (g_main_context_iteration(nullptr, FALSE))
  {
  }
  std::erase(LiveStates(), mState.get());
}

void GtkDriver::SetCloseHandler(CloseHandler handler) { mState->onClose = std::move(handler); }

int GtkDriver::ModalDepth() const { return static_cast<int>(mState->modals.size()); }

void GtkDriver::RequestClose(NSWindow* window, EClose how)
{
  if (!mState->WindowOf(window))
    return;
  // A window asked to close several times before the idle callback runs is closed once.
  if (std::find(mState->pendingCloses.begin(), mState->pendingCloses.end(), window) ==
      mState->pendingCloses.end())
    mState->pendingCloses.push_back(window);
  // Without kDismissModals a request waits until the user has ended the open menu or dialog. In
  // both cases LeaveModal schedules the close if a nested loop is still running at the end of this
  // method.
  if (how == EClose::kDismissModals)
  {
    mState->dismissing = true;
    mState->DismissModals();
  }
  // Always from the main loop, once no nested loop runs: whoever asked may be inside the model.
  if (mState->modals.empty())
    mState->ScheduleCloses();
}

// ---- Windows ------------------------------------------------------------------------------------

void GtkDriver::WindowCreated(NSWindow* window)
{
  GtkWindowRecord record;
  record.window = window;
  record.toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The user cannot resize the window; its size follows the content's size request, which
  // WindowResized sets.
  gtk_window_set_resizable(GTK_WINDOW(record.toplevel), FALSE);
  record.content = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(record.toplevel), record.content);
  g_object_set_data(G_OBJECT(record.toplevel), "compat-window", window);
  // The window system's deletes are taken before GTK sees them (HandleEvent); GTK's own come here.
  g_signal_connect(record.toplevel, "delete-event",
                   G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer data) -> gboolean
                              {
                                auto* self = static_cast<GtkDriver*>(data);
                                self->RequestClose(static_cast<NSWindow*>(
                                    g_object_get_data(G_OBJECT(widget), "compat-window")));
                                return TRUE;  // the host closes it, through the close handler
                              }),
                   this);
  g_signal_connect(record.toplevel, "notify::scale-factor", G_CALLBACK(OnScaleChanged),
                   mState.get());
  g_signal_connect(record.toplevel, "destroy", G_CALLBACK(OnToplevelDestroyed), mState.get());
  mState->windows[window] = record;
}

void GtkDriver::WindowShown(NSWindow* window)
{
  GtkWindowRecord* record = mState->WindowOf(window);
  if (!record || !record->toplevel)
    return;
  gtk_widget_show_all(record->toplevel);
  gtk_window_present(GTK_WINDOW(record->toplevel));
  // Showing the toplevel realizes its drawing areas, and only then do they have the GDK windows
  // ApplyCursor needs. The focus follows last, for a first responder chosen before the window was
  // shown.
  mState->ApplyCursor();
  FirstResponderChanged(window, window->firstResponder());
}

void GtkDriver::WindowResized(NSWindow* window)
{
  GtkWindowRecord* record = mState->WindowOf(window);
  if (!record || !record->toplevel || !window->contentView())
    return;
  const NSSize size = window->contentView()->frame().size;
  // A window that is not resizable takes its size from what its content requests, so this call is
  // what makes it grow or shrink.
  SetSize(record->content, size);
  gtk_window_resize(GTK_WINDOW(record->toplevel), std::max(Pixels(size.width), 1),
                    std::max(Pixels(size.height), 1));
}

void GtkDriver::WindowClosed(NSWindow* window)
{
  GtkWindowRecord* record = mState->WindowOf(window);
  if (!record)
    return;
  // A request still waiting is dropped, so a window the model has closed itself is not closed a
  // second time.
  std::erase(mState->pendingCloses, window);
  GtkWidget* toplevel = record->toplevel;
  mState->windows.erase(window);  // first: its destruction is then no surprise
  if (toplevel)
    gtk_widget_destroy(toplevel);
}

CGRect GtkDriver::WindowContentRect(NSWindow* window)
{
  GtkWindowRecord* record = mState->WindowOf(window);
  const NSSize size = window->contentView() ? window->contentView()->frame().size : NSSize{};
  int x = 0, y = 0;
  if (record && record->content && gtk_widget_get_realized(record->content))
  {
    GtkAllocation allocation;
    // The fixed container has no GDK window of its own: the origin below is that of the window it
    // draws in, and the allocation adds its place inside.
    gtk_widget_get_allocation(record->content, &allocation);
    gdk_window_get_origin(gtk_widget_get_window(record->content), &x, &y);
    x += allocation.x;
    y += allocation.y;
  }
  // On a primary screen 1080 high, content 300 high that starts at root row 100 has its bottom
  // edge at 1080 - 100 - 300 = 680. Before the window is realized, x and y count as 0.
  return CGRectMake(x, PrimaryBottom() - y - size.height, size.width, size.height);
}

int GtkDriver::WindowScreen(NSWindow* window)
{
  GtkWindowRecord* record = mState->WindowOf(window);
  if (!record || !record->toplevel || !gtk_widget_get_realized(record->toplevel))
    return 0;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                                          gtk_widget_get_window(record->toplevel));
  // The index counts in the order of Monitors, the same one Screens uses, so 0 is the primary
  // screen. It is also the answer for a window not realized yet or on no listed monitor.
  const std::vector<GdkMonitor*> monitors = Monitors();
  const auto it = std::find(monitors.begin(), monitors.end(), monitor);
  return it == monitors.end() ? 0 : static_cast<int>(it - monitors.begin());
}

// ---- Views --------------------------------------------------------------------------------------

void GtkDriver::ViewAttached(NSView* view)
{
  NSWindow* window = view->window();
  GtkWindowRecord* windowRecord = mState->WindowOf(window);
  if (!windowRecord || !windowRecord->content)
    return;
  GtkViewRecord record;
  record.view = view;
  // The content view gets no widgets of its own but uses the window's container, and has no
  // drawing area. ViewDetached relies on that to leave the container standing.
  if (view == window->contentView())
  {
    record.outer = record.children = windowRecord->content;
    mState->views[view] = record;
    WindowResized(window);
    return;
  }
  GtkViewRecord* parent = mState->ViewOf(view->superview());
  if (!parent || !parent->children)
    return;  // inside a text field: nothing of it shows
  // A text field is shown by a real GTK entry. MakeTextEntry has to set record.outer, which is
  // placed and sized below like any other view's.
  if (auto* field = dynamic_cast<NSTextField*>(view))
    MakeTextEntry(*mState, record, field);
  else
  {
    record.outer = gtk_overlay_new();
    record.drawing = gtk_drawing_area_new();
    g_object_set_data(G_OBJECT(record.drawing), "compat-view", view);
    g_signal_connect(record.drawing, "draw", G_CALLBACK(PaintView), nullptr);
    ConnectInput(*mState, record.drawing);
    // The drawing area is the overlay's base and the subviews' container lies on top, so subviews
    // cover what their parent paints.
    gtk_container_add(GTK_CONTAINER(record.outer), record.drawing);
    record.children = gtk_fixed_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(record.outer), record.children);
    // Without this the container would take the pointer events over its empty parts, and the
    // drawing area beneath, where the input handlers are connected, would miss them.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(record.outer), record.children, TRUE);
    g_signal_connect_swapped(
        record.drawing, "realize",
        G_CALLBACK(+[](gpointer data) { static_cast<State*>(data)->ApplyCursor(); }), mState.get());
  }
  const NSRect frame = TopLeftFrame(view);
  gtk_fixed_put(GTK_FIXED(parent->children), record.outer, Pixels(frame.origin.x),
                Pixels(frame.origin.y));
  SetSize(record.outer, frame.size);
  gtk_widget_show_all(record.outer);
  mState->views[view] = record;
}

void GtkDriver::ViewDetached(NSView* view)
{
  GtkViewRecord* record = mState->ViewOf(view);
  if (!record)
    return;
  if (record->entry)
    RemoveTextEntry(*record);  // its handlers go first: its focus loss is no end of an edit
  else if (record->drawing && record->outer)
    gtk_widget_destroy(record->outer);
  mState->views.erase(view);
}

// Places the view's widget again and then, if the view is not flipped, those of its subviews,
// level by level. When a parent grows from 100 to 150, a subview at y 10 and 20 high moves from 70
// to 120 from the top although its own frame is unchanged.
void GtkDriver::ViewFrameChanged(NSView* view)
{
  GtkViewRecord* record = mState->ViewOf(view);
  if (!record || !record->outer)
    return;
  if (view->window() && view == view->window()->contentView())
    WindowResized(view->window());
  else
  {
    GtkWidget* container = gtk_widget_get_parent(record->outer);
    const NSRect frame = TopLeftFrame(view);
    if (GTK_IS_FIXED(container))
      gtk_fixed_move(GTK_FIXED(container), record->outer, Pixels(frame.origin.x),
                     Pixels(frame.origin.y));
    SetSize(record->outer, frame.size);
  }
  // Its subviews are placed from the bottom when it is not flipped (the content view too: a new
  // height moves them).
  for (NSView* subview : view->subviews())
    if (!view->isFlipped())
      ViewFrameChanged(subview);
}

void GtkDriver::FirstResponderChanged(NSWindow* window, NSResponder* responder)
{
  // Keys go where the model sends them: the entry of an editing field, else the window's
  // drawing areas (which hand them to the model).
  if (auto* view = dynamic_cast<NSView*>(responder))
    if (GtkViewRecord* record = mState->ViewOf(view); record && record->entry)
    {
      gtk_widget_grab_focus(record->entry);
      return;
    }
  // The first drawing area found in the window takes the focus, whichever view it belongs to: it
  // serves only to bring the keys in. In a window without one the focus stays where it is.
  for (auto& [view, record] : mState->views)
    if (record.drawing && view->window() == window)
    {
      gtk_widget_grab_focus(record.drawing);
      return;
    }
}

void GtkDriver::KeyNotHandled(NSEvent*) { mState->keyPassedOn = true; }

// ---- Drawing ------------------------------------------------------------------------------------

void GtkDriver::Present(CAMetalLayer* layer, const PixelBuffer&)
{
  // The layer keeps the buffer unchanged until it presents another: it is painted from there.
  if (GtkViewRecord* record = mState->ViewOf(layer->compatView()); record && record->drawing)
    gtk_widget_queue_draw(record->drawing);
}

// ---- Pointer and cursor -------------------------------------------------------------------------

NSPoint GtkDriver::PointerLocation()
{
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  double x = 0, y = 0;
  gdk_device_get_position_double(gdk_seat_get_pointer(seat), nullptr, &x, &y);
  // Root pixels count down from the top: row 300 on a primary screen 1080 high is reported as 780.
  return NSMakePoint(x, PrimaryBottom() - y);
}

void GtkDriver::WarpPointer(CGPoint displayPoint)
{
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  // The point is already in display coordinates with y down, so unlike in PointerLocation nothing
  // is turned over.
  const int x = Pixels(displayPoint.x), y = Pixels(displayPoint.y);
  // Recorded in whole pixels before the warp, so that the target is known by the time the motion
  // it causes arrives.
  mState->warpTarget = std::make_pair(x, y);
  gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
}

void GtkDriver::SetCursor(ECursorShape shape)
{
  mState->cursor = shape;
  mState->ApplyCursor();
}

void GtkDriver::SetCursorHidden(bool hidden)
{
  // The shape is kept apart from this flag, so a shape set while the cursor is hidden appears once
  // it is shown again.
  mState->cursorHidden = hidden;
  mState->ApplyCursor();
}

bool GtkDriver::HasCursor(ECursorShape shape)
{
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_display_get_default(), CursorShapeName(shape));
  if (cursor)
    g_object_unref(cursor);
  // Only compared with null; after the release above the pointer must not be used for anything
  // else.
  return cursor != nullptr;
}

// ---- Screens and appearance ---------------------------------------------------------------------

std::vector<ScreenInfo> GtkDriver::Screens()
{
  std::vector<ScreenInfo> screens;
  const double bottom = PrimaryBottom();
  for (GdkMonitor* monitor : Monitors())
  {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    // With a primary screen 1080 high, a monitor that starts at row 200 and is 800 high gets its
    // bottom edge at 1080 - 200 - 800 = 80. One that reaches below the primary gets a negative y.
    screens.push_back({CGRectMake(area.x, bottom - area.y - area.height, area.width, area.height),
                       HeldBackingScale(gdk_monitor_get_scale_factor(monitor))});
  }
  // Callers get at least one screen even when GDK lists no monitor.
  if (screens.empty())
    screens.push_back({CGRectMake(0, 0, 1920, 1080), 1.0});
  return screens;
}

bool GtkDriver::DarkAppearance()
{
  gboolean preferDark = FALSE;
  gchar* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &preferDark,
               "gtk-theme-name", &theme, nullptr);
  // A theme counts as dark by its name, as "Adwaita-dark" does, even when the preference is off.
  // The search is case-sensitive and knows just these two spellings.
  const bool dark =
      preferDark || (theme && g_strrstr(theme, "dark")) || (theme && g_strrstr(theme, "Dark"));
  // g_object_get handed over a copy of the name, which has to be freed here; g_free accepts null.
  g_free(theme);
  return dark;
}

// ---- Tooltips -----------------------------------------------------------------------------------

void GtkDriver::ToolTipsChanged(NSView* view)
{
  // Climbs to the nearest view with a drawing area, because a view inside a text field has no
  // record of its own.
  for (NSView* v = view; v; v = v->superview())
    if (GtkViewRecord* record = mState->ViewOf(v); record && record->drawing)
    {
      gtk_widget_trigger_tooltip_query(record->drawing);
      return;
    }
}

// ---- Run loop -----------------------------------------------------------------------------------

void GtkDriver::Run() { RunFor(-1); }

void GtkDriver::RunFor(double seconds)
{
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  guint timeout = 0;
  // Rounded up so the loop does not end early: 0.0015 seconds become 2 milliseconds. A negative
  // time, as Run passes, sets no timeout and the loop lasts until Stop.
  if (seconds >= 0)
    timeout = g_timeout_add(static_cast<guint>(std::ceil(seconds * 1000)), QuitLoop, loop);
  // Calls can nest, and the last loop in this list is the one Stop ends.
  mState->runLoops.push_back(loop);
  g_main_loop_run(loop);
  std::erase(mState->runLoops, loop);
  // A timeout that fired has removed itself, and GLib complains about removing an unknown id,
  // hence the lookup. If Stop ended the loop first, the timeout is still pending and must go
  // before the loop it points to is released.
  if (timeout && g_main_context_find_source_by_id(nullptr, timeout))
    g_source_remove(timeout);
  g_main_loop_unref(loop);
}

// Quits from an idle callback, so the handler that is running now finishes first.
void GtkDriver::Stop() { g_idle_add(StopInnermost, mState.get()); }

void GtkDriver::Wake()
{
  // Set before the wakeup, so that the loop finds the flag when it comes out of its wait.
  mState->timersChanged = true;
  g_main_context_wakeup(nullptr);
}

}  // namespace compat
