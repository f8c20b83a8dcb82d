// The native text field: its classes, and how the view opens, finishes and closes it.

#include "IGraphicsTextField.h"

#include "CoreTextFontCache.h"
#include "EventTranslation.h"
#include "IControl.h"
#include "IGEditorDelegate.h"
#include "IGraphicsMac.h"
#include "IGraphicsView.h"
#include "IPlugParameter.h"

namespace iplug::igraphics
{

namespace
{

// The makers only construct; an init method still has to run on the object, as createTextEntry
// does for those it creates itself.
NSObject* MakeField() { return new IGraphicsTextField; }
NSObject* MakeCell() { return new IGraphicsTextFieldCell; }
NSObject* MakeFormatter() { return new IGraphicsFormatter; }
const compat::ClassRegistration
    gFieldClass({IGraphicsTextField::kClassName, "NSTextField", &MakeField, {}});
const compat::ClassRegistration
    gCellClass({IGraphicsTextFieldCell::kClassName, "NSTextFieldCell", &MakeCell, {}});
const compat::ClassRegistration
    gFormatterClass({IGraphicsFormatter::kClassName, "NSFormatter", &MakeFormatter, {}});

// Scales 0 to 255 down to the 0 to 1 that AppKit expects: 51 becomes 0.2.
NSColor* DeviceColor(const IColor& c)
{
  return NSColor::colorWithDeviceRed(c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

// The characters a parameter's value may be typed with, by its kind.
const char* AcceptedCharacters(IParam::EValueKind kind)
{
  switch (kind)
  {
    case IParam::kKindBool:
    case IParam::kKindInt:
    case IParam::kKindEnum:
      // No decimal point, since these kinds hold whole numbers. The formatter tests single
      // characters, not their order, so "1-2" can be typed.
      return "0123456789-+";
    case IParam::kKindDouble:
      return "0123456789.-+";
    default:
      return "";
  }
}

// The font of the field: the descriptor of the font the backend draws the style's text with (its
// own, or the fallback of a font that never registered) at the backend's text size; the system
// font at the style's size when no font registered at all.
NSFont* FieldFont(const IText& style, float drawScale)
{
  // A style size of 14 at a draw scale of 2 asks for a 28 point font, so the field matches the
  // scaled drawing around it.
  const double size = style.mSize * drawScale;
  const std::string fontId = IGraphicsSkia::TextFontId(style.mFont);
  std::optional<FontDescriptorRecord> record =
      fontId.empty() ? std::nullopt : sPlatformFontCache.Find(fontId.c_str());
  if (!record)
    return NSFont::systemFontOfSize(size);
  std::string family;
  std::string path;
  // A Copy function hands over a reference, so each non-null result here and below needs its own
  // CFRelease.
  if (CFTypeRef name =
          CTFontDescriptorCopyAttribute(record->mDescriptor, kCTFontFamilyNameAttribute))
  {
    // The buffer starts zeroed and is used only when the conversion succeeds; otherwise the family
    // stays empty.
    char text[256] = {};
    if (CFStringGetCString(static_cast<CFStringRef>(name), text, sizeof text,
                           kCFStringEncodingUTF8))
      family = text;
    CFRelease(name);
  }
  if (CFTypeRef url = CTFontDescriptorCopyAttribute(record->mDescriptor, kCTFontURLAttribute))
  {
    UInt8 text[4096] = {};
    if (CFURLGetFileSystemRepresentation(static_cast<CFURLRef>(url), true, text, sizeof text))
      path = reinterpret_cast<const char*>(text);
    CFRelease(url);
  }
  // With a file path the descriptor is tied to that file; the family name alone is used only when
  // no path was found.
  NSFontDescriptor* descriptor = path.empty()
                                     ? NSFontDescriptor::fontDescriptorWithName(family, size)
                                     : NSFontDescriptor::compatDescriptorWithFile(family, path);
  return NSFont::fontWithDescriptor(descriptor, size * record->mEmFactor);
}

}  // namespace

// ---- Field, cell, formatter ---------------------------------------------------------------------

bool IGraphicsTextField::becomeFirstResponder()
{
  // The superclass goes first because the field editor exists only once the field has taken the
  // focus.
  const bool accepted = NSTextField::becomeFirstResponder();
  if (accepted)
  {
    NSText* editor = currentEditor();
    // NSText itself has no insertion point colour, only NSTextView does, hence the question before
    // the call.
    if (editor && editor->respondsToSelector(sel_registerName("setInsertionPointColor:")))
      editor->setInsertionPointColor(textColor());
  }
  return accepted;
}

NSRect IGraphicsTextFieldCell::drawingRectForBounds(NSRect rect)
{
  NSRect r = NSTextFieldCell::drawingRectForBounds(rect);
  if (!mIsEditingOrSelecting)
  {
    const CGFloat h = cellSize().height;
    // With a 30 point rectangle and an 18 point cell the difference is 12, so the text area
    // becomes 18 high and moves by 6. A taller cell gives a negative difference and sticks out
    // equally at both edges.
    const CGFloat diff = r.size.height - h;
    r.size.height = h;
    r.origin.y += diff / 2;
  }
  return r;
}

void IGraphicsTextFieldCell::selectWithFrame(NSRect rect, NSView* controlView, NSText* editor,
                                             NSObject* delegate, NSInteger start, NSInteger length)
{
  // Centred before the flag is set. The flag then makes drawingRectForBounds return the
  // superclass's rectangle unchanged while the superclass places the editor, so the offset is not
  // applied twice.
  const NSRect centred = drawingRectForBounds(rect);
  mIsEditingOrSelecting = true;
  NSTextFieldCell::selectWithFrame(centred, controlView, editor, delegate, start, length);
  mIsEditingOrSelecting = false;
}

void IGraphicsTextFieldCell::editWithFrame(NSRect rect, NSView* controlView, NSText* editor,
                                           NSObject* delegate, NSEvent* event)
{
  // The same order as in selectWithFrame, for editing that starts from an event.
  const NSRect centred = drawingRectForBounds(rect);
  mIsEditingOrSelecting = true;
  NSTextFieldCell::editWithFrame(centred, controlView, editor, delegate, event);
  mIsEditingOrSelecting = false;
}

// Judges the whole text as it would be after the edit. Neither output is written, so a refused
// edit is simply dropped, with no replacement text offered.
bool IGraphicsFormatter::isPartialStringValid(const std::string& partial,
                                              std::optional<std::string>*, std::string*)
{
  // Characters are tested and counted as UTF-16 units, so one outside the basic plane, such as an
  // emoji, counts as two towards the length.
  const std::u16string units = compat::Utf16FromUtf8(partial);
  if (filterCharacterSet)
  {
    for (char16_t c : units)
    {
      if (!filterCharacterSet->characterIsMember(c))
        return false;
    }
  }
  if (maxLength && static_cast<int>(units.size()) > maxLength)
    return false;
  // Only an upper bound: negative numbers pass, and a maximum of zero switches the test off.
  if (maxValue && NSStringIntValue(partial) > maxValue)
    return false;
  return true;
}

// The field's object value is the typed text itself. Neither direction converts or refuses
// anything; the limits apply only while typing.
std::optional<std::string>
IGraphicsFormatter::stringForObjectValue(const std::optional<std::string>& object)
{
  return object;
}

bool IGraphicsFormatter::getObjectValue(std::optional<std::string>& object,
                                        const std::string& string, std::string*)
{
  object = string;
  return true;
}

void IGraphicsFormatter::dealloc()
{
  // Drops the reference taken by setAcceptableCharacterSet before the superclass frees the object.
  compat::SetRetained<NSCharacterSet>(filterCharacterSet, nullptr);
  NSFormatter::dealloc();
}

// ---- The view's text field ----------------------------------------------------------------------

void IGraphicsView::createTextEntry(int paramIdx, const IText& style, const char* text, int length,
                                    NSRect area)
{
  // One field at a time: a request while another is open is ignored. The pointer set below marks
  // it as open until endUserInput clears it.
  if (mTextFieldView || !mGraphics)
    return;
  NSAutoreleasePool pool;
  auto* field = new IGraphicsTextField;
  field->initWithFrame(area);
  // The view keeps the reference from new, apart from the one addSubview takes; endUserInput
  // releases it.
  mTextFieldView = field;

  // The cell is exchanged before the font, alignment and colours are set, because a field keeps
  // these in its cell and they would be lost with the old one.
  if (style.mVAlign == kVAlignMiddle)
  {
    auto* cell = new IGraphicsTextFieldCell;
    cell->initTextCell("textfield");
    cell->setEditable(true);
    cell->setDrawsBackground(true);
    field->setCell(cell);
    cell->release();
  }

  field->setFont(FieldFont(style, mGraphics->GetDrawScale()));

  switch (style.mAlign)
  {
    case kAlignNear:
      field->setAlignment(NSTextAlignmentLeft);
      break;
    case kAlignCenter:
      field->setAlignment(NSTextAlignmentCenter);
      break;
    case kAlignFar:
      field->setAlignment(NSTextAlignmentRight);
      break;
    default:
      break;
  }

  // A negative index means the text belongs to no parameter. The field then gets no formatter, so
  // neither the characters nor the length are limited.
  const IParam* param = paramIdx >= 0 ? mGraphics->GetDelegate()->GetParam(paramIdx) : nullptr;
  if (param)
  {
    auto* characters = new NSMutableCharacterSet;
    characters->init();
    characters->addCharactersInString(AcceptedCharacters(param->Kind()));
    auto* formatter = compat::Autorelease(new IGraphicsFormatter);
    formatter->init();
    formatter->setAcceptableCharacterSet(characters);
    formatter->setMaximumLength(length);
    // The formatter has retained the set, so the creation reference can go.
    characters->release();
    field->setFormatter(formatter);
  }

  field->cell()->setLineBreakMode(NSLineBreakByTruncatingTail);
  field->setAllowsEditingTextAttributes(false);
  field->setTextColor(DeviceColor(style.mTextEntryFGColor));
  field->setBackgroundColor(DeviceColor(style.mTextEntryBGColor));
  field->setStringValue(text ? text : "");
  field->setBordered(false);
  field->setFocusRingType(NSFocusRingTypeNone);
  field->setDelegate(this);

  // The field must be in the window before it can become first responder, which is also when its
  // insertion point gets its colour.
  addSubview(field);
  if (NSWindow* win = window())
  {
    win->makeKeyAndOrderFront(nullptr);
    win->makeFirstResponder(field);
  }
}

void IGraphicsView::controlTextDidEndEditing(NSNotification*)
{
  if (!mTextFieldView || !mGraphics)
    return;
  // Copied out of the field, which may be closed and released while the value is applied.
  const std::string text = mTextFieldView->stringValue();
  // Applying the value may close the editor, which detaches and releases this view.
  const CallScope call(this);
  mGraphics->ApplyTextEntryResult(text.c_str());
  // Applying may have detached the view, and detaching has then already closed the field.
  if (mGraphics)
  {
    mGraphics->MarkAllControlsDirty();
    endUserInput();
  }
}

// Closes the field without applying its text; controlTextDidEndEditing applies it first and then
// comes here. With no field open it does nothing.
void IGraphicsView::endUserInput()
{
  IGraphicsTextField* field = mTextFieldView;
  if (!field)
    return;
  // The pointer and the delegate are cleared before the removal, because removing a field that is
  // being edited can end the editing. That notification would otherwise apply the text and enter
  // this method again.
  mTextFieldView = nullptr;
  field->setDelegate(nullptr);
  field->removeFromSuperview();
  // The focus returns to the view, so that key presses reach the editor again.
  if (NSWindow* win = window())
    win->makeFirstResponder(this);
  field->release();
  if (mGraphics)
    mGraphics->mEntryTarget = nullptr;
}

}  // namespace iplug::igraphics
