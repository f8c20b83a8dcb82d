#pragma once
// The one interface between the Cocoa model and a window system. The model calls it for
// everything a window system does; a driver feeds input back through the model's own calls
// (NSWindow::sendEvent, NSColorPanel::compatUserChoseColor, ...), each inside an autorelease
// pool. The model never learns which driver runs. One driver per process, installed by the host
// before it opens a view; without one, a headless driver on the wall clock answers (so a plug-in
// in a host that chose nothing still works). No window-system type appears here.
//
// Every call is [main-thread] unless it says otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "NSObject.h"

class NSWindow;
class NSView;
class NSResponder;
class NSMenu;
class NSMenuItem;
class NSTextField;
class NSColorPanel;
class NSEvent;
class CAMetalLayer;

namespace compat
{

// Cursor shapes the model asks for (the named cursors of NSCursor).
enum class ECursorShape
{
  kArrow,
  kIBeam,
  kBusyButClickable,
  kCrosshair,
  kResizeUp,
  kResizeLeftRight,
  kResizeUpDown,
  kResizeNorth,
  kResizeNorthWestSouthEast,
  kResizeNorthEastSouthWest,
  kResizeEastWest,
  kResizeNorthSouth,
  kMove,
  kNotAllowed,
  kPointingHand,
  kHelp,
};
// The shape's CSS cursor name ("default", "text", "ns-resize", ...), as window systems name them.
const char* CursorShapeName(ECursorShape shape);  // [any-thread]

// A drawable's pixels: 8-bit BGRA, premultiplied alpha, rows top to bottom.
struct PixelBuffer
{
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<uint8_t> bytes;
};

// A screen: its frame in points (origin at the primary screen's bottom-left, y up) and its
// backing scale (device pixels per point: 1, 1.5, 2...).
struct ScreenInfo
{
  CGRect frame;
  double backingScale;
};
// The largest backing scale of the model's screens (AppKit's are 1x and 2x): a view's pixels grow
// with its square, so NSScreen holds a larger one a driver reports (or one not above 0) to this
// range, and every window and view sees it held.
constexpr double kMaxBackingScale = 4.0;
// [any-thread] The backing scale the model's screens have for one a driver reports.
double HeldBackingScale(double reported);

// A modal alert: titles of the default, alternate and other buttons ("" = no such button).
struct AlertRequest
{
  std::string title;
  std::string message;
  std::string buttons[3];
};
// Answers of an alert, as NSRunAlertPanel returns them.
enum EAlertAnswer : NSInteger
{
  kAlertDefault = 1,
  kAlertAlternate = 0,
  kAlertOther = -1,
};

enum class EFilePanel
{
  kSave,
  kOpenFile,
  kOpenFolder,
};
struct FilePanelRequest
{
  EFilePanel kind = EFilePanel::kOpenFile;
  std::string title;
  std::string directory;                  // start folder, "" for the driver's choice
  std::string fileName;                   // suggested name (save) or item to select (open)
  std::vector<std::string> allowedTypes;  // extensions without dots; empty = any
  bool canCreateDirectories = false;
};

class CocoaDriver
{
public:
  virtual ~CocoaDriver() = default;
  virtual const char* Name() const = 0;

  // ---- Windows and views ----------------------------------------------------------------------
  virtual void WindowCreated(NSWindow* window) = 0;
  virtual void WindowShown(NSWindow* window) = 0;    // made key and ordered front
  virtual void WindowResized(NSWindow* window) = 0;  // content size changed
  virtual void WindowClosed(NSWindow* window) = 0;   // the window is gone for the driver
  // Where the window's content lies on the screen (points, y up).
  virtual CGRect WindowContentRect(NSWindow* window) = 0;
  virtual int WindowScreen(NSWindow* window) = 0;  // index into Screens()
  // A view joined, left or moved in a window's view tree (text fields included).
  virtual void ViewAttached(NSView* view) = 0;
  virtual void ViewDetached(NSView* view) = 0;
  virtual void ViewFrameChanged(NSView* view) = 0;
  virtual void FirstResponderChanged(NSWindow* window, NSResponder* responder) = 0;
  // A key no responder handled: it goes on to the host window.
  virtual void KeyNotHandled(NSEvent* event) = 0;

  // ---- Drawing --------------------------------------------------------------------------------
  // A layer presented this buffer; it stays unchanged until the layer presents another one.
  virtual void Present(CAMetalLayer* layer, const PixelBuffer& buffer) = 0;

  // ---- Pointer and cursor ---------------------------------------------------------------------
  virtual NSPoint PointerLocation() = 0;               // screen points, y up
  virtual void WarpPointer(CGPoint displayPoint) = 0;  // display points, y down
  virtual void SetCursor(ECursorShape shape) = 0;
  virtual void SetCursorHidden(bool hidden) = 0;   // on the first hide, the last show
  virtual bool HasCursor(ECursorShape shape) = 0;  // private shapes may be missing

  // ---- Screens and appearance -----------------------------------------------------------------
  virtual std::vector<ScreenInfo> Screens() = 0;  // the primary first; never empty
  virtual bool DarkAppearance() = 0;

  // ---- Tooltips, menus, text fields -----------------------------------------------------------
  virtual void ToolTipsChanged(NSView* view) = 0;  // read them with NSView::compatToolTipRects
  // Shows the menu at a point of the view (flipped as the view is) and returns when it closes:
  // the chosen item, or null when dismissed. Never re-entered while a menu is open.
  virtual NSMenuItem* PopUpMenu(NSMenu* menu, NSPoint location, NSView* view) = 0;
  virtual void TextFieldChanged(NSTextField* field) = 0;  // text, font, colours or alignment

  // ---- Modal panels ---------------------------------------------------------------------------
  virtual EAlertAnswer RunAlert(const AlertRequest& alert) = 0;
  virtual std::optional<std::string> RunFilePanel(const FilePanelRequest& panel) = 0;  // path
  virtual void ColorPanelShown(NSColorPanel* panel) = 0;
  virtual void ColorPanelClosed(NSColorPanel* panel) = 0;

  // ---- Services -------------------------------------------------------------------------------
  virtual std::optional<std::string> ReadClipboardText() = 0;
  virtual bool WriteClipboardText(const std::string& text) = 0;
  virtual bool OpenURL(const std::string& url) = 0;
  virtual bool RevealFile(const std::string& path, const std::string& rootFolder) = 0;

  // ---- Run loop -------------------------------------------------------------------------------
  virtual void Run() = 0;                   // until Stop
  virtual void RunFor(double seconds) = 0;  // fires due timers and delivers input meanwhile
  virtual void Stop() = 0;
  virtual void Wake() = 0;  // [any-thread] something changed for the loop
};

// The installed driver, or the wall-clock headless driver when none is installed.
CocoaDriver& Driver();
// Installs a driver (borrowed: it stays installed until replaced; null goes back to the default).
// Windows made under one driver must be closed before another is installed.
void InstallCocoaDriver(CocoaDriver* driver);

}  // namespace compat
