#pragma once
// The canvas text field: a one-line field drawn on the editor's canvas, which the graphics object
// opens for text prompts instead of the platform's native field once an editor adds it
// (IGraphics::AddTextEntryControl).
//
// Editing (caret, selection, insertion, deletion, word and line moves, undo and redo) is done by
// stb_textedit on a UTF-16 string of one code unit per character; this control supplies the
// library's callbacks, turns mouse and key events into its calls, draws the text, selection and
// blinking caret, filters characters by the kind of parameter being edited and hands the result
// back to the graphics object as UTF-8.
//
// Only characters of the Basic Multilingual Plane that are not control characters or surrogates
// are ever stored: text converted in from UTF-8 (the prompt's text, a paste) maps every other code
// point and every malformed sequence to U+FFFD, except that a paste holding a control character is
// refused whole; keys that would type them insert nothing. So the string converts to UTF-8 and back
// unit for unit and the library's positions stay valid.
//
// Closed (zero bounds, not hit, not drawn) -> OpenEntry -> editing (all text selected, caret
// blinking) -> Return, keypad Enter or a press outside -> committed and closed; Escape ->
// cancelled and closed. A closed field draws nothing and asks for no redraw.
//
// Everything runs on the main thread.

#include <string>
#include <vector>

#include "IControl.h"

// The editing library's record types, with our character and key types. Every file that sees the
// field's state must agree on them, so they are set here, once.
#define STB_TEXTEDIT_CHARTYPE char16_t
#define STB_TEXTEDIT_KEYTYPE uint32_t
#include <stb/stb_textedit.h>

namespace iplug::igraphics
{

class ITextEntryControl : public IControl
{
public:
  // Key codes handed to the editing library: a character as its code point; a special key as its
  // virtual key code with kKeySpecial; modifier bits added.
  static constexpr uint32_t kKeySpecial = 1u << 31;
  static constexpr uint32_t kKeyShift = 1u << 30;
  static constexpr uint32_t kKeyControl = 1u << 29;
  static constexpr uint32_t kKeyOption = 1u << 28;

  // [main-thread] Closed, no parameter; its action is the caret blinker.
  ITextEntryControl();
  // [main-thread] The shared editing menu no longer reaches this field.
  ~ITextEntryControl() override;

  // ---- Events [main-thread]; all of them do nothing while the field is closed -----------------
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override;
  void OnMouseDoubleClicked(float x, float y, const IMouseMod& mod) override;
  // True when the key was used; false lets the graphics object offer it elsewhere.
  bool OnKeyPressed(float x, float y, const IKeyPress& key) override;
  void DrawSelf(IGraphics& g) override;
  void FinishAnimation() override;

  // ---- Editing [main-thread] -------------------------------------------------------------------
  // Starts editing text (UTF-8, null for none) in area with the style's entry colours, all of it
  // selected, with a fresh undo history. paramIdx and maxChars are not used: the characters
  // allowed follow from the parameter being edited, and the length is not limited.
  void OpenEntry(int paramIdx, const IText& style, const IRECT& area, int maxChars,
                 const char* text);
  // Closes the field and delivers the text to the graphics object (even when unchanged).
  void CommitEntry();
  // Closes the field and delivers nothing.
  void CancelEntry();
  void CopySelection();
  void CutSelection();
  // Replaces the selection with the clipboard's text, unless it holds a control character or a
  // character this field's filter refuses (then nothing changes).
  void PasteClipboard();
  void SelectAll();
  bool IsEditing() const { return mEditing; }

  // ---- Read by tests [main-thread] --------------------------------------------------------------
  std::string TextUtf8() const;
  int SelectionStart() const { return mEditState.select_start; }
  int SelectionEnd() const { return mEditState.select_end; }
  int Cursor() const { return mEditState.cursor; }
  bool CaretVisible() const { return mCaretVisible; }

  // ---- The editing library's callbacks [main-thread] ---------------------------------------------
  // The row geometry: x0..x1 of the text in editor units, ymin..ymax relative to the field's top.
  StbTexteditRow LayoutRow();
  int Length() const { return static_cast<int>(mEditText.size()); }
  char16_t CharAt(int index) const;  // 0 outside the string
  float CharWidth(int index);        // 0 outside the string
  void DeleteChars(int index, int count);
  bool InsertChars(int index, const char16_t* chars, int count);

private:
  // One state change of the library, and whether it changed the text, caret or selection.
  template <class F>
  bool Edit(F&& change);
  bool SendKey(uint32_t key);
  void FillCharWidths();
  float WidthBefore(int index);  // sum of the widths of the characters before index
  // The parameter of the value being edited; null for free text.
  const IParam* EditedParam() const;
  // Whether c may go into this field, by the kind of the parameter being edited.
  bool FilterAccepts(char32_t c) const;
  // Ends editing: the field closes and its caret stops, before anyone hears of the result.
  void Close();
  void StartBlink();
  static void BlinkStep(IControl* control);

  bool mCaretVisible = false;
  bool mEditing = false;
  STB_TexteditState mEditState;
  std::vector<float> mCharWidths;  // advance of each character; empty until measured
  std::u16string mEditText;
};

}  // namespace iplug::igraphics
