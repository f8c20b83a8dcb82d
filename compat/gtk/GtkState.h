#pragma once
// The GTK side of the driver, shared by this library's files (never by its users). Every call
// [main-thread] unless marked.
#include <gtk/gtk.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "EventTranslation.h"
#include "GtkDriver.h"

namespace compat
{

// A model window and its GTK toplevel.
struct GtkWindowRecord
{
  NSWindow* window = nullptr;     // not retained: the model tells us when it closes
  GtkWidget* toplevel = nullptr;  // null once destroyed from outside (the window waits to close)
  GtkWidget* content = nullptr;   // GtkFixed: the content view
};

// A model view in a window and the widgets standing for it.
struct GtkViewRecord
{
  NSView* view = nullptr;         // not retained: it tells us when it leaves its window
  GtkWidget* outer = nullptr;     // what its superview's container holds
  GtkWidget* drawing = nullptr;   // the drawing area taking input (drawing views)
  GtkWidget* children = nullptr;  // where its subviews go
  GtkWidget* entry = nullptr;     // a text field's entry
  std::vector<gulong> entrySignals;
};

struct GtkDriver::State
{
  GtkDriver* driver = nullptr;
  std::map<NSWindow*, GtkWindowRecord> windows;
  std::map<NSView*, GtkViewRecord> views;
  CloseHandler onClose;
  std::vector<NSWindow*> pendingCloses;  // asked for while a nested loop ran
  guint closeIdle = 0;
  // The nested loops running, innermost last: a GtkMenu's, a GtkDialog's, null for a clipboard read.
  std::vector<GtkWidget*> modals;
  bool dismissing = false;   // a close that dismisses menus and dialogs is pending
  bool modalRan = false;     // a menu or dialog ran during the current press's handling
  bool pointerHeld = false;  // a menu or dialog held the pointer: the windows missed its crossings
  guint trackingIdle = 0;    // tells the windows where the pointer is, once no nested loop runs

  // Pointer.
  ClickCounter clicks;
  std::optional<guint> pressedButton;  // the press the view heard whose release is still due
  bool swallowRelease = false;         // that press ran a menu or dialog: the menu took its release
  std::optional<std::pair<int, int>> warpTarget;  // root pixels; its motion event is dropped
  bool keyPassedOn = false;    // the key being handled reached the end of the responder chain
  std::set<guint16> keysDown;  // pressed while a drawing area had the focus: their releases go too

  // Cursor.
  ECursorShape cursor = ECursorShape::kArrow;
  bool cursorHidden = false;

  // Colour panel.
  NSColorPanel* colorPanel = nullptr;  // shown; lives with the process
  GtkWidget* colorDialog = nullptr;

  // Run loop.
  std::vector<GMainLoop*> runLoops;  // Run and RunFor, innermost last
  GSource* timerSync = nullptr;      // makes a source for every timer the run loop gained
  std::atomic<bool> timersChanged{true};
  std::map<CFRunLoopTimerRef, GSource*> timerSources;

  GtkWindowRecord* WindowOf(NSWindow* window);
  GtkViewRecord* ViewOf(NSView* view);
  GtkWindowRecord* WindowOfWidget(GtkWidget* widget);
  // The model's window point (y up) of a point of a widget of that window.
  NSPoint WindowPoint(GtkWindowRecord& record, GtkWidget* widget, double x, double y);
  // The widget's GdkWindow point of a window point (y up).
  void WidgetPoint(GtkWindowRecord& record, GtkWidget* widget, NSPoint point, int* x, int* y);
  void ApplyCursor();
  // A nested loop runs between Enter and Leave (a close asked for meanwhile waits); `widget` is
  // the menu or dialog that a dismissing close ends, null when there is none.
  void EnterModal(GtkWidget* widget);
  void LeaveModal();
  void DismissModals();
  void ScheduleCloses();
  void ScheduleTrackingUpdate();
};

// Parts of the driver in their own files.
// GtkDisplayLoss.cpp: once the display is open, its loss ends the process with a message.
void EndOnDisplayLoss();
// GtkInput.cpp: a drawing area's input goes to its window; and, once a menu or a dialog no longer
// holds the pointer, every window hears a move to where it is now (outside the window when over
// none of its widgets), as AppKit's next tracking update tells the views what they missed.
void ConnectInput(GtkDriver::State& state, GtkWidget* drawing);
void SendTrackingUpdate(GtkDriver::State& state);
void StartTimerSources(GtkDriver::State& state);  // GtkTimers.cpp
void StopTimerSources(GtkDriver::State& state);
void SyncTimerSources(GtkDriver::State& state);
// GtkTextEntry.cpp: a text field's entry is made, refreshed from the field and taken away.
void MakeTextEntry(GtkDriver::State& state, GtkViewRecord& record, NSTextField* field);
void RefreshTextEntry(GtkViewRecord& record, NSTextField* field);
void RemoveTextEntry(GtkViewRecord& record);

}  // namespace compat
