#pragma once
// The Cocoa model's driver on GTK 3 under X11: real windows a person can see and use. A host links
// this library (the plug-in module never does), opens it before it makes a window and installs it
// with compat::InstallCocoaDriver.
//
// How the model's world maps onto GTK's:
// - A window is a GtkWindow (not resizable by the user; the host sizes it to its content view)
//   whose content is a GtkFixed. Every other view is a GtkOverlay: its main child a drawing area
//   that paints the view's presented layer buffer at the backing scale and takes the input, its
//   overlay a pass-through GtkFixed holding the subviews (the text field's GtkEntry). The model
//   routes each event itself (hit test, first responder), so every drawing area sends its input
//   to the window.
// - Input becomes AppKit events as the headless driver makes them: window points with y up, Mac
//   key codes from the key table, click counts by the driver's own double-click rule (GTK's
//   double- and triple-press events are ignored), the button held read from the event's state.
//   Modifiers: Shift is Shift, Control is Command (the Linux shortcut key, so Ctrl+click is the
//   editor's Command+click), Alt is Option, Super is Control.
// - Each run-loop timer is a GLib source of its own: GLib never re-enters a dispatching source, so
//   a timer never fires inside its own callout, while the others keep firing in the nested loops
//   of menus, dialogs and the clipboard.
// - A menu or a modal dialog holds the pointer: the windows hear none of its moves meanwhile.
//   Once the outermost one has returned, each window hears a move to where the pointer is then
//   (outside it when the pointer is over none of its widgets), so a hover that ended meanwhile
//   ends, as on AppKit's next tracking update.
// - A close the user asks for while a menu or a dialog runs waits until the outermost one has
//   returned and the stack below it has unwound. A close that must not wait for the user (the host
//   ending on a signal) dismisses them first, as Escape would.
//
// Where this differs from AppKit: backing scales are whole numbers (GDK_SCALE=2 for 2x), and a
// monitor's above kMaxBackingScale is reported as that (the window's pixels stretched); the
// window has no title bar of the model's; the cursor warp needs X11 (no Wayland).
//
// Every call [main-thread] unless marked.
#include <functional>
#include <memory>
#include <string>

#include "CocoaDriver.h"

namespace compat
{

class GtkDriver : public CocoaDriver
{
public:
  // Opens the default display (gtk_init once per process). Null, with the reason in `error`, when
  // there is no display to open.
  static std::unique_ptr<GtkDriver> Open(std::string* error);
  ~GtkDriver() override;
  GtkDriver(const GtkDriver&) = delete;
  GtkDriver& operator=(const GtkDriver&) = delete;

  // What to do when the user closes a window (its close button, the window manager): the host
  // closes and releases it. Called from the main loop, never inside a menu or a dialog.
  using CloseHandler = std::function<void(NSWindow* window)>;
  void SetCloseHandler(CloseHandler handler);
  // How a close treats the menus and dialogs running when it is asked for.
  enum class EClose
  {
    kAfterModals,    // waits until they have returned (the user's close)
    kDismissModals,  // dismisses them, as Escape would, and any opened before the close runs
                     // returns at once with nothing chosen (an alert as closed)
  };
  // Asks to close a window as its close button does: from the main loop, through the close
  // handler, once no menu or dialog runs.
  void RequestClose(NSWindow* window, EClose how = EClose::kAfterModals);
  // Nested loops (menus, dialogs, clipboard reads) running now.
  int ModalDepth() const;
  // What to do when the display goes away, before the process ends with status 1: nothing of the
  // window system can be reached then, but the host may still finish its files. Process-wide.
  static void SetDisplayLostHandler(std::function<void()> handler);

  // ---- CocoaDriver ----------------------------------------------------------------------------
  const char* Name() const override { return "gtk"; }
  void WindowCreated(NSWindow* window) override;
  void WindowShown(NSWindow* window) override;
  void WindowResized(NSWindow* window) override;
  void WindowClosed(NSWindow* window) override;
  CGRect WindowContentRect(NSWindow* window) override;
  int WindowScreen(NSWindow* window) override;
  void ViewAttached(NSView* view) override;
  void ViewDetached(NSView* view) override;
  void ViewFrameChanged(NSView* view) override;
  void FirstResponderChanged(NSWindow* window, NSResponder* responder) override;
  void KeyNotHandled(NSEvent* event) override;
  void Present(CAMetalLayer* layer, const PixelBuffer& buffer) override;
  NSPoint PointerLocation() override;
  void WarpPointer(CGPoint displayPoint) override;
  void SetCursor(ECursorShape shape) override;
  void SetCursorHidden(bool hidden) override;
  bool HasCursor(ECursorShape shape) override;
  std::vector<ScreenInfo> Screens() override;
  bool DarkAppearance() override;
  void ToolTipsChanged(NSView* view) override;
  NSMenuItem* PopUpMenu(NSMenu* menu, NSPoint location, NSView* view) override;
  void TextFieldChanged(NSTextField* field) override;
  EAlertAnswer RunAlert(const AlertRequest& alert) override;
  std::optional<std::string> RunFilePanel(const FilePanelRequest& panel) override;
  void ColorPanelShown(NSColorPanel* panel) override;
  void ColorPanelClosed(NSColorPanel* panel) override;
  std::optional<std::string> ReadClipboardText() override;
  bool WriteClipboardText(const std::string& text) override;
  bool OpenURL(const std::string& url) override;
  bool RevealFile(const std::string& path, const std::string& rootFolder) override;
  void Run() override;
  void RunFor(double seconds) override;
  void Stop() override;  // [any-thread]
  void Wake() override;  // [any-thread]

  struct State;  // the GTK side, shared by this library's files

private:
  GtkDriver();
  std::unique_ptr<State> mState;
};

}  // namespace compat
