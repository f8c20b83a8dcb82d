#pragma once
// The reference driver: no window system, deterministic, for tests and for a headless editor.
//
// - Time: a virtual clock installed behind CFAbsoluteTimeGetCurrent (and so behind
//   CFCompatSteadyMilliseconds, which animations and frame times read). It moves only in
//   RunFor, which steps it from fire date to fire date, firing every due run-loop timer in order,
//   so a 100 ms animation finishes after RunFor(0.1).
// - Screens: one 1920 x 1080 screen at backing scale 1 unless set otherwise; a window's content
//   sits at the top-left of its screen. Backing scales may be fractional (1.5).
// - Input: scripted, in window points with the origin at the top-left, y down; turned into
//   AppKit events (y up, Mac key codes, click counts by the usual double-click rule unless
//   given) and routed by the target window (the last one shown). A release whose press ran a
//   menu or a modal panel is not delivered (the menu took it), as with a real pointer; made
//   elsewhere, it reaches the window as a move there (the pointer left while the menu held it).
// - Answers: menus, text fields, alerts and file panels take the next queued answer of their
//   kind at once; with none queued they are dismissed, and logged. A text field's answer is typed
//   key by key once the event that opened it returns (so its formatter sees each keystroke), then
//   Return; a dismissed field ends as when the user clicks beside it, on the view holding it.
// - Records: the last presented frame (cropped to the drawable's content size; more of the latest
//   on request) and a log of what the model asked of the platform, one JSON object per entry,
//   among them one per presented frame. An editor presents tens of frames a second: a session
//   that kept them all would grow by megabytes every one.
//
// EMode::kFallback is the driver of a process that installed none: it keeps the wall clock and
// logs nothing, so a long-running host does not fill its memory.
//
// A scripted driver installs its clock from construction to destruction: one at a time.
// Every call [main-thread] unless marked.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CocoaDriver.h"
#include "EventTranslation.h"

namespace compat
{

class HeadlessDriver : public CocoaDriver
{
public:
  enum class EMode
  {
    kScripted,
    kFallback,
  };
  enum class EButton
  {
    kLeft,
    kRight,
  };

  struct Frame
  {
    double timeMs;
    PixelBuffer image;
  };
  struct LogEntry
  {
    double timeMs;
    std::string kind;
    std::string fields;  // the entry's other members as JSON ("\"w\":10,\"h\":20")
    std::string Json() const;
  };

  explicit HeadlessDriver(EMode mode = EMode::kScripted);
  ~HeadlessDriver() override;
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  // ---- Time -----------------------------------------------------------------------------------
  double NowMs() const;  // since the driver was made

  // ---- Screens and appearance -----------------------------------------------------------------
  void SetScreens(const std::vector<ScreenInfo>& screens);  // at least one; the primary first
  // The backing scale of the target window's screen; its windows hear of a change. False, and
  // nothing changes, for one not in (0, kMaxBackingScale].
  bool SetBackingScale(double scale);
  void MoveWindowToScreen(NSWindow* window, int screen);
  void SetDarkAppearance(bool dark);

  // ---- Input ----------------------------------------------------------------------------------
  void SetTargetWindow(NSWindow* window);  // not retained; by default the last window shown
  void MouseMove(double x, double y, NSUInteger flags = 0);
  // clicks 0: counted by the double-click rule on virtual time.
  void MouseDown(double x, double y, EButton button = EButton::kLeft, NSUInteger flags = 0,
                 NSInteger clicks = 0);
  void MouseDrag(double x, double y, NSUInteger flags = 0);
  void MouseUp(double x, double y, NSUInteger flags = 0);
  void Wheel(double x, double y, double deltaY, NSUInteger flags = 0);
  bool Key(const std::string& name, NSUInteger flags = 0);  // false for an unknown name
  void Stroke(const KeyStroke& key);                        // key down, then key up
  void Type(const std::string& text);                       // each character as a key
  // A file drop; the answer of the view's performDragOperation (false when it refused it).
  bool DropFiles(double x, double y, const std::vector<std::string>& paths);
  std::string ToolTipAt(double x, double y);  // asks the view's tooltip owner

  // ---- Scripted answers -----------------------------------------------------------------------
  // Item indices down the submenus; {} dismisses. `whileOpen` (here and for alerts and panels)
  // runs while the menu or panel is up, before it answers, as a host's own timer fires in its
  // nested loop (it may close the editor, or dispose of the unit).
  void QueueMenuAnswer(const std::vector<int>& path, std::function<void()> whileOpen = {});
  void QueueTextAnswer(const std::optional<std::string>& text);  // nullopt dismisses
  void QueueAlertAnswer(EAlertAnswer answer, std::function<void()> whileOpen = {});
  // nullopt cancels
  void QueuePanelAnswer(const std::optional<std::string>& path,
                        std::function<void()> whileOpen = {});
  size_t PendingAnswers() const;  // queued and not yet taken
  bool ChooseColor(double red, double green, double blue, double alpha);  // false: no panel shown
  void SetClipboardText(const std::optional<std::string>& text) { mClipboard = text; }
  const std::optional<std::string>& ClipboardText() const { return mClipboard; }
  void SetOpenResult(bool succeeds) { mOpenSucceeds = succeeds; }  // URLs and file reveals

  // ---- Records --------------------------------------------------------------------------------
  // The latest presented frames, oldest first: the last one only, unless more were asked for.
  const std::vector<Frame>& Frames() const { return mFrames; }
  void ClearFrames() { mFrames.clear(); }
  void SetFramesKept(size_t count);  // at least 1; the oldest beyond it go at once
  const std::vector<LogEntry>& Log() const { return mLog; }
  std::vector<LogEntry> LogOf(const std::string& kind) const;
  NSPoint Pointer() const { return mPointer; }  // screen points, y up
  ECursorShape Cursor() const { return mCursor; }
  bool CursorHidden() const { return mCursorHidden; }

  // ---- CocoaDriver ----------------------------------------------------------------------------
  const char* Name() const override { return "headless"; }
  void WindowCreated(NSWindow* window) override;
  void WindowShown(NSWindow* window) override;
  void WindowResized(NSWindow* window) override;
  void WindowClosed(NSWindow* window) override;
  CGRect WindowContentRect(NSWindow* window) override;
  int WindowScreen(NSWindow* window) override;
  void ViewAttached(NSView*) override {}
  void ViewDetached(NSView* view) override;
  void ViewFrameChanged(NSView*) override {}
  void FirstResponderChanged(NSWindow* window, NSResponder* responder) override;
  void KeyNotHandled(NSEvent* event) override;
  void Present(CAMetalLayer* layer, const PixelBuffer& buffer) override;
  NSPoint PointerLocation() override { return mPointer; }
  void WarpPointer(CGPoint displayPoint) override;
  void SetCursor(ECursorShape shape) override;
  void SetCursorHidden(bool hidden) override;
  bool HasCursor(ECursorShape) override { return true; }
  std::vector<ScreenInfo> Screens() override { return mScreens; }
  bool DarkAppearance() override { return mDark; }
  void ToolTipsChanged(NSView* view) override;
  NSMenuItem* PopUpMenu(NSMenu* menu, NSPoint location, NSView* view) override;
  void TextFieldChanged(NSTextField*) override {}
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

private:
  static double ReadClock(void* self);
  void Record(const std::string& kind, const std::string& fields);
  NSWindow* Target();
  NSPoint WindowPoint(double x, double y);  // top-left y-down to AppKit's window point
  void MovePointer(double x, double y);
  void Dispatch(const EventRecord& record);
  void AnswerTextFields();
  // Runs a queued answer's host code, in a pool of its own.
  static void RunWhileOpen(const std::function<void()>& whileOpen);
  void RunUntil(double seconds);  // infinity: until Stop (or, scripted, until no timer is left)
  void NotifyScaleChange(int screen, double oldScale);

  const EMode mMode;
  std::atomic<double> mNow;  // virtual time, seconds (CFAbsoluteTime)
  const double mStart;
  std::atomic<bool> mStopped{false};
  std::mutex mWakeMutex;  // the wall-clock loop sleeps on it until due or woken
  std::condition_variable mWake;
  bool mWoken = false;  // guarded by mWakeMutex

  std::vector<ScreenInfo> mScreens;
  bool mDark = false;
  std::vector<NSWindow*> mWindows;  // open windows, not retained
  std::map<NSWindow*, int> mWindowScreens;
  NSWindow* mTarget = nullptr;  // not retained

  NSPoint mPointer{0, 0};
  ClickCounter mClicks;
  std::optional<EButton> mHeld;
  bool mModalRan = false;        // a menu or modal panel ran during the current dispatch
  bool mSwallowRelease = false;  // the held button's release is not delivered
  ECursorShape mCursor = ECursorShape::kArrow;
  bool mCursorHidden = false;

  // A queued answer to a menu, alert or panel, and the host's code to run while it is up.
  template <class T>
  struct ModalAnswer
  {
    T value;
    std::function<void()> whileOpen;
  };
  std::deque<ModalAnswer<std::vector<int>>> mMenuAnswers;
  std::deque<std::optional<std::string>> mTextAnswers;
  std::deque<ModalAnswer<EAlertAnswer>> mAlertAnswers;
  std::deque<ModalAnswer<std::optional<std::string>>> mPanelAnswers;
  bool mInMenu = false;
  NSTextField* mPendingField = nullptr;  // retained: a field that began editing, not yet answered
  bool mAnswering = false;
  NSColorPanel* mColorPanel = nullptr;  // shown, not retained (it lives with the process)
  std::optional<std::string> mClipboard;
  bool mOpenSucceeds = true;

  std::vector<Frame> mFrames;
  size_t mFramesKept = 1;
  std::vector<LogEntry> mLog;
};

}  // namespace compat
