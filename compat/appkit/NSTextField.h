#pragma once
// AppKit's text field with its cell, field editor and formatter, as far as a one-line entry over
// an editor control needs them. Calls not marked otherwise are [main-thread].
//
// Editing: when the field becomes first responder it starts editing in the window's field
// editor with all its text selected (through its cell's selectWithFrame). Typed or pasted text
// replaces the selection; a deletion removes it or the character before the insertion point. Each
// change is offered to the formatter as the whole new string and refused when it says no, so
// typing "a1b" into a field that accepts digits gives "1", while pasting "a1b" at once changes
// nothing. Return, keypad Enter and Tab end the editing; so does losing first responder. Each
// editing ends once, with one NSControlTextDidEndEditingNotification to the delegate;
// setStringValue is never filtered.
#include <optional>
#include <string>

#include "CGGeometry.h"
#include "NSView.h"

class NSColor;
class NSFont;
class NSCharacterSet;
class NSNotification;
class NSTextField;

class NSFormatter : public NSObject
{
public:
  // [main-thread] The text shown for an object value (here every object value is a string).
  virtual std::optional<std::string> stringForObjectValue(const std::optional<std::string>& object);
  // [main-thread] The object value for a finished text; false (with an error) refuses it.
  virtual bool getObjectValue(std::optional<std::string>& object, const std::string& string,
                              std::string* error);
  // [main-thread] Whether an edit may make the text `partial`; a formatter may offer a
  // replacement in newString. The default accepts everything.
  virtual bool isPartialStringValid(const std::string& partial,
                                    std::optional<std::string>* newString, std::string* error);
  const char* className() const override { return "NSFormatter"; }
};

// The field editor: the text being edited and its selection (UTF-16 offsets).
class NSText : public NSView
{
public:
  void setInsertionPointColor(NSColor* color);  // [main-thread]
  const std::string& string() const { return mString; }
  bool respondsToSelector(SEL selector) const override;

  // Not platform calls: the edit in progress. [main-thread]
  void compatSetString(const std::string& text);
  void compatSelect(size_t start, size_t length);  // clamped to the text
  size_t compatSelectionStart() const { return mSelectionStart; }
  size_t compatSelectionLength() const { return mSelectionLength; }

  const char* className() const override { return "NSText"; }

protected:
  void dealloc() override;

private:
  std::string mString;
  size_t mSelectionStart = 0;
  size_t mSelectionLength = 0;
  NSColor* mInsertionPointColor = nullptr;  // retained
};

enum NSTextAlignment : NSInteger
{
  NSTextAlignmentLeft = 0,
  NSTextAlignmentRight = 1,
  NSTextAlignmentCenter = 2,
  NSTextAlignmentJustified = 3,
  NSTextAlignmentNatural = 4,
};

enum NSLineBreakMode : NSUInteger
{
  NSLineBreakByWordWrapping = 0,
  NSLineBreakByClipping = 2,
  NSLineBreakByTruncatingTail = 4,
};

enum NSFocusRingType : NSUInteger
{
  NSFocusRingTypeDefault = 0,
  NSFocusRingTypeNone = 1,
  NSFocusRingTypeExterior = 2,
};

class NSCell : public NSObject
{
public:
  // [main-thread] Initialises a cell made with new (one reference, owned by the caller).
  virtual NSCell* initTextCell(const std::string& text);

  // [main-thread] Plain properties.
  const std::string& stringValue() const { return mString; }
  void setStringValue(const std::string& text) { mString = text; }
  bool isEditable() const { return mEditable; }
  void setEditable(bool editable) { mEditable = editable; }
  void setLineBreakMode(NSLineBreakMode) {}  // accepted and ignored: the text is clipped
  void setFont(NSFont* font);                // retained
  NSFont* font() const { return mFont; }
  void setAlignment(NSTextAlignment alignment) { mAlignment = alignment; }
  NSTextAlignment alignment() const { return mAlignment; }
  void setFormatter(NSFormatter* formatter);  // retained
  NSFormatter* formatter() const { return mFormatter; }

  // [main-thread] The text's natural size in this cell's font (an estimate here: 0.6 em per
  // character, 1.2 em per line).
  virtual NSSize cellSize() const;
  // [main-thread] Where the text is drawn inside the bounds: all of them here.
  virtual NSRect drawingRectForBounds(NSRect rect);
  // [main-thread] Puts the field editor over `rect` of the view and selects a range, or begins
  // editing at an event.
  virtual void selectWithFrame(NSRect rect, NSView* controlView, NSText* editor, NSObject* delegate,
                               NSInteger start, NSInteger length);
  virtual void editWithFrame(NSRect rect, NSView* controlView, NSText* editor, NSObject* delegate,
                             NSEvent* event);

  const char* className() const override { return "NSCell"; }

protected:
  void dealloc() override;

private:
  std::string mString;
  bool mEditable = false;
  NSFont* mFont = nullptr;            // retained
  NSFormatter* mFormatter = nullptr;  // retained
  NSTextAlignment mAlignment = NSTextAlignmentNatural;
};

class NSTextFieldCell : public NSCell
{
public:
  void setDrawsBackground(bool) {}  // [main-thread] accepted and ignored
  const char* className() const override { return "NSTextFieldCell"; }
};

// A field's delegate hears when an editing ends.
class NSTextFieldDelegate
{
public:
  // [main-thread] The notification's object is the field.
  virtual void controlTextDidEndEditing(NSNotification* notification) = 0;

protected:
  ~NSTextFieldDelegate() = default;
};

class NSTextField : public NSView
{
public:
  // [main-thread] Also gives the field a new editable NSTextFieldCell.
  NSView* initWithFrame(NSRect frame) override;

  // ---- Cell and content (the cell holds them) ---- [main-thread]
  NSCell* cell() const { return mCell; }
  void setCell(NSCell* cell);       // retained; the old cell's text, font and formatter move over
  std::string stringValue() const;  // the edited text while editing
  void setStringValue(const std::string& text);
  void setFont(NSFont* font);
  NSFont* font() const;
  void setAlignment(NSTextAlignment alignment);
  NSTextAlignment alignment() const;
  void setFormatter(NSFormatter* formatter);
  NSFormatter* formatter() const;

  // ---- Appearance ---- [main-thread]
  void setTextColor(NSColor* color);  // retained
  NSColor* textColor() const { return mTextColor; }
  void setBackgroundColor(NSColor* color);  // retained
  NSColor* backgroundColor() const { return mBackgroundColor; }
  void setDrawsBackground(bool draws);
  // Accepted and ignored: no border or focus ring is drawn here.
  void setBordered(bool) {}
  void setFocusRingType(NSFocusRingType) {}
  void setEditable(bool editable);
  bool isEditable() const;
  void setAllowsEditingTextAttributes(bool) {}  // accepted and ignored: the text is plain

  // ---- Delegate and editing ---- [main-thread]
  void setDelegate(NSTextFieldDelegate* delegate) { mDelegate = delegate; }  // not retained
  NSTextFieldDelegate* delegate() const { return mDelegate; }
  NSText* currentEditor() const { return mEditing ? mEditor : nullptr; }  // borrowed
  bool acceptsFirstResponder() override { return isEditable(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void keyDown(NSEvent* event) override;
  void keyUp(NSEvent*) override {}

  // ---- Not platform calls: what typing, pasting and deleting do ---- [main-thread]
  bool compatInsertText(const std::string& text);  // false when not editing or refused
  bool compatDeleteBackward();
  void compatSelectAll();
  bool compatIsEditing() const { return mEditing; }

  const char* className() const override { return "NSTextField"; }

protected:
  void dealloc() override;

private:
  bool Offer(const std::string& candidate, size_t caret);
  void EndEditing();

  NSCell* mCell = nullptr;              // retained
  NSColor* mTextColor = nullptr;        // retained
  NSColor* mBackgroundColor = nullptr;  // retained
  NSTextFieldDelegate* mDelegate = nullptr;
  NSText* mEditor = nullptr;  // retained while editing
  bool mEditing = false;
};
