/*
 * Plays the part of a window system without showing anything: it sends made-up input to a target
 * window as AppKit events and answers menus, alerts, file panels and text fields from queues.
 * Input methods fill an EventRecord and pass it to Dispatch, which then answers a text field the
 * event opened. In scripted mode a virtual clock is installed, RunUntil moves it from timer to
 * timer, and what happens is logged as JSON; fallback mode runs on real time and logs nothing. An
 * answer must be queued before it is needed, because an empty queue counts as a dismissal.
 */
#include "HeadlessDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdio>

#include "CFRunLoop.h"
#include "DriverServices.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSMenu.h"
#include "NSPasteboard.h"
#include "NSTextField.h"
#include "NSView.h"
#include "NSWindow.h"
#include "QuartzCore.h"

namespace compat
{
namespace
{

// Virtual time starts on a fixed date, so runs repeat exactly.
constexpr CFAbsoluteTime kVirtualStart = 800000000.0;

std::string Quote(const std::string& text)
{
  std::string out = "\"";
  for (unsigned char c : text)
  {
    if (c == '"' || c == '\\')
      out += {'\\', static_cast<char>(c)};
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20)
    {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    }
    else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

// Up to ten significant digits without trailing zeros, so 1920.0 is logged as 1920.
std::string Number(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string Bool(bool value) { return value ? "true" : "false"; }

std::string OptionalText(const std::optional<std::string>& text)
{
  return text ? Quote(*text) : "null";
}

std::string ListJson(const std::vector<std::string>& list)
{
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i)
    out.append(i ? "," : "").append(Quote(list[i]));
  return out + "]";
}

std::string IndicesJson(const std::vector<int>& path)
{
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i)
    out.append(i ? "," : "").append(std::to_string(path[i]));
  return out + "]";
}

// The menu's items as shown, submenus nested.
std::string MenuItemsJson(const NSMenu* menu)
{
  std::string out = "[";
  for (NSInteger i = 0; i < menu->numberOfItems(); ++i)
  {
    const NSMenuItem* item = menu->itemAtIndex(i);
    out += (i ? "," : "");
    out += "{\"text\":" + Quote(item->title()) +
           ",\"checked\":" + Bool(item->state() == NSControlStateValueOn) +
           ",\"enabled\":" + Bool(menu->compatItemIsEnabled(item)) +
           ",\"separator\":" + Bool(item->isSeparatorItem()) +
           ",\"indent\":" + std::to_string(item->indentationLevel()) +
           ",\"submenu\":" + (item->submenu() ? MenuItemsJson(item->submenu()) : "null") + "}";
  }
  return out + "]";
}

// The item a path of indices leads to, or null when it leads nowhere that can be chosen.
NSMenuItem* ItemAt(NSMenu* menu, const std::vector<int>& path)
{
  NSMenuItem* item = nullptr;
  // Every item on the way must be enabled, the submenu titles too. Path {2, 0} needs an enabled
  // item 2 with a submenu and an enabled item 0 inside it; {2} alone is null, since a submenu's
  // title cannot be chosen, and so is an empty path.
  for (size_t i = 0; i < path.size(); ++i)
  {
    // The path goes on below an item that has no submenu.
    if (!menu)
      return nullptr;
    item = menu->itemAtIndex(path[i]);
    if (!item || !menu->compatItemIsEnabled(item))
      return nullptr;
    menu = item->submenu();
  }
  return item && !item->hasSubmenu() ? item : nullptr;
}

}  // namespace

// `fields` is already JSON text without its braces and is pasted in unescaped, so callers must
// quote their strings. A closed window gives {"t":0,"kind":"window","event":"closed"} at time 0.
std::string HeadlessDriver::LogEntry::Json() const
{
  return "{\"t\":" + Number(timeMs) + ",\"kind\":" + Quote(kind) +
         (fields.empty() ? "" : "," + fields) + "}";
}

// Starts with one 1920 x 1080 screen at scale 1. mStart is the zero point of log times, so it is
// taken from the same clock that NowMs reads in the given mode.
HeadlessDriver::HeadlessDriver(EMode mode)
    : mMode(mode), mNow(kVirtualStart),
      mStart(mode == EMode::kScripted ? kVirtualStart : CFAbsoluteTimeGetCurrent()),
      mScreens{{CGRectMake(0, 0, 1920, 1080), 1.0}}
{
  // From here CFAbsoluteTimeGetCurrent and the timers are meant to see mNow, which moves when
  // RunUntil moves it. The hook holds a pointer to this object, so the destructor has to take it
  // back.
  if (mMode == EMode::kScripted)
    CFCompatSetClock(&HeadlessDriver::ReadClock, this);
}

HeadlessDriver::~HeadlessDriver()
{
  // The pending field is held by a reference of ours, taken in FirstResponderChanged, which must
  // be given back if no answer came.
  if (mPendingField)
    mPendingField->release();
  if (mMode == EMode::kScripted)
    CFCompatSetClock(nullptr, nullptr);
}

// A plain function with an untyped pointer, the form the clock hook takes; `self` is the driver
// passed in the constructor.
double HeadlessDriver::ReadClock(void* self)
{
  return static_cast<HeadlessDriver*>(self)->mNow.load();
}

// Milliseconds since the driver was made. In scripted mode they stand still while code runs, so
// two events sent with no run between them have the same time.
double HeadlessDriver::NowMs() const
{
  const double now = mMode == EMode::kScripted ? mNow.load() : CFAbsoluteTimeGetCurrent();
  return (now - mStart) * 1000.0;
}

// The time is stamped here, so the place of a Record call in a method decides its order among the
// entries of nested calls.
void HeadlessDriver::Record(const std::string& kind, const std::string& fields)
{
  if (mMode == EMode::kFallback)
    return;
  mLog.push_back({NowMs(), kind, fields});
}

// Returns copies in log order, which stay valid when the log grows.
std::vector<HeadlessDriver::LogEntry> HeadlessDriver::LogOf(const std::string& kind) const
{
  std::vector<LogEntry> found;
  std::copy_if(mLog.begin(), mLog.end(), std::back_inserter(found),
               [&](const LogEntry& entry) { return entry.kind == kind; });
  return found;
}

// ---- Screens ------------------------------------------------------------------------------------

void HeadlessDriver::SetScreens(const std::vector<ScreenInfo>& screens)
{
  // At least one screen must remain, because other methods use mScreens.front() and clamp indices
  // to the last screen.
  if (screens.empty())
    return;
  const std::vector<ScreenInfo> old = mScreens;
  mScreens = screens;
  for (auto& [window, screen] : mWindowScreens)
  {
    // The old scale has to come from the old list, since mScreens is already replaced. A window on
    // a screen that is gone moves to the last one: index 2 with one screen left becomes 0. It is
    // told when its scale differs, whether it moved or its screen changed.
    const double oldScale = old[std::min<size_t>(screen, old.size() - 1)].backingScale;
    screen = std::min<int>(screen, static_cast<int>(mScreens.size()) - 1);
    if (mScreens[screen].backingScale != oldScale)
      window->compatBackingPropertiesChanged();
  }
}

bool HeadlessDriver::SetBackingScale(double scale)
{
  // Written as a negated range so that NaN, which fails every comparison, is refused along with
  // zero and negative scales.
  if (!(scale > 0 && scale <= kMaxBackingScale))
    return false;
  // Changes the screen the target window is on, or the first screen when there is no target.
  const int screen = Target() ? WindowScreen(Target()) : 0;
  const double old = mScreens[screen].backingScale;
  mScreens[screen].backingScale = scale;
  Record("scale", "\"screen\":" + std::to_string(screen) + ",\"scale\":" + Number(scale));
  // Comes after the new scale is stored, so a window that asks for its scale in the callback gets
  // the new one.
  NotifyScaleChange(screen, old);
  return true;
}

void HeadlessDriver::NotifyScaleChange(int screen, double oldScale)
{
  if (mScreens[screen].backingScale == oldScale)
    return;
  // Loops over a copy because WindowCreated and WindowClosed change mWindows, and a callback may
  // lead to either.
  for (NSWindow* window : std::vector<NSWindow*>(mWindows))
    if (WindowScreen(window) == screen)
    {
      NSAutoreleasePool pool;
      window->compatBackingPropertiesChanged();
    }
}

// Ignores a null window, a screen index out of range and a window that was not registered through
// WindowCreated.
void HeadlessDriver::MoveWindowToScreen(NSWindow* window, int screen)
{
  if (!window || screen < 0 || screen >= static_cast<int>(mScreens.size()) ||
      !mWindowScreens.count(window))
    return;
  // Read before the map is changed; afterwards it would be the new screen's scale and no change
  // would be seen.
  const double oldScale = mScreens[WindowScreen(window)].backingScale;
  mWindowScreens[window] = screen;
  Record("screen", "\"screen\":" + std::to_string(screen));
  if (mScreens[screen].backingScale != oldScale)
  {
    NSAutoreleasePool pool;
    window->compatBackingPropertiesChanged();
  }
}

void HeadlessDriver::SetDarkAppearance(bool dark)
{
  if (dark == mDark)
    return;
  mDark = dark;
  for (NSWindow* window : std::vector<NSWindow*>(mWindows))
  {
    NSAutoreleasePool pool;
    window->compatAppearanceChanged();
  }
}

// ---- Windows ------------------------------------------------------------------------------------

void HeadlessDriver::WindowCreated(NSWindow* window)
{
  // A new window starts on the first screen. It becomes the target just when there is none, while
  // WindowShown takes the target in any case.
  mWindows.push_back(window);
  mWindowScreens[window] = 0;
  if (!mTarget)
    mTarget = window;
}

void HeadlessDriver::WindowShown(NSWindow* window)
{
  mTarget = window;
  const NSRect frame = window->frame();
  Record("window", "\"event\":\"shown\",\"w\":" + Number(frame.size.width) +
                       ",\"h\":" + Number(frame.size.height));
}

void HeadlessDriver::WindowResized(NSWindow* window)
{
  const NSRect frame = window->frame();
  Record("window", "\"event\":\"resized\",\"w\":" + Number(frame.size.width) +
                       ",\"h\":" + Number(frame.size.height));
}

void HeadlessDriver::WindowClosed(NSWindow* window)
{
  std::erase(mWindows, window);
  mWindowScreens.erase(window);
  // Input passes to the most recently created window that is left, or to none.
  if (mTarget == window)
    mTarget = mWindows.empty() ? nullptr : mWindows.back();
  Record("window", "\"event\":\"closed\"");
}

// The content is treated as sitting at the top left of its screen, whatever the window's own frame
// says. On a 1920 x 1080 screen at the origin, 800 x 600 content has its lower left corner at (0,
// 480).
CGRect HeadlessDriver::WindowContentRect(NSWindow* window)
{
  const NSRect screen = mScreens[WindowScreen(window)].frame;
  const NSSize size = window->contentView() ? window->contentView()->frame().size : NSSize{};
  return CGRectMake(screen.origin.x, screen.origin.y + screen.size.height - size.height, size.width,
                    size.height);
}

// An unknown window counts as on screen 0, and the index is clamped so that it can be used on
// mScreens directly.
int HeadlessDriver::WindowScreen(NSWindow* window)
{
  const auto it = mWindowScreens.find(window);
  const int screen = it == mWindowScreens.end() ? 0 : it->second;
  return std::min<int>(screen, static_cast<int>(mScreens.size()) - 1);
}

// Compares the stored pointer with the open windows without following it, so a target that is not
// in the list gives null.
NSWindow* HeadlessDriver::Target()
{
  return std::find(mWindows.begin(), mWindows.end(), mTarget) != mWindows.end() ? mTarget : nullptr;
}

void HeadlessDriver::SetTargetWindow(NSWindow* window) { mTarget = window; }

void HeadlessDriver::ViewDetached(NSView* view)
{
  // Drops the reference to a field taken out before its answer, so nothing is typed for it.
  // AnswerTextFields clears mPendingField before it works on a field, so the two never release the
  // same reference.
  if (mPendingField == view)
  {
    mPendingField->release();
    mPendingField = nullptr;
  }
}

// ---- Input --------------------------------------------------------------------------------------

NSPoint HeadlessDriver::WindowPoint(double x, double y)
{
  NSWindow* window = Target();
  // With no content the height is 0, and a y of 10 becomes -10.
  const CGFloat height =
      window && window->contentView() ? window->contentView()->frame().size.height : 0;
  return WindowPointFromTopLeft(x, y, height);
}

// Keeps the pointer in screen coordinates, y up. For 600-high content at (0, 480), the point (10,
// 20) is (10, 580) in the window and (10, 1060) on the screen.
void HeadlessDriver::MovePointer(double x, double y)
{
  NSWindow* window = Target();
  const NSRect content = window ? WindowContentRect(window) : mScreens.front().frame;
  const NSPoint inWindow = WindowPoint(x, y);
  mPointer = NSMakePoint(content.origin.x + inWindow.x, content.origin.y + inWindow.y);
}

// The one way for pointer and key events to reach a window. Without a target the event is logged
// as dropped and nothing else happens.
void HeadlessDriver::Dispatch(const EventRecord& input)
{
  NSWindow* window = Target();
  if (!window)
  {
    Record("dropped", "\"reason\":\"no window\"");
    return;
  }
  // Works on a copy, so the caller can send its record again, as Stroke does for key down and key
  // up.
  EventRecord record = input;
  record.window = window;
  record.timestamp = NowMs() / 1000.0;
  {
    // The pool is emptied before text fields are answered, since those answers send events of
    // their own.
    NSAutoreleasePool pool;
    window->sendEvent(NSEvent::compatEventWith(record));
  }
  AnswerTextFields();
}

void HeadlessDriver::MouseMove(double x, double y, NSUInteger flags)
{
  MovePointer(x, y);
  EventRecord record;
  record.type = NSEventTypeMouseMoved;
  record.locationInWindow = WindowPoint(x, y);
  record.modifierFlags = flags;
  Dispatch(record);
}

void HeadlessDriver::MouseDown(double x, double y, EButton button, NSUInteger flags,
                               NSInteger clicks)
{
  MovePointer(x, y);
  // Counted even when the caller gives a click count, so the next press is still compared with
  // this one.
  const NSInteger counted = mClicks.Press(static_cast<int>(button), x, y, NowMs());
  EventRecord record;
  record.type = button == EButton::kLeft ? NSEventTypeLeftMouseDown : NSEventTypeRightMouseDown;
  record.locationInWindow = WindowPoint(x, y);
  record.modifierFlags = flags;
  record.clickCount = clicks > 0 ? clicks : counted;
  mHeld = button;
  // Cleared before the press and read after it. PopUpMenu, RunAlert and RunFilePanel set it, so it
  // tells whether this press opened one of them.
  mModalRan = false;
  Dispatch(record);
  // A menu or modal panel opened by this press took its release.
  mSwallowRelease = mModalRan;
}

// A drag with no button held is sent as a left drag.
void HeadlessDriver::MouseDrag(double x, double y, NSUInteger flags)
{
  MovePointer(x, y);
  EventRecord record;
  record.type =
      mHeld == EButton::kRight ? NSEventTypeRightMouseDragged : NSEventTypeLeftMouseDragged;
  record.locationInWindow = WindowPoint(x, y);
  record.modifierFlags = flags;
  Dispatch(record);
}

void HeadlessDriver::MouseUp(double x, double y, NSUInteger flags)
{
  const NSPoint before = mPointer;  // where the window last heard the pointer
  MovePointer(x, y);
  // Read before the reset below, which forgets the button; the release has to match the button
  // that was pressed.
  const bool right = mHeld == EButton::kRight;
  mHeld.reset();
  if (mSwallowRelease)
  {
    // One release is swallowed per press; the flag is cleared first so that the next release goes
    // through.
    mSwallowRelease = false;
    Record("release-taken", "\"x\":" + Number(x) + ",\"y\":" + Number(y));
    // Released elsewhere, on an item of the menu: the pointer went there while the menu held it,
    // and the window hears a move there, as AppKit's next tracking update tells what was missed.
    if (mPointer.x != before.x || mPointer.y != before.y)
      MouseMove(x, y, flags);
    return;
  }
  EventRecord record;
  record.type = right ? NSEventTypeRightMouseUp : NSEventTypeLeftMouseUp;
  record.locationInWindow = WindowPoint(x, y);
  record.modifierFlags = flags;
  // The release carries a count of 1, also after a double click.
  record.clickCount = 1;
  Dispatch(record);
}

void HeadlessDriver::Wheel(double x, double y, double deltaY, NSUInteger flags)
{
  MovePointer(x, y);
  EventRecord record;
  record.type = NSEventTypeScrollWheel;
  record.locationInWindow = WindowPoint(x, y);
  record.modifierFlags = flags;
  record.deltaY = deltaY;
  Dispatch(record);
}

// False means the name is no key, and then no event is sent.
bool HeadlessDriver::Key(const std::string& name, NSUInteger flags)
{
  KeyStroke key;
  if (!KeyStrokeForName(name, flags, key))
    return false;
  Stroke(key);
  return true;
}

// Sends key down and then key up. If the key down opens a text field, that field is answered
// before the key up is sent, because Dispatch answers fields before it returns.
void HeadlessDriver::Stroke(const KeyStroke& key)
{
  EventRecord record;
  record.locationInWindow = WindowPoint(0, 0);
  if (NSWindow* window = Target())  // keys carry the pointer's position, as AppKit's do
  {
    // The pointer is kept in screen coordinates; taking away the content's origin gives window
    // coordinates again.
    const NSRect content = WindowContentRect(window);
    record.locationInWindow =
        NSMakePoint(mPointer.x - content.origin.x, mPointer.y - content.origin.y);
  }
  record.modifierFlags = key.modifierFlags;
  record.keyCode = key.keyCode;
  record.characters = key.characters;
  record.charactersIgnoringModifiers = key.charactersIgnoringModifiers;
  record.type = NSEventTypeKeyDown;
  Dispatch(record);
  record.type = NSEventTypeKeyUp;
  Dispatch(record);
}

// Types one stroke per character without modifiers; KeyStrokeForName adds Shift for capitals and
// shifted punctuation.
void HeadlessDriver::Type(const std::string& text)
{
  const std::u16string units = Utf16FromUtf8(text);
  for (size_t i = 0; i < units.size(); ++i)
  {
    // Both halves of a surrogate pair go into one stroke, as a lone half would be lost in the
    // conversion to UTF-8. The index then moves on by one more.
    const bool pair = units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size();
    KeyStroke key;
    if (KeyStrokeForName(Utf8FromUtf16(units.substr(i, pair ? 2 : 1)), 0, key))
      Stroke(key);
    i += pair ? 1 : 0;
  }
}

bool HeadlessDriver::DropFiles(double x, double y, const std::vector<std::string>& paths)
{
  NSWindow* window = Target();
  if (!window || !window->contentView())
    return false;
  // The view's answer is known before the entry is written, so entries made while the drop was
  // handled come first.
  const bool done = DropFilesAtWindowPoint(window, WindowPoint(x, y), paths);
  Record("drop", "\"files\":" + ListJson(paths) + ",\"accepted\":" + Bool(done));
  return done;
}

std::string HeadlessDriver::ToolTipAt(double x, double y)
{
  NSWindow* window = Target();
  if (!window || !window->contentView())
    return "";
  const std::string text = ToolTipAtWindowPoint(window, WindowPoint(x, y));
  Record("tooltip", "\"x\":" + Number(x) + ",\"y\":" + Number(y) + ",\"text\":" + Quote(text));
  return text;
}

void HeadlessDriver::KeyNotHandled(NSEvent* event)
{
  // Logs a key that came back unhandled, marked as passed on to the host.
  Record("key",
         std::string("\"event\":") + (event->type() == NSEventTypeKeyDown ? "\"down\"" : "\"up\"") +
             ",\"keyCode\":" + std::to_string(event->keyCode()) +
             ",\"characters\":" + Quote(Utf8FromUtf16(event->characters())) + ",\"to\":\"host\"");
}

// ---- Text fields --------------------------------------------------------------------------------

void HeadlessDriver::FirstResponderChanged(NSWindow*, NSResponder* responder)
{
  auto* field = dynamic_cast<NSTextField*>(responder);
  // The field is just remembered here and answered later by AnswerTextFields, so that typing does
  // not start inside the event that opened it. While an answer is being typed, focus changes are
  // ignored.
  if (!field || !field->compatIsEditing() || mAnswering)
    return;
  // Holds a reference, because the field may be let go by others before it is answered.
  compat::SetRetained(mPendingField, field);
}

void HeadlessDriver::AnswerTextFields()
{
  // Typing an answer goes through Dispatch, which calls this method again; the flag makes that
  // inner call return at once.
  if (mAnswering)
    return;
  mAnswering = true;
  while (NSTextField* field = mPendingField)
  {
    mPendingField = nullptr;  // this reference is released below
    // The field may have stopped editing or left its window since it was remembered; then it takes
    // no answer from the queue and is just released.
    if (field->compatIsEditing() && field->window())
    {
      // An empty optional can mean two things: one that was queued asks for a dismissal, while an
      // empty queue means nobody foresaw the field. `queued` keeps them apart, and just the second
      // gets a note in the log.
      const std::optional<std::string> answer =
          mTextAnswers.empty() ? std::nullopt : mTextAnswers.front();
      const bool queued = !mTextAnswers.empty();
      if (queued)
        mTextAnswers.pop_front();
      const NSRect frame = field->frame();
      Record("textfield", "\"x\":" + Number(frame.origin.x) + ",\"y\":" + Number(frame.origin.y) +
                              ",\"w\":" + Number(frame.size.width) +
                              ",\"h\":" + Number(frame.size.height) + ",\"text\":" +
                              Quote(field->stringValue()) + ",\"answer\":" + OptionalText(answer) +
                              (queued ? "" : ",\"dismissed\":\"no answer queued\""));
      if (answer)
      {
        // Everything is selected first so that the typed text replaces what the field held; an
        // empty answer sends no character, just Return.
        field->compatSelectAll();
        Type(*answer);
        Key("Return");
      }
      else
      {
        NSAutoreleasePool pool;
        // As a click beside it, on the view that holds it.
        field->window()->makeFirstResponder(field->superview());
      }
    }
    field->release();
  }
  mAnswering = false;
}

void HeadlessDriver::QueueTextAnswer(const std::optional<std::string>& text)
{
  mTextAnswers.push_back(text);
}

// ---- Menus and modal panels ---------------------------------------------------------------------

void HeadlessDriver::QueueMenuAnswer(const std::vector<int>& path, std::function<void()> whileOpen)
{
  // Answers are used in the order they are queued, one per menu shown. An empty path or a negative
  // first index closes the menu without a choice.
  mMenuAnswers.push_back({path, std::move(whileOpen)});
}

void HeadlessDriver::QueueAlertAnswer(EAlertAnswer answer, std::function<void()> whileOpen)
{
  mAlertAnswers.push_back({answer, std::move(whileOpen)});
}

void HeadlessDriver::QueuePanelAnswer(const std::optional<std::string>& path,
                                      std::function<void()> whileOpen)
{
  // An empty optional stands for a cancelled panel.
  mPanelAnswers.push_back({path, std::move(whileOpen)});
}

void HeadlessDriver::RunWhileOpen(const std::function<void()>& whileOpen)
{
  // The callback is optional; its autoreleased objects are freed before the menu or panel gives
  // its answer.
  if (!whileOpen)
    return;
  NSAutoreleasePool pool;
  whileOpen();
}

// Answers not yet used in the four queues together; 0 at the end of a script means all the queued
// ones were taken.
size_t HeadlessDriver::PendingAnswers() const
{
  return mMenuAnswers.size() + mTextAnswers.size() + mAlertAnswers.size() + mPanelAnswers.size();
}

// Runs a menu from start to finish inside the call: takes an answer, lets whileOpen act, looks up
// the item and logs the menu. It returns the item without performing its action. Null means
// dismissed or refused.
NSMenuItem* HeadlessDriver::PopUpMenu(NSMenu* menu, NSPoint location, NSView*)
{
  if (mInMenu || !menu)
    return nullptr;
  // Tells MouseDown that the menu took the release that goes with the press.
  mModalRan = true;
  const bool queued = !mMenuAnswers.empty();
  ModalAnswer<std::vector<int>> answer =
      queued ? std::move(mMenuAnswers.front()) : ModalAnswer<std::vector<int>>{};
  // Taken off the queue before whileOpen runs, so an alert, panel or new answer that the callback
  // brings about finds the queue already moved on.
  if (queued)
    mMenuAnswers.pop_front();
  const std::vector<int>& path = answer.value;
  mInMenu = true;  // a menu it opens is refused, as one opened behind a shown menu
  RunWhileOpen(answer.whileOpen);
  mInMenu = false;
  // Looked up after whileOpen, so the items and their enabled state are those the callback left.
  NSMenuItem* chosen = path.empty() || path.front() < 0 ? nullptr : ItemAt(menu, path);
  // "chosen" is the index in the top menu, -1 for none; the whole way into submenus follows in
  // "path". A path that leads nowhere is noted as such, while a deliberate dismissal gets no note.
  std::string fields = "\"items\":" + MenuItemsJson(menu) + ",\"x\":" + Number(location.x) +
                       ",\"y\":" + Number(location.y) +
                       ",\"chosen\":" + std::to_string(chosen ? path.front() : -1);
  if (chosen)
    fields += ",\"path\":" + IndicesJson(path);
  else if (!queued)
    fields += ",\"dismissed\":\"no answer queued\"";
  else if (!path.empty() && path.front() >= 0)
    fields += ",\"dismissed\":\"no item to choose at " + IndicesJson(path) + "\"";
  Record("menu", fields);
  return chosen;
}

// Returns a button the alert has, or the default answer. With no answer queued it acts as if the
// alert was closed.
EAlertAnswer HeadlessDriver::RunAlert(const AlertRequest& alert)
{
  mModalRan = true;
  // Closing the alert answers as its alternate button when it has one.
  const EAlertAnswer dismissed = alert.buttons[1].empty() ? kAlertDefault : kAlertAlternate;
  EAlertAnswer answer = dismissed;
  std::string note;
  if (mAlertAnswers.empty())
    note = ",\"dismissed\":\"no answer queued\"";
  else
  {
    const ModalAnswer<EAlertAnswer> queued = std::move(mAlertAnswers.front());
    mAlertAnswers.pop_front();
    RunWhileOpen(queued.whileOpen);
    answer = queued.value;
    // Turns the answer into an index of alert.buttons; whatever is neither default nor alternate
    // counts as the third button.
    const int button = answer == kAlertDefault ? 0 : answer == kAlertAlternate ? 1 : 2;
    // An empty label means there is no such button. Asking for the third button of an alert with
    // two gives the alternate answer and a note in the log.
    if (alert.buttons[button].empty())
    {
      note = ",\"dismissed\":\"no such button\"";
      answer = dismissed;
    }
  }
  Record("alert",
         "\"title\":" + Quote(alert.title) + ",\"message\":" + Quote(alert.message) +
             ",\"buttons\":" + ListJson({alert.buttons[0], alert.buttons[1], alert.buttons[2]}) +
             ",\"answer\":" + std::to_string(answer) + note);
  return answer;
}

// Gives back the queued path as it is, without looking at the disk or the allowed types. An empty
// result means cancelled.
std::optional<std::string> HeadlessDriver::RunFilePanel(const FilePanelRequest& panel)
{
  mModalRan = true;
  const bool queued = !mPanelAnswers.empty();
  ModalAnswer<std::optional<std::string>> taken =
      queued ? std::move(mPanelAnswers.front()) : ModalAnswer<std::optional<std::string>>{};
  if (queued)
    mPanelAnswers.pop_front();
  RunWhileOpen(taken.whileOpen);
  const std::optional<std::string>& answer = taken.value;
  // Indexed by the number of panel.kind, so the order must follow that of the enumeration.
  static const char* const kKinds[] = {"save", "open", "folder"};
  Record("panel",
         std::string("\"type\":") + Quote(kKinds[static_cast<int>(panel.kind)]) +
             ",\"title\":" + Quote(panel.title) + ",\"directory\":" + Quote(panel.directory) +
             ",\"file\":" + Quote(panel.fileName) + ",\"types\":" + ListJson(panel.allowedTypes) +
             ",\"answer\":" + OptionalText(answer) +
             (queued ? "" : ",\"dismissed\":\"no answer queued\""));
  return answer;
}

void HeadlessDriver::ColorPanelShown(NSColorPanel* panel)
{
  mColorPanel = panel;
  Record("colorpanel", "\"event\":\"shown\"");
}

void HeadlessDriver::ColorPanelClosed(NSColorPanel* panel)
{
  // Another panel may have been shown since; closing an older one must not forget it.
  if (mColorPanel == panel)
    mColorPanel = nullptr;
  Record("colorpanel", "\"event\":\"closed\"");
}

bool HeadlessDriver::ChooseColor(double red, double green, double blue, double alpha)
{
  // Logged before the panel is told, so what the colour changes comes after it in the log. An
  // attempt with no panel is logged too, with "shown" false.
  Record("colorpanel", "\"event\":\"chosen\",\"rgba\":[" + Number(red) + "," + Number(green) + "," +
                           Number(blue) + "," + Number(alpha) +
                           "],\"shown\":" + Bool(mColorPanel != nullptr));
  if (!mColorPanel)
    return false;
  {
    NSAutoreleasePool pool;
    mColorPanel->compatUserChoseColor(NSColor::colorWithDeviceRed(red, green, blue, alpha));
  }
  // The choice does not pass through Dispatch, so a text field it opened has to be answered here.
  AnswerTextFields();
  return true;
}

// ---- Pointer and cursor -------------------------------------------------------------------------

void HeadlessDriver::WarpPointer(CGPoint displayPoint)
{
  // Display points run down from the top of the first screen, mPointer runs up: on a 1080-high
  // screen at the origin, y 100 becomes 980. The window gets no event for a warp.
  const NSRect primary = mScreens.front().frame;
  mPointer = NSMakePoint(displayPoint.x, primary.origin.y + primary.size.height - displayPoint.y);
  Record("warp", "\"x\":" + Number(displayPoint.x) + ",\"y\":" + Number(displayPoint.y));
}

void HeadlessDriver::SetCursor(ECursorShape shape)
{
  if (shape == mCursor)
    return;  // the log holds changes: the editor sets its cursor again on every entry
  mCursor = shape;
  Record("cursor",
         "\"shape\":" + Quote(CursorShapeName(shape)) + ",\"hidden\":" + Bool(mCursorHidden));
}

void HeadlessDriver::SetCursorHidden(bool hidden)
{
  // Logs each call, even one that changes nothing, unlike SetCursor.
  mCursorHidden = hidden;
  Record("cursor", "\"shape\":" + Quote(CursorShapeName(mCursor)) + ",\"hidden\":" + Bool(hidden));
}

void HeadlessDriver::ToolTipsChanged(NSView* view)
{
  std::string rects = "[";
  // The text starts as "[", so a length above 1 means a rectangle is already there and a comma is
  // due.
  for (const NSView::ToolTipRect& tip : view->compatToolTipRects())
    rects.append(rects.size() > 1 ? ",[" : "[")
        .append(Number(tip.rect.origin.x) + "," + Number(tip.rect.origin.y) + "," +
                Number(tip.rect.size.width) + "," + Number(tip.rect.size.height) + "]");
  Record("tooltips", "\"rects\":" + rects + "]");
}

// ---- Drawing ------------------------------------------------------------------------------------

void HeadlessDriver::SetFramesKept(size_t count)
{
  // At least one frame is kept, because Present takes the front frame once the limit is reached,
  // and with a limit of 0 it would do so on an empty list. Surplus frames go from the oldest end.
  mFramesKept = std::max<size_t>(count, 1);
  if (mFrames.size() > mFramesKept)
    mFrames.erase(mFrames.begin(), mFrames.end() - static_cast<ptrdiff_t>(mFramesKept));
}

// Copies the presented picture into the list of kept frames, oldest first, so later drawing into
// `buffer` does not change it.
void HeadlessDriver::Present(CAMetalLayer* layer, const PixelBuffer& buffer)
{
  const CGSize content = layer->compatPresentedContentSize();
  // The oldest kept frame makes room for this one, and lends it its pixel memory.
  Frame frame{NowMs(), {}};
  if (mFrames.size() >= mFramesKept)
  {
    // The image is moved out before its entry is erased, so resize below can reuse the memory when
    // it is large enough.
    frame.image = std::move(mFrames.front().image);
    mFrames.erase(mFrames.begin());
  }
  // The buffer may be larger than the content, so the copy is cut to the smaller of the two in
  // each direction.
  frame.image.width = std::min(buffer.width, static_cast<int>(content.width));
  frame.image.height = std::min(buffer.height, static_cast<int>(content.height));
  // Four bytes per pixel with no padding. Source rows keep their own stride: 100 pixels from a
  // buffer with 512-byte rows are read at 0, 512, 1024 and stored at 0, 400, 800.
  frame.image.bytesPerRow = frame.image.width * 4;
  frame.image.bytes.resize(static_cast<size_t>(frame.image.bytesPerRow) * frame.image.height);
  for (int row = 0; row < frame.image.height; ++row)
    std::copy_n(buffer.bytes.begin() + static_cast<ptrdiff_t>(row) * buffer.bytesPerRow,
                frame.image.bytesPerRow,
                frame.image.bytes.begin() + static_cast<ptrdiff_t>(row) * frame.image.bytesPerRow);
  Record("frame", "\"w\":" + std::to_string(frame.image.width) +
                      ",\"h\":" + std::to_string(frame.image.height));
  mFrames.push_back(std::move(frame));
}

// ---- Services -----------------------------------------------------------------------------------

std::optional<std::string> HeadlessDriver::ReadClipboardText()
{
  // The clipboard is a member of the driver, so the system's own is neither read nor changed; null
  // in the log means it holds no text.
  Record("clipboard", "\"event\":\"read\",\"text\":" + OptionalText(mClipboard));
  return mClipboard;
}

bool HeadlessDriver::WriteClipboardText(const std::string& text)
{
  mClipboard = text;
  Record("clipboard", "\"event\":\"write\",\"text\":" + Quote(text));
  return true;
}

bool HeadlessDriver::OpenURL(const std::string& url)
{
  // Nothing is opened; the request is logged and the preset result returned, so a caller's failure
  // path can be run as well.
  Record("open", "\"url\":" + Quote(url) + ",\"result\":" + Bool(mOpenSucceeds));
  return mOpenSucceeds;
}

bool HeadlessDriver::RevealFile(const std::string& path, const std::string& rootFolder)
{
  Record("reveal", "\"path\":" + Quote(path) + ",\"root\":" + Quote(rootFolder) +
                       ",\"result\":" + Bool(mOpenSucceeds));
  return mOpenSucceeds;
}

// ---- Run loop -----------------------------------------------------------------------------------

void HeadlessDriver::RunFor(double seconds) { RunUntil(std::max(seconds, 0.0)); }

// With no end, the scripted run lasts until no timer is left or Stop is called; the fallback run
// lasts until Stop.
void HeadlessDriver::Run() { RunUntil(std::numeric_limits<double>::infinity()); }

void HeadlessDriver::Stop()
{
  // Set before Wake, so a loop that wakes up finds it. Without the wake, a fallback run would
  // first sleep until its next timer.
  mStopped = true;
  Wake();
}

void HeadlessDriver::Wake()
{
  {
    // The flag is set under the mutex so that a wake that comes just before the loop goes to sleep
    // is seen and not lost.
    std::lock_guard lock(mWakeMutex);
    mWoken = true;
  }
  mWake.notify_all();
}

// `seconds` is a length of time from now, not a date. The flag is cleared on entry, so a Stop made
// before the run has no effect on it.
void HeadlessDriver::RunUntil(double seconds)
{
  mStopped = false;
  AnswerTextFields();  // a field opened outside an event (from a test or a host) waits no longer
  CFRunLoopRef loop = CFRunLoopGetMain();
  if (mMode == EMode::kFallback)
  {
    const double end = CFAbsoluteTimeGetCurrent() + seconds;
    while (!mStopped && CFAbsoluteTimeGetCurrent() < end)
    {
      {
        NSAutoreleasePool pool;
        CFCompatRunLoopRunDueTimers(loop);
      }
      AnswerTextFields();
      // Asked again after timers and text fields have run, as both may add or remove timers. A
      // date of 0 means there is none, and the loop then waits for the end.
      const double next = CFCompatRunLoopNextFireDate(loop);
      const double wait = (next > 0 ? std::min(next, end) : end) - CFAbsoluteTimeGetCurrent();
      std::unique_lock lock(mWakeMutex);
      // Does not sleep if a wake came while timers ran. One sleep lasts an hour at most, since Run
      // passes an endless time that the wait could not convert; the loop then goes round again.
      if (wait > 0 && !mWoken)
        mWake.wait_for(lock, std::chrono::duration<double>(std::min(wait, 3600.0)),
                       [&] { return mWoken; });
      // Cleared while the lock is still held, so one wake is used up by one turn of the loop.
      mWoken = false;
    }
    return;
  }
  // Virtual time jumps from fire date to fire date; with no end, it stops when no timer is left.
  const double end = mNow.load() + seconds;
  while (!mStopped)
  {
    const double next = CFCompatRunLoopNextFireDate(loop);
    // A timer due exactly at the end still fires. For a run of 1 second with a timer every 0.25,
    // the clock stops at 0.25, 0.5, 0.75 and 1.
    if (next == 0 || next > end)
      break;
    // The clock never goes back: an overdue timer fires at the present time.
    if (next > mNow.load())
      mNow.store(next);
    CFIndex fired = 0;
    {
      NSAutoreleasePool pool;
      fired = CFCompatRunLoopRunDueTimers(loop);
    }
    AnswerTextFields();
    const double after = CFCompatRunLoopNextFireDate(loop);
    // The clock moves just when the next date lies ahead, so without this exit a nested run would
    // turn forever on a timer that cannot fire.
    if (fired == 0 && after != 0 && after <= mNow.load())
      break;  // only timers already in their callouts are due: this is a nested run
  }
  // Time left after the last timer passes too, so RunFor(1) with no timers still moves the clock
  // by a second. A stopped run stays at the moment it was stopped, and an endless one at its last
  // timer.
  if (std::isfinite(end) && !mStopped)
    mNow.store(end);
}

}  // namespace compat
