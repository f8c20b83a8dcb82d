#pragma once
// The native text field over the control being edited: a field whose cell centres its text
// vertically, and a formatter that limits the characters, length and value that may be typed.
// All three are registered with the class registry under their names. Every call [main-thread].

#include <string>

#include "AppKit.h"
#include "NSString.h"

namespace iplug::igraphics
{

class IGraphicsTextField : public NSTextField
{
public:
  static constexpr const char* kClassName = "IGraphicsTextField_vQuillotron_au";
  // The field editor's insertion point takes the field's text colour.
  bool becomeFirstResponder() override;
  const char* className() const override { return kClassName; }
};

class IGraphicsTextFieldCell : public NSTextFieldCell
{
public:
  static constexpr const char* kClassName = "IGraphicsTextFieldCell_vQuillotron_au";
  // Centred vertically unless the field editor is placing itself.
  NSRect drawingRectForBounds(NSRect rect) override;
  void selectWithFrame(NSRect rect, NSView* controlView, NSText* editor, NSObject* delegate,
                       NSInteger start, NSInteger length) override;
  void editWithFrame(NSRect rect, NSView* controlView, NSText* editor, NSObject* delegate,
                     NSEvent* event) override;
  const char* className() const override { return kClassName; }

private:
  bool mIsEditingOrSelecting = false;
};

class IGraphicsFormatter : public NSFormatter
{
public:
  static constexpr const char* kClassName = "IGraphicsFormatter_vQuillotron_au";
  bool isPartialStringValid(const std::string& partial, std::optional<std::string>* newString,
                            std::string* error) override;
  void setAcceptableCharacterSet(NSCharacterSet* set)
  {
    compat::SetRetained(filterCharacterSet, set);
  }
  void setMaximumLength(int length) { maxLength = length; }
  void setMaximumValue(int value) { maxValue = value; }
  std::optional<std::string>
  stringForObjectValue(const std::optional<std::string>& object) override;
  bool getObjectValue(std::optional<std::string>& object, const std::string& string,
                      std::string* error) override;
  const char* className() const override { return kClassName; }

protected:
  void dealloc() override;

private:
  NSCharacterSet* filterCharacterSet = nullptr;  // retained; null accepts any
  int maxLength = 0;                             // characters; 0: no limit
  int maxValue = 0;                              // 0: no limit
};

}  // namespace iplug::igraphics
