/*
 * Edits one line of text on the canvas, with stb_textedit doing the editing on UTF-16 units held
 * in mEditText. OpenEntry loads and selects the text; key, mouse and clipboard actions then go
 * through Edit, which reports whether the text, cursor or selection changed, so that a redraw
 * follows. The library calls back into the field through the macros below to read, measure and
 * change the text. CommitEntry and CancelEntry end the entry, both closing the field before they
 * turn to the graphics object. An action mark starts the caret blink, which renews itself while
 * the field is editing.
 */
#include "ITextEntryControl.h"

#include <algorithm>
#include <cmath>

#include "IGraphics.h"
#include "IPlugParameter.h"
#include "IPopupMenu.h"
#include "ITextEntryUtf.h"

// ---- The editing library, bound to the field ----------------------------------------------------

namespace
{
using iplug::igraphics::ITextEntryControl;

// The macros below expand inside the library's source at global scope, so they need a name visible
// there.
constexpr uint32_t kSpecial = ITextEntryControl::kKeySpecial;

// A key gives text when it is a character without the control bit that a single line may hold:
// no control characters, surrogates or code points beyond one UTF-16 unit.
int KeyToText(uint32_t key)
{
  // A result of -1 tells the library that the key is not text. Shortcuts and cursor keys therefore
  // insert nothing, even when their number is also that of a character.
  if (key & (ITextEntryControl::kKeySpecial | ITextEntryControl::kKeyControl))
    return -1;
  const uint32_t c = key & 0x0FFFFFFFu;
  return iplug::igraphics::IsStorableChar(c) ? static_cast<int>(c) : -1;
}

void LayoutRowInto(StbTexteditRow* row, ITextEntryControl* field) { *row = field->LayoutRow(); }

}  // namespace

// These definitions must come before the library's implementation is included, as it is compiled
// against them.
#define STB_TEXTEDIT_STRING ITextEntryControl
#define STB_TEXTEDIT_STRINGLEN(obj) ((obj)->Length())
// The library also passes the index where a row starts; it is ignored because the field has one
// row.
#define STB_TEXTEDIT_LAYOUTROW(row, obj, n) LayoutRowInto((row), (obj))
#define STB_TEXTEDIT_GETWIDTH(obj, n, i) ((obj)->CharWidth((n) + (i)))
#define STB_TEXTEDIT_KEYTOTEXT(key) KeyToText(key)
#define STB_TEXTEDIT_GETCHAR(obj, i) ((obj)->CharAt(i))
#define STB_TEXTEDIT_NEWLINE u'\n'
#define STB_TEXTEDIT_IS_SPACE(ch) ((ch) == u' ')
#define STB_TEXTEDIT_DELETECHARS(obj, i, n) ((obj)->DeleteChars((i), (n)))
#define STB_TEXTEDIT_INSERTCHARS(obj, i, chars, n) ((obj)->InsertChars((i), (chars), (n)))
#define STB_TEXTEDIT_K_SHIFT ITextEntryControl::kKeyShift
// The special bit keeps key codes apart from characters: 37 alone is a percent sign, while 37 with
// the bit is the left arrow. The control bit then turns an arrow into a word move.
#define STB_TEXTEDIT_K_LEFT (kSpecial | 37u)
#define STB_TEXTEDIT_K_RIGHT (kSpecial | 39u)
#define STB_TEXTEDIT_K_UP (kSpecial | 38u)
#define STB_TEXTEDIT_K_DOWN (kSpecial | 40u)
#define STB_TEXTEDIT_K_PGUP (kSpecial | 33u)
#define STB_TEXTEDIT_K_PGDOWN (kSpecial | 34u)
#define STB_TEXTEDIT_K_LINESTART (kSpecial | 36u)
#define STB_TEXTEDIT_K_LINEEND (kSpecial | 35u)
#define STB_TEXTEDIT_K_TEXTSTART (ITextEntryControl::kKeyControl | STB_TEXTEDIT_K_LINESTART)
#define STB_TEXTEDIT_K_TEXTEND (ITextEntryControl::kKeyControl | STB_TEXTEDIT_K_LINEEND)
#define STB_TEXTEDIT_K_DELETE (kSpecial | 46u)
#define STB_TEXTEDIT_K_BACKSPACE (kSpecial | 8u)
#define STB_TEXTEDIT_K_UNDO (ITextEntryControl::kKeyControl | 'Z')
#define STB_TEXTEDIT_K_REDO (ITextEntryControl::kKeyControl | ITextEntryControl::kKeyShift | 'Z')
#define STB_TEXTEDIT_K_WORDLEFT (ITextEntryControl::kKeyControl | STB_TEXTEDIT_K_LEFT)
#define STB_TEXTEDIT_K_WORDRIGHT (ITextEntryControl::kKeyControl | STB_TEXTEDIT_K_RIGHT)
#define STB_TEXTEDIT_IMPLEMENTATION
#include <stb/stb_textedit.h>

namespace iplug::igraphics
{
namespace
{

constexpr int kBlinkCycleMs = 1000;
constexpr float kSelectionWeight = 0.2f;

// Virtual key codes the field acts on.
enum EKeyCode : int
{
  kVKBackspace = 8,
  kVKTab = 9,
  kVKReturn = 13,
  kVKEscape = 27,
  kVKSpace = 32,
  kVKPageUp = 33,
  kVKDown = 40,
  kVKDelete = 46,
  kVKDigit0 = 48,
  kVKDigit9 = 57,
  kVKNumpad0 = 96,
  kVKNumpad9 = 105,
  kVKKeypadEnter = 0x800D,  // the platform reports Enter on the keypad apart from Return
};

// The Cut, Copy and Paste menu, one for the process. Its choice goes to the field that opened it
// last, and to none once that field is gone.
ITextEntryControl* sMenuField = nullptr;

IPopupMenu& EditingMenu()
{
  static IPopupMenu menu("", {"Cut", "Copy", "Paste"},
                         [](IPopupMenu* chosen)
                         {
                           if (!sMenuField || !chosen)
                             return;
                           // The cases follow the order of the labels given to the menu above.
                           switch (chosen->GetChosenIndex())
                           {
                             case 0:
                               sMenuField->CutSelection();
                               break;
                             case 1:
                               sMenuField->CopySelection();
                               break;
                             case 2:
                               sMenuField->PasteClipboard();
                               break;
                             default:
                               break;
                           }
                         });
  return menu;
}

// The code point of a key's text: up to four bytes; a malformed sequence gives its first byte.
// The Mac key translation reports function and cursor keys as characters of a private range,
// which are no text.
char32_t KeyCodePoint(const IKeyPress& key)
{
  constexpr char32_t kFirstFunctionKeyChar = 0xF700;
  constexpr char32_t kLastFunctionKeyChar = 0xF8FF;
  char32_t c = 0;
  bool malformed = false;
  DecodeUtf8Char(key.utf8, c, malformed);
  if (malformed)
    return static_cast<unsigned char>(key.utf8[0]);
  // With 0, OnKeyPressed sends the virtual key code as a special key instead of a character.
  return c >= kFirstFunctionKeyChar && c <= kLastFunctionKeyChar ? 0 : c;
}

// Tells whether typing is restricted. A missing parameter is not numeric, so its text is free.
bool IsNumericKind(const IParam* param)
{
  if (!param)
    return false;
  const IParam::EValueKind kind = param->Kind();
  return kind == IParam::kKindBool || kind == IParam::kKindInt || kind == IParam::kKindEnum ||
         kind == IParam::kKindDouble;
}

}  // namespace

ITextEntryControl::ITextEntryControl() : IControl(IRECT(), -1)
{
  // The 1 selects the library's single-line mode, in which Up and Down move the cursor as Left and
  // Right do.
  stb_textedit_initialize_state(&mEditState, 1);
  mOnAction = [](IControl* control) { static_cast<ITextEntryControl*>(control)->StartBlink(); };
}

ITextEntryControl::~ITextEntryControl()
{
  if (sMenuField == this)
    sMenuField = nullptr;
}

// ---- The library's callbacks --------------------------------------------------------------------

char16_t ITextEntryControl::CharAt(int index) const
{
  // Positions outside the text read as a null character, so the library may ask one past the end.
  return index >= 0 && index < Length() ? mEditText[static_cast<size_t>(index)] : u'\0';
}

float ITextEntryControl::CharWidth(int index)
{
  FillCharWidths();
  return index >= 0 && index < static_cast<int>(mCharWidths.size())
             ? mCharWidths[static_cast<size_t>(index)]
             : 0.f;
}

// The range is clamped to the text: 10 characters from index 5 of a text of 8 removes 3. All
// widths are dropped, as the character after the gap has a new predecessor and so perhaps another
// kerning.
void ITextEntryControl::DeleteChars(int index, int count)
{
  const int from = std::clamp(index, 0, Length());
  mEditText.erase(static_cast<size_t>(from),
                  static_cast<size_t>(std::clamp(count, 0, Length() - from)));
  mCharWidths.clear();
}

bool ITextEntryControl::InsertChars(int index, const char16_t* chars, int count)
{
  // The result tells the library whether the insertion took place. Inserting nothing succeeds; a
  // negative count, or a null pointer with a positive count, fails.
  if (!chars || count <= 0)
    return count == 0;
  mEditText.insert(static_cast<size_t>(std::clamp(index, 0, Length())), chars,
                   static_cast<size_t>(count));
  mCharWidths.clear();
  FillCharWidths();
  return true;
}

// Places the row for both the library and DrawSelf. The x values are canvas positions, while the y
// values count from the top of mBounds. With a right edge at 110 and a text width of 40, far
// alignment gives x0 = 70 and x1 = 110. With a height of 20 and a text size of 14, middle
// alignment gives ymin = 3 and ymax = 17.
StbTexteditRow ITextEntryControl::LayoutRow()
{
  FillCharWidths();
  float width = 0.f;
  for (float w : mCharWidths)
    width += w;
  const float size = mTextStyle.mSize;
  StbTexteditRow row{};
  switch (mTextStyle.mAlign)
  {
    case kAlignNear:
      row.x0 = mBounds.L;
      break;
    case kAlignCenter:
      row.x0 = mBounds.MW() - width / 2.f;
      break;
    case kAlignFar:
      row.x0 = mBounds.R - width;
      break;
  }
  row.x1 = row.x0 + width;
  switch (mTextStyle.mVAlign)
  {
    case kVAlignTop:
      row.ymin = 0.f;
      break;
    case kVAlignMiddle:
      row.ymin = mBounds.H() / 2.f - size / 2.f;
      break;
    case kVAlignBottom:
      row.ymin = mBounds.H() - size;
      break;
  }
  row.ymax = row.ymin + size;
  row.baseline_y_delta = 1.25f;
  row.num_chars = Length();
  return row;
}

// mCharWidths is either empty or holds one width for each unit of mEditText. Whatever changes the
// text or its style must clear it, because a filled list is taken as current.
void ITextEntryControl::FillCharWidths()
{
  if (!mCharWidths.empty() || mEditText.empty())
    return;
  IGraphics* ui = GetUI();
  mCharWidths.reserve(mEditText.size());
  std::string previous;
  float previousWidth = 0.f;
  for (char16_t unit : mEditText)
  {
    const std::string current = UnitsToUtf8(std::u16string(1, unit));
    IRECT bounds;
    float width = 0.f;
    if (ui)
    {
      // Measured with the previous character, so kerning between the two counts.
      const float alone = ui->MeasureTextBounds(mTextStyle, current.c_str(), bounds);
      // If A measures 7 alone and AV measures 13, V is given 6. Adding up the widths thus places
      // the caret where the kerned text is drawn.
      width = previous.empty()
                  ? alone
                  : ui->MeasureTextBounds(mTextStyle, (previous + current).c_str(), bounds) -
                        previousWidth;
      previousWidth = alone;
    }
    mCharWidths.push_back(width);
    previous = current;
  }
}

// Gives the distance from the row's left end to the cursor position index: 0 before the first unit
// and the full text width at or beyond the end.
float ITextEntryControl::WidthBefore(int index)
{
  FillCharWidths();
  float x = 0.f;
  for (int i = 0; i < index && i < static_cast<int>(mCharWidths.size()); ++i)
    x += mCharWidths[static_cast<size_t>(i)];
  return x;
}

// Compares the state before and after the change, so callers need not know what each library call
// did. It copies the whole text each time. Replacing a text with an equal one counts as a change
// just when the cursor or selection moves.
template <class F>
bool ITextEntryControl::Edit(F&& change)
{
  const std::u16string text = mEditText;
  const int cursor = mEditState.cursor;
  const int start = mEditState.select_start;
  const int end = mEditState.select_end;
  change();
  return mEditText != text || mEditState.cursor != cursor || mEditState.select_start != start ||
         mEditState.select_end != end;
}

// The result also becomes that of OnKeyPressed. A key without effect, such as Left at the start
// with nothing selected, is reported as not handled.
bool ITextEntryControl::SendKey(uint32_t key)
{
  const bool changed = Edit([&] { stb_textedit_key(this, &mEditState, key); });
  if (changed)
    MarkDirty(false, -1);
  return changed;
}

// ---- Opening and closing ------------------------------------------------------------------------

void ITextEntryControl::OpenEntry(int /*paramIdx*/, const IText& style, const IRECT& area,
                                  int /*maxChars*/, const char* text)
{
  mHitArea = area;
  mBounds = area;
  mHovered = false;
  OnBoundsChanged();
  IText entryStyle = style;
  // The text is drawn with the style's foreground colour, so the entry colour is put there.
  entryStyle.mFGColor = style.mTextEntryFGColor;
  SetTextStyle(entryStyle);
  mEditText = Utf8ToUnits(text);
  // A fresh history each time: undo records of an earlier entry name positions of another text.
  stb_textedit_initialize_state(&mEditState, 1);
  // The whole text starts selected, so the first character typed replaces it: with 440 in the
  // field, typing 5 leaves 5.
  mEditState.select_start = 0;
  mEditState.select_end = Length();
  mEditState.cursor = 0;
  // The widths may belong to the previous text or style, and FillCharWidths would keep them.
  mCharWidths.clear();
  FillCharWidths();
  MarkDirty(true, -1);  // starts the caret blink
  mEditing = true;
}

// Ends the editing without sending a result; the callers settle that. The text stays in mEditText
// until the next OpenEntry.
void ITextEntryControl::Close()
{
  mEditing = false;
  mHovered = false;
  mCaretVisible = false;
  // The blink stops with the field, so a closed field asks for no more frames.
  mAnimationStep = nullptr;
  mHitArea = IRECT();
  mBounds = IRECT();
  OnBoundsChanged();
}

void ITextEntryControl::CommitEntry()
{
  // Close clears mEditing, so a second commit or cancel of the same entry does nothing.
  if (!mEditing)
    return;
  // The graphics object and the text are both taken into locals here, as the field may be reopened
  // with another text, or be gone, by the time they are last used.
  IGraphics* ui = GetUI();
  const std::string text = TextUtf8();
  // Closed before the result goes out: the receiver may open the field again (a new prompt) or
  // remove it, so nothing here touches the field afterwards.
  Close();
  if (!ui)
    return;
  ui->ApplyTextEntryResult(text.c_str());
  ui->MarkAllControlsDirty();
}

void ITextEntryControl::CancelEntry()
{
  if (!mEditing)
    return;
  Close();
  if (IGraphics* ui = GetUI())
  {
    // Dropping the target abandons the entry: the value keeps what it had, since the typed text is
    // not passed on.
    ui->mEntryTarget = nullptr;
    ui->MarkAllControlsDirty();
  }
}

std::string ITextEntryControl::TextUtf8() const { return UnitsToUtf8(mEditText); }

// ---- Clipboard ----------------------------------------------------------------------------------

void ITextEntryControl::CopySelection()
{
  // A leftward drag leaves the start after the end: the selection is the range between them.
  const int from =
      std::clamp(std::min(mEditState.select_start, mEditState.select_end), 0, Length());
  const int to = std::clamp(std::max(mEditState.select_start, mEditState.select_end), 0, Length());
  // With nothing selected the clipboard keeps its contents.
  if (from == to || !GetUI())
    return;
  GetUI()->WriteClipboardText(
      UnitsToUtf8(mEditText.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)))
          .c_str());
}

void ITextEntryControl::CutSelection()
{
  // The copy must come first, because the library's cut just deletes the selection.
  CopySelection();
  if (Edit([&] { stb_textedit_cut(this, &mEditState); }))
    MarkDirty(false, -1);
}

void ITextEntryControl::PasteClipboard()
{
  WDL_StringBuf clip;
  if (!GetUI() || !GetUI()->ReadClipboardText(clip))
    return;
  // A paste may hold no more than typing could: a text with control characters (a line break, a
  // tab) or with a character the filter forbids is refused whole, not changed into something else.
  for (char32_t c : DecodeUtf8(clip.Get()))
  {
    if (IsControlChar(c))
      return;
  }
  const std::u16string units = Utf8ToUnits(clip.Get());
  for (char16_t unit : units)
  {
    // One unsuitable character stops the paste before anything is altered. For example, 12.5 is
    // accepted for a double parameter but refused for an integer one because of the point.
    if (!FilterAccepts(unit))
      return;
  }
  // The library deletes the selection before it inserts, so an empty paste would otherwise erase
  // the selected text.
  if (units.empty())
    return;
  if (Edit(
          [&]
          { stb_textedit_paste(this, &mEditState, units.data(), static_cast<int>(units.size())); }))
    MarkDirty(false, -1);
}

void ITextEntryControl::SelectAll()
{
  // The cursor itself does not move. The library goes by the two ends when the next key replaces
  // or collapses the selection.
  if (Edit(
          [&]
          {
            mEditState.select_start = 0;
            mEditState.select_end = Length();
          }))
    MarkDirty(false, -1);
}

// ---- Mouse --------------------------------------------------------------------------------------

void ITextEntryControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!mEditing)
    return;
  // The right and bottom edges count as outside. A press outside with either button commits the
  // entry, and the field must not be touched after that.
  if (!(x >= mBounds.L && x < mBounds.R && y >= mBounds.T && y < mBounds.B))
  {
    CommitEntry();
    return;
  }
  if (mod.L)
  {
    // The row's own top is passed instead of the pointer's y. The library then finds the pointer
    // within the single row wherever it is vertically, and x alone decides the cursor position.
    if (Edit([&] { stb_textedit_click(this, &mEditState, x, LayoutRow().ymin); }))
      MarkDirty(false, -1);
  }
  else if (mod.R && GetUI())
  {
    // Set before the menu opens, because the menu's callback reads it to find the field that the
    // choice applies to.
    sMenuField = this;
    GetUI()->OpenPopupMenu(*this, EditingMenu(), IRECT(x, y, x, y), 0);
  }
}

void ITextEntryControl::OnMouseDragged(float x, float, float, float, const IMouseMod& mod)
{
  if (!mEditing || !mod.L)
    return;
  // The library keeps the selection's start where the press put it and moves its end to x, so
  // dragging leftward leaves the end before the start.
  if (Edit([&] { stb_textedit_drag(this, &mEditState, x, LayoutRow().ymin); }))
    MarkDirty(false, -1);
}

void ITextEntryControl::OnMouseReleased(float x, float y, const IMouseMod& mod)
{
  if (!mEditing || !mod.L)
    return;
  // Takes in the release point, in case the pointer moved since the last drag event. The action
  // mark that follows starts a new blink with the caret shown.
  OnMouseDragged(x, y, 0.f, 0.f, mod);
  MarkDirty(true, -1);
}

void ITextEntryControl::OnMouseDoubleClicked(float, float, const IMouseMod&)
{
  if (mEditing)
    SelectAll();
}

// ---- Keys ---------------------------------------------------------------------------------------

const IParam* ITextEntryControl::EditedParam() const
{
  // The value the result goes to: a text for no value (index -1) is free text.
  const IGraphics* ui = GetUI();
  const IControl* target = ui ? ui->mEntryTarget : nullptr;
  return target && ui->mEntryValueIndex >= 0 ? target->LinkedParam(ui->mEntryValueIndex) : nullptr;
}

// Judges one character by itself, whatever its place in the text. Typing and pasting both consult
// it, so they keep to the same set: digits and signs for numeric kinds, and the point for doubles.
bool ITextEntryControl::FilterAccepts(char32_t c) const
{
  const IParam* param = EditedParam();
  if (!IsNumericKind(param))
    return true;
  const bool isDigit = c >= U'0' && c <= U'9';
  const bool isSign = c == U'+' || c == U'-';
  return isDigit || isSign || (c == U'.' && param->Kind() == IParam::kKindDouble);
}

bool ITextEntryControl::OnKeyPressed(float, float, const IKeyPress& key)
{
  if (!mEditing)
    return false;
  // These shortcuts count as handled even when they change nothing. Other control combinations go
  // on below: control with Left, for instance, becomes the library's move by a word.
  if (key.C)
  {
    switch (key.VK)
    {
      case 'A':
        SelectAll();
        return true;
      case 'C':
        CopySelection();
        return true;
      case 'V':
        PasteClipboard();
        return true;
      case 'X':
        CutSelection();
        return true;
      case 'Z':
        SendKey(key.S ? STB_TEXTEDIT_K_REDO : STB_TEXTEDIT_K_UNDO);
        return true;
      default:
        break;
    }
  }

  const char32_t c = KeyCodePoint(key);
  // The mask frees the top four bits of the code for the flags added at the end.
  const uint32_t vk = static_cast<uint32_t>(key.VK) & 0x0FFFFFFFu;
  uint32_t code = 0;
  switch (key.VK)
  {
    case kVKTab:
      // Tab is left to the caller, and the field stays open with its text as it is.
      return false;
    case kVKReturn:
    case kVKKeypadEnter:
      CommitEntry();
      return true;
    case kVKEscape:
      CancelEntry();
      return true;
    case kVKSpace:
      code = U' ';
      break;
    case kVKBackspace:
    case kVKDelete:
      code = kKeySpecial | vk;
      break;
    default:
      // The codes from 33 to 40 are Page Up, Page Down, End, Home and the four arrows.
      if (key.VK >= kVKPageUp && key.VK <= kVKDown)
      {
        code = kKeySpecial | vk;
        break;
      }
      {
        if (!GetUI() || !GetUI()->mEntryTarget)
          return false;
        bool allowed = true;
        if (IsNumericKind(EditedParam()))
        {
          // In a numeric field both the key and the character it gives must fit. A main-row digit
          // key pressed with Shift is not taken as a digit.
          const bool mainRowDigit = key.VK >= kVKDigit0 && key.VK <= kVKDigit9 && !key.S;
          const bool keypadDigit = key.VK >= kVKNumpad0 && key.VK <= kVKNumpad9;
          const bool signOrPoint = c == U'+' || c == U'-' || c == U'.';
          allowed = (mainRowDigit || keypadDigit || signOrPoint) && FilterAccepts(c);
        }
        // A refused character is sent as a special key that the library has no binding for. X in a
        // numeric field becomes 88 with the special bit, so KeyToText gives -1, nothing changes
        // and the key is reported as not handled.
        code = allowed && c != 0 ? static_cast<uint32_t>(c) : kKeySpecial | vk;
      }
      break;
  }
  // The flags are added last because they apply to characters and special keys alike. The control
  // bit keeps a character from being inserted, and Shift makes cursor keys extend the selection.
  if (key.C)
    code |= kKeyControl;
  if (key.A)
    code |= kKeyOption;
  if (key.S)
    code |= kKeyShift;
  return SendKey(code);
}

// ---- Drawing and the caret ----------------------------------------------------------------------

void ITextEntryControl::DrawSelf(IGraphics& g)
{
  if (!mEditing)
    return;
  g.PaintRect(mTextStyle.mTextEntryBGColor, mBounds, nullptr);
  const StbTexteditRow row = LayoutRow();
  const float size = mTextStyle.mSize;
  // Selection and caret are inset by a tenth of the text size at both ends. With bounds starting
  // at 100, ymin 3 and size 20, they run from 105 to 121.
  const float top = mBounds.T + row.ymin + 0.1f * size;
  const float bottom = mBounds.T + row.ymax - 0.1f * size;
  const int from = std::min(mEditState.select_start, mEditState.select_end);
  const int to = std::max(mEditState.select_start, mEditState.select_end);
  if (from != to)
  {
    // Painted before the text and at low weight, so the characters stay readable over it.
    const IBlendSpec blend(kSourceOver, kSelectionWeight);
    g.PaintRect(mTextStyle.mTextEntryFGColor,
                IRECT(row.x0 + WidthBefore(from), top, row.x0 + WidthBefore(to), bottom), &blend);
  }
  g.DrawTextInRect(mTextStyle, TextUtf8().c_str(), mBounds, nullptr);
  if (mCaretVisible && from == to)
  {
    const float x = row.x0 + WidthBefore(mEditState.cursor);
    // Rounding both edges keeps the caret on whole units: for x = 40.3 it runs from 39 to 40.
    g.PaintRect(mTextStyle.mTextEntryFGColor,
                IRECT(std::round(x - 1.f), top, std::round(x), bottom), nullptr);
  }
}

// Reached through mOnAction, so any action mark restarts the cycle with the caret shown.
void ITextEntryControl::StartBlink()
{
  mCaretVisible = true;
  mAnimationStep = BlinkStep;
  SetAnimationTiming(kBlinkCycleMs);
}

void ITextEntryControl::BlinkStep(IControl* control)
{
  auto* field = static_cast<ITextEntryControl*>(control);
  const double f = field->AnimationElapsedFraction();
  // The caret shows for the first half of the cycle, 500 of 1000 ms, and is hidden for the rest.
  if (f > 0.5)
  {
    field->mCaretVisible = false;
    // This must not be an action mark, which would restart the cycle and show the caret again at
    // once.
    field->MarkDirty(false, -1);
  }
  if (f > 1.0)
    field->FinishAnimation();
}

void ITextEntryControl::FinishAnimation()
{
  // While editing, the end of one cycle starts the next instead of ending the animation. The base
  // class finishes it once the field is closed.
  if (mEditing)
  {
    MarkDirty(true, -1);  // the next cycle, caret shown
    return;
  }
  mCaretVisible = false;
  IControl::FinishAnimation();
}

}  // namespace iplug::igraphics

namespace iplug::igraphics
{

// ---- The graphics object's operations -----------------------------------------------------------

void IGraphics::AddTextEntryControl()
{
  // A second call keeps the existing field along with any entry in progress.
  if (mEntryControl)
    return;
  auto* field = static_cast<ITextEntryControl*>(
      AttachSpecialControl(ESpecialControl::kTextEntry, new ITextEntryControl()));
  if (!field)
    return;
  // These functions let the graphics object query and open the field without knowing its type.
  // They capture a plain pointer, so they must not be called once the field is deleted.
  mCanvasEntryIsEditing = [field] { return field->IsEditing(); };
  mCanvasEntryOpen = [field](int paramIdx, const IText& style, const IRECT& bounds, int maxLength,
                             const char* text)
  { field->OpenEntry(paramIdx, style, bounds, maxLength, text); };
}

void IGraphics::RemoveTextEntryControl() { DeleteSpecialControl(ESpecialControl::kTextEntry); }

}  // namespace iplug::igraphics
