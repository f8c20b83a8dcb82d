/*
 * Runs one-line text editing: the cell holds the committed text, and the window's field editor
 * holds a working copy during an edit. becomeFirstResponder copies the cell's text into the
 * editor, keys become whole candidate strings that Offer puts to the formatter, and EndEditing
 * writes the result back to the cell and tells the delegate. A field in a window reports its
 * changes to the driver. Strings are UTF-8 but selections count UTF-16 units, so edits convert
 * both ways.
 */
#include "NSTextField.h"

#include <algorithm>
#include <cmath>

#include "CocoaDriver.h"
#include "EventTranslation.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSFont.h"
#include "NSNotificationCenter.h"
#include "NSWindow.h"

// ---- NSFormatter --------------------------------------------------------------------------------

std::optional<std::string>
NSFormatter::stringForObjectValue(const std::optional<std::string>& object)
{
  return object;
}

bool NSFormatter::getObjectValue(std::optional<std::string>& object, const std::string& string,
                                 std::string*)
{
  // With these defaults the finished text is its own object value, so a formatter that overrides
  // only isPartialStringValid leaves it unchanged at the end.
  object = string;
  return true;
}

bool NSFormatter::isPartialStringValid(const std::string&, std::optional<std::string>*,
                                       std::string*)
{
  return true;
}

// ---- NSText -------------------------------------------------------------------------------------

void NSText::setInsertionPointColor(NSColor* color)
{
  compat::SetRetained(mInsertionPointColor, color);
}

bool NSText::respondsToSelector(SEL selector) const
{
  return selector == sel_registerName("setInsertionPointColor:") ||
         NSView::respondsToSelector(selector);
}

void NSText::compatSetString(const std::string& text)
{
  mString = text;
  // Selecting the old range again clamps it to the new text: a caret at 5 in "hello" moves to 2
  // when the text becomes "hi".
  compatSelect(mSelectionStart, mSelectionLength);
}

void NSText::compatSelect(size_t start, size_t length)
{
  const size_t units = compat::Utf16FromUtf8(mString).size();
  // The start is clamped first, then the length to what remains, so no sum can overflow: 3 and 5
  // on a four-unit text give 3 and 1.
  mSelectionStart = std::min(start, units);
  mSelectionLength = std::min(length, units - mSelectionStart);
}

void NSText::dealloc()
{
  compat::SetRetained(mInsertionPointColor, static_cast<NSColor*>(nullptr));
  NSView::dealloc();
}

// ---- NSCell -------------------------------------------------------------------------------------

NSCell* NSCell::initTextCell(const std::string& text)
{
  mString = text;
  return this;
}

void NSCell::setFont(NSFont* font) { compat::SetRetained(mFont, font); }

void NSCell::setFormatter(NSFormatter* formatter) { compat::SetRetained(mFormatter, formatter); }

NSSize NSCell::cellSize() const
{
  // Without a font, 13 points are assumed: four characters give 4 * 0.6 * 13 = 31.2, rounded up to
  // 32 wide, and 15.6 rounded up to 16 high.
  const CGFloat em = mFont ? mFont->pointSize() : 13;
  const CGFloat characters = static_cast<CGFloat>(compat::Utf16FromUtf8(mString).size());
  return NSMakeSize(std::ceil(characters * 0.6 * em), std::ceil(1.2 * em));
}

NSRect NSCell::drawingRectForBounds(NSRect rect) { return rect; }

void NSCell::selectWithFrame(NSRect rect, NSView*, NSText* editor, NSObject*, NSInteger start,
                             NSInteger length)
{
  if (!editor)
    return;
  editor->setFrame(rect);
  // Negative values become 0 before the cast; -1 as size_t would be huge and land at the end of
  // the text.
  editor->compatSelect(static_cast<size_t>(std::max<NSInteger>(start, 0)),
                       static_cast<size_t>(std::max<NSInteger>(length, 0)));
}

void NSCell::editWithFrame(NSRect rect, NSView* controlView, NSText* editor, NSObject* delegate,
                           NSEvent*)
{
  // An empty range at 0 puts the caret before the first character; the event is not used.
  selectWithFrame(rect, controlView, editor, delegate, 0, 0);
}

void NSCell::dealloc()
{
  setFont(nullptr);
  setFormatter(nullptr);
  NSObject::dealloc();
}

// ---- NSTextField --------------------------------------------------------------------------------

NSView* NSTextField::initWithFrame(NSRect frame)
{
  NSView::initWithFrame(frame);
  auto* cell = static_cast<NSTextFieldCell*>((new NSTextFieldCell)->initTextCell(""));
  cell->setEditable(true);
  setCell(cell);
  // setCell took its own reference, so dropping the one from new leaves the field as the owner.
  cell->release();
  return this;
}

void NSTextField::setCell(NSCell* cell)
{
  if (!cell || cell == mCell)
    return;
  if (mCell)
  {
    // AppKit keeps the control's content when the cell is replaced.
    cell->setStringValue(mCell->stringValue());
    // A font or formatter already set on the new cell wins over the old one's, while the text is
    // replaced regardless.
    if (!cell->font())
      cell->setFont(mCell->font());
    if (!cell->formatter())
      cell->setFormatter(mCell->formatter());
  }
  compat::SetRetained(mCell, cell);
  if (window())
    compat::Driver().TextFieldChanged(this);
}

std::string NSTextField::stringValue() const
{
  // Typed changes reach the cell only when editing ends, so until then the editor has the current
  // text.
  return mEditing ? mEditor->string() : (mCell ? mCell->stringValue() : std::string());
}

void NSTextField::setStringValue(const std::string& text)
{
  if (!mCell)
    return;
  mCell->setStringValue(text);
  if (mEditing)
  {
    // Both copies must change, or EndEditing would write the editor's older text back over the new
    // one.
    mEditor->compatSetString(text);
    mEditor->compatSelect(0, compat::Utf16FromUtf8(text).size());
  }
  if (window())
    compat::Driver().TextFieldChanged(this);
}

// Forwards a property to the cell; without a cell the setter does nothing and the getter gives the
// fallback.
#define COMPAT_CELL_PROPERTY(Setter, Getter, Type, Fallback)                                       \
  void NSTextField::Setter(Type value)                                                             \
  {                                                                                                \
    if (!mCell)                                                                                    \
      return;                                                                                      \
    mCell->Setter(value);                                                                          \
    if (window())                                                                                  \
      compat::Driver().TextFieldChanged(this);                                                     \
  }                                                                                                \
  Type NSTextField::Getter() const { return mCell ? mCell->Getter() : Fallback; }
COMPAT_CELL_PROPERTY(setFont, font, NSFont*, nullptr)
COMPAT_CELL_PROPERTY(setAlignment, alignment, NSTextAlignment, NSTextAlignmentNatural)
COMPAT_CELL_PROPERTY(setFormatter, formatter, NSFormatter*, nullptr)
COMPAT_CELL_PROPERTY(setEditable, isEditable, bool, false)
#undef COMPAT_CELL_PROPERTY

void NSTextField::setTextColor(NSColor* color)
{
  compat::SetRetained(mTextColor, color);
  if (window())
    compat::Driver().TextFieldChanged(this);
}

void NSTextField::setBackgroundColor(NSColor* color)
{
  compat::SetRetained(mBackgroundColor, color);
  if (window())
    compat::Driver().TextFieldChanged(this);
}

void NSTextField::setDrawsBackground(bool draws)
{
  if (auto* cell = dynamic_cast<NSTextFieldCell*>(mCell))
    cell->setDrawsBackground(draws);
}

bool NSTextField::becomeFirstResponder()
{
  if (!window() || !mCell)
    return false;
  if (mEditing)
    return true;
  NSText* editor = window()->fieldEditor(true, this);
  compat::SetRetained(mEditor, editor);
  mEditing = true;
  // The text goes in before the selection, which is clamped to the editor's current string.
  // Selecting through the cell's virtual selectWithFrame lets a cell subclass place the editor
  // itself.
  mEditor->compatSetString(mCell->stringValue());
  const auto length = static_cast<NSInteger>(compat::Utf16FromUtf8(mCell->stringValue()).size());
  mCell->selectWithFrame(bounds(), this, mEditor, this, 0, length);
  compat::Driver().TextFieldChanged(this);
  return true;
}

bool NSTextField::resignFirstResponder()
{
  EndEditing();
  return true;
}

void NSTextField::EndEditing()
{
  if (!mEditing)
    return;
  retain();  // the delegate may remove and release the field
  // Cleared before any callback, so a nested call, for example when the delegate changes the first
  // responder, returns at once and the delegate is told only once.
  mEditing = false;
  std::optional<std::string> object;
  std::string text = mEditor->string();
  // A formatter that refuses the text or yields no object does not keep the editing open: the text
  // is stored as typed.
  if (mCell->formatter() && mCell->formatter()->getObjectValue(object, text, nullptr) && object)
    text = *object;
  mCell->setStringValue(text);
  compat::SetRetained(mEditor, static_cast<NSText*>(nullptr));
  if (window())
    compat::Driver().TextFieldChanged(this);
  // Told last, so the delegate already finds the committed text in the cell and no current editor.
  if (mDelegate)
    mDelegate->controlTextDidEndEditing(
        NSNotification::notificationWithName(NSControlTextDidEndEditingNotification, this));
  release();
}

// Installs a candidate only if the formatter accepts it; a refusal leaves text and selection as
// they were. The caret is a UTF-16 offset into the candidate, so when the formatter supplies its
// own string the caret goes to the end of that instead.
bool NSTextField::Offer(const std::string& candidate, size_t caret)
{
  std::optional<std::string> replacement;
  if (NSFormatter* formatter = mCell->formatter())
    if (!formatter->isPartialStringValid(candidate, &replacement, nullptr))
      return false;
  const std::string accepted = replacement.value_or(candidate);
  mEditor->compatSetString(accepted);
  mEditor->compatSelect(replacement ? compat::Utf16FromUtf8(accepted).size() : caret, 0);
  compat::Driver().TextFieldChanged(this);
  return true;
}

bool NSTextField::compatInsertText(const std::string& text)
{
  if (!mEditing)
    return false;
  std::u16string units = compat::Utf16FromUtf8(mEditor->string());
  const std::u16string inserted = compat::Utf16FromUtf8(text);
  const size_t start = mEditor->compatSelectionStart();
  // With "b" selected in "abc", inserting "XY" gives "aXYc" and a caret at 1 + 2 = 3; with nothing
  // selected this is a plain insertion.
  units.replace(start, mEditor->compatSelectionLength(), inserted);
  return Offer(compat::Utf8FromUtf16(units), start + inserted.size());
}

bool NSTextField::compatDeleteBackward()
{
  if (!mEditing)
    return false;
  std::u16string units = compat::Utf16FromUtf8(mEditor->string());
  size_t start = mEditor->compatSelectionStart();
  size_t length = mEditor->compatSelectionLength();
  if (length == 0)
  {
    if (start == 0)
      return false;
    // A character beyond the first plane is two units: remove both.
    const bool pair = start >= 2 && units[start - 1] >= 0xDC00 && units[start - 1] < 0xE000;
    // With the caret at 3, after "a" and such a pair, units[2] is the pair's second half, so
    // length is 2, start becomes 1 and "a" remains.
    length = pair ? 2 : 1;
    start -= length;
  }
  units.erase(start, length);
  return Offer(compat::Utf8FromUtf16(units), start);
}

void NSTextField::compatSelectAll()
{
  if (mEditing)
    mEditor->compatSelect(0, compat::Utf16FromUtf8(mEditor->string()).size());
}

void NSTextField::keyDown(NSEvent* event)
{
  if (!mEditing)
  {
    NSView::keyDown(event);
    return;
  }
  const std::u16string& characters = event->characters();
  const char16_t c = characters.empty() ? 0 : characters[0];
  if (c == 0x0D || c == 0x03 || c == 0x09 || c == 0x19)  // Return, Enter, Tab, back-tab
  {
    // The delegate may release the field during this call, so nothing touches it afterwards. If
    // the field lives on, later keys find mEditing false and go up the chain.
    EndEditing();
    return;
  }
  if (c == 0x7F)
  {
    compatDeleteBackward();
    return;
  }
  // Printable text is typed; control and function keys (arrows, Escape) change nothing here.
  if (c >= 0x20 && !(c >= 0xF700 && c < 0xF900) &&
      !(event->modifierFlags() & (NSEventModifierFlagCommand | NSEventModifierFlagControl)))
    compatInsertText(compat::Utf8FromUtf16(characters));
}

void NSTextField::dealloc()
{
  compat::SetRetained(mEditor, static_cast<NSText*>(nullptr));
  compat::SetRetained(mCell, static_cast<NSCell*>(nullptr));
  compat::SetRetained(mTextColor, static_cast<NSColor*>(nullptr));
  compat::SetRetained(mBackgroundColor, static_cast<NSColor*>(nullptr));
  NSView::dealloc();
}
