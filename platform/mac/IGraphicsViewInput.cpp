// The editor view's input: AppKit mouse, wheel and key events turned into the graphics object's
// records (IMouseInfo, IKeyPress) and dispatched.

#include <clocale>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

#include "IGraphicsMac.h"
#include "IGraphicsTextField.h"
#include "IGraphicsView.h"

namespace iplug::igraphics
{

namespace
{

// macCode names a physical key and is what the lookup compares. virtualKey is an int because one
// entry, 0x800D, does not fit in a byte. Left arrow, for instance, is {123, 37}.
struct KeyEntry
{
  unsigned short macCode;
  int virtualKey;
};

// Mac virtual key codes of the keys whose virtual key does not come from their characters.
constexpr KeyEntry kKeyTable[] = {
    {51, 8},    {65, 110},  {67, 106},  {69, 107},  {71, 144},  {75, 111},  {76, 0x800D},
    {78, 109},  {81, 108},  {82, 96},   {83, 97},   {84, 98},   {85, 99},   {86, 100},
    {87, 101},  {88, 102},  {89, 103},  {91, 104},  {92, 105},  {122, 112}, {120, 113},
    {99, 114},  {118, 115}, {96, 116},  {97, 117},  {98, 118},  {100, 119}, {101, 120},
    {109, 121}, {103, 122}, {111, 123}, {105, 124}, {107, 125}, {113, 126}, {106, 127},
    {114, 45},  {115, 36},  {116, 33},  {117, 46},  {119, 35},  {121, 34},  {123, 37},
    {124, 39},  {125, 40},  {126, 38},
};

// These bounds take in F1 to F24 only. The arrow keys' characters, 0xF700 to 0xF703, lie just
// below them, so those keys are resolved by kKeyTable.
constexpr char16_t kFirstFunctionKey = 0xF704;  // F1
constexpr char16_t kLastFunctionKey = 0xF71B;   // F24
constexpr char16_t kBackTab = 0x19;

// The C library's classes: the ASCII table below 128, Unicode's above (whatever the process's
// own locale, which a host sets as it likes).
bool IsLetterOrDigit(char32_t c)
{
  if (c < 128)
    return std::isalnum(static_cast<int>(c)) != 0;
  // Created on first use and kept for the life of the process. newlocale returns null where this
  // locale is not installed, and the test then falls back to the process's own.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return unicode ? iswalnum_l(static_cast<wint_t>(c), unicode) != 0
                 : std::iswalnum(static_cast<wint_t>(c)) != 0;
}

// One UTF-16 unit as UTF-8 (1 to 3 bytes).
void Utf8Of(char16_t c, char out[5])
{
  // No terminator is written, so out must arrive zeroed if it is to be read as a string. U+00E9
  // takes the second branch and gives C3 A9; U+20AC takes the third and gives E2 82 AC.
  if (c < 0x80)
  {
    out[0] = static_cast<char>(c);
  }
  else if (c < 0x800)
  {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

int VirtualKeyOfMacKeyCode(unsigned short keyCode)
{
  for (const KeyEntry& entry : kKeyTable)
  {
    if (entry.macCode == keyCode)
      return entry.virtualKey;
  }
  return -1;
}

// The first source that knows the key wins: the table, then the bare key code when there are no
// characters, then the function key range, then the character itself.
IKeyPress KeyPressOf(unsigned short keyCode, const std::u16string& chars, NSUInteger flags)
{
  bool shift = flags & NSEventModifierFlagShift;
  const bool command = flags & NSEventModifierFlagCommand;
  const bool option = flags & NSEventModifierFlagOption;

  // The table comes before the characters because some of its keys also deliver one: Backspace is
  // key code 51 with character 0x7F, and must become 8.
  int vk = VirtualKeyOfMacKeyCode(keyCode);
  bool valid = vk >= 0;
  if (!valid)
  {
    if (chars.empty())
    {
      // A key without characters, such as a dead key, is identified by its position: key code 33
      // gives 1057.
      vk = keyCode + 0x400;
      valid = true;
    }
    else if (chars[0] >= kFirstFunctionKey && chars[0] <= kLastFunctionKey)
    {
      // Maps the range onto the virtual keys of F1 to F24: 0xF704 is 63236 and gives 112, 0xF71B
      // gives 135.
      vk = chars[0] - 63124;
      valid = true;
    }
    else
    {
      char32_t c = chars[0];
      // Virtual keys of letters are the capitals' codes, so 'a' (97) becomes 65 whether or not
      // Shift is down.
      if (c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
      // Shift with Tab arrives as 0x19. With Command it is turned into Tab, and S stays set to
      // tell the two apart.
      if (c == kBackTab && command)
        c = 9;
      // Other characters get no virtual key: '!' ends with VK 0 and S false, and the receiver
      // reads it from utf8.
      valid = IsLetterOrDigit(c) || c == 9 || c == 10 || c == 13 || c == 27 || c == 32;
      if (valid)
        vk = static_cast<int>(c);
      else
        shift = false;  // the character already carries it
    }
  }

  IKeyPress key;
  key.VK = valid ? vk : 0;
  // A surrogate pair has two units and is left out, since Utf8Of encodes a single one.
  if (chars.size() == 1)
    Utf8Of(chars[0], key.utf8);
  key.S = shift;
  key.C = command;
  key.A = option;
  return key;
}

IMouseMod MouseModOf(NSUInteger flags, bool rightButton)
{
  IMouseMod mod;
  mod.L = !rightButton;
  // L stays set as well, so a left press with Command carries both L and R.
  mod.R = rightButton || (flags & NSEventModifierFlagCommand);
  mod.S = flags & NSEventModifierFlagShift;
  mod.C = flags & NSEventModifierFlagControl;
  mod.A = flags & NSEventModifierFlagOption;
  return mod;
}

// ---- Event translation --------------------------------------------------------------------------

void IGraphicsView::getMouseXY(NSEvent* event, float& x, float& y)
{
  if (!mGraphics)
    return;
  // A null view means window coordinates. The result is in the view's points, and dividing by the
  // draw scale gives editor units: 300 at scale 1.5 is 200.
  const NSPoint p = convertPointFromView(event->locationInWindow(), nullptr);
  const float s = mGraphics->GetDrawScale();
  x = static_cast<float>(p.x / s);
  y = static_cast<float>(p.y / s);
  mGraphics->TrackPointer(mPrevX, mPrevY, x, y);
  mGraphics->mPenTablet = event->subtype() == NSEventSubtypeTabletPoint;
}

// Call it once per event: getMouseXY also tracks the pointer and sets the tablet flag.
IMouseInfo IGraphicsView::getMouse(NSEvent* event, bool right)
{
  IMouseInfo info;
  getMouseXY(event, info.x, info.y);
  info.ms = MouseModOf(event->modifierFlags(), right);
  return info;
}

IMouseInfo IGraphicsView::getMouseLeft(NSEvent* event) { return getMouse(event, false); }

IMouseInfo IGraphicsView::getMouseRight(NSEvent* event) { return getMouse(event, true); }

bool IGraphicsView::nativeEntryOpen() const
{
  return mGraphics && mGraphics->mEntryTarget && !mGraphics->mEntryControl;
}

// ---- Handlers -----------------------------------------------------------------------------------

void IGraphicsView::pointerPressed(NSEvent* event, bool right)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  const IMouseInfo info = getMouse(event, right);
  // Odd clicks are presses and even ones double clicks, so four fast clicks give down, double,
  // down, double.
  if (event->clickCount() % 2 == 1)
    mGraphics->DispatchMouseDown({info});
  else
    mGraphics->DispatchDoubleClick(info.x, info.y, info.ms);
}

void IGraphicsView::pointerReleased(NSEvent* event, bool right)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  // This dispatch can lead to the view being detached, which is why mGraphics is tested again
  // below.
  mGraphics->DispatchMouseUp({getMouse(event, right)});
  // The mouse-out of a drag that ended outside, for either button (a right drag's too, or its
  // control would stay hovered). Not once the editor is closing or closed.
  if (mGraphics && !mClosePending && mMouseOutDuringDrag)
  {
    mGraphics->DispatchMouseOut();
    // Writing the member after the dispatch is valid because the CallScope retains the view.
    mMouseOutDuringDrag = false;
  }
}

void IGraphicsView::mouseDown(NSEvent* event) { pointerPressed(event, false); }

void IGraphicsView::rightMouseDown(NSEvent* event) { pointerPressed(event, true); }

void IGraphicsView::mouseUp(NSEvent* event) { pointerReleased(event, false); }

void IGraphicsView::rightMouseUp(NSEvent* event) { pointerReleased(event, true); }

void IGraphicsView::drag(NSEvent* event, bool right)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  // Copied before getMouse, which passes the stored position through TrackPointer. From 100 to
  // 104, dX is 4.
  const float prevX = mPrevX;
  const float prevY = mPrevY;
  IMouseInfo info = getMouse(event, right);
  if (nativeEntryOpen() || (right && mTextFieldView))
    return;
  // Measured from the previous reported position: while the cursor is held that is the hold
  // point, so each step carries the pointer's movement since it was warped back.
  info.dX = info.x - prevX;
  info.dY = info.y - prevY;
  mGraphics->DispatchMouseDrag({info});
}

void IGraphicsView::mouseDragged(NSEvent* event) { drag(event, false); }

void IGraphicsView::rightMouseDragged(NSEvent* event) { drag(event, true); }

void IGraphicsView::mouseMoved(NSEvent* event)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  // No button is down, yet the left record is used, so a plain hover has L set.
  const IMouseInfo info = getMouseLeft(event);
  mGraphics->DispatchMouseOver(info.x, info.y, info.ms);
}

void IGraphicsView::mouseEntered(NSEvent*)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  // Coming back in before the release cancels the postponed mouse-out.
  mMouseOutDuringDrag = false;
  mGraphics->ChangeCursorShape(mGraphics->mCursorKind);
}

void IGraphicsView::mouseExited(NSEvent*)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  // While a control holds the capture the mouse-out is postponed to pointerReleased, so the drag
  // can go on outside the view.
  if (!mGraphics->mCapturedControls.empty())
    mMouseOutDuringDrag = true;
  else
    mGraphics->DispatchMouseOut();
}

void IGraphicsView::scrollWheel(NSEvent* event)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  // The entry is ended first, so the wheel does not act on a control while its text is still being
  // edited.
  if (mTextFieldView)
    endUserInput();
  const IMouseInfo info = getMouseLeft(event);
  mGraphics->DispatchMouseWheel(info.x, info.y, info.ms, static_cast<float>(event->deltaY()));
}

void IGraphicsView::keyEvent(NSEvent* event, bool up)
{
  if (!mGraphics)
    return;
  const CallScope call(this);
  const IKeyPress key =
      KeyPressOf(event->keyCode(), event->charactersIgnoringModifiers(), event->modifierFlags());
  // Keys go to the last tracked pointer position, not one taken from the event. The qualified
  // NSView calls below bypass this class's overrides, which would otherwise recurse into keyEvent.
  const bool handled = up ? mGraphics->DispatchKeyUp(mPrevX, mPrevY, key)
                          : mGraphics->DispatchKeyDown(mPrevX, mPrevY, key);
  // Unhandled keys go on to the host.
  if (!handled)
    up ? NSView::keyUp(event) : NSView::keyDown(event);
}

void IGraphicsView::keyDown(NSEvent* event) { keyEvent(event, false); }

void IGraphicsView::keyUp(NSEvent* event) { keyEvent(event, true); }

}  // namespace iplug::igraphics
