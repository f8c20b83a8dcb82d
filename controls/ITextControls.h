#pragma once
// Text controls: the plain label ITextControl and its four stock extensions, a link, a two-state
// text toggle, a caption showing its parameter's value, and a layout placeholder. Everything runs
// on the main thread.

#include "IControl.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

// [main-thread] A text drawn in a style over a background colour; ignores the mouse.
class ITextControl : public IControl
{
public:
  ITextControl(const IRECT& bounds, const char* text, const IText& style, const IColor& background,
               bool sizeToText);

  void OnPrepare() override;
  void DrawSelf(IGraphics& g) override;

  // [main-thread] Nothing happens for the current text; a fitted label is refitted once attached.
  virtual void ReplaceText(const char* text);
  // [main-thread] At most maxLength characters; the bounds are not refitted.
  virtual void FormatText(int maxLength, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  virtual void EmptyText() { ReplaceText(""); }

  WDL_StringBuf mText;
  IColor mBackground;
  bool mFitToText;

protected:
  // Bounds and hit area to the measured text, on the old centre; needs the graphics object.
  void FitToText();
};

// [main-thread] A clickable, underlined link; its colour says hovered, visited or neither.
class IURLControl : public ITextControl
{
public:
  IURLControl(const IRECT& bounds, const char* text, const char* url, const IText& style,
              const IColor& background, const IColor& mouseOverColor, const IColor& clickedColor);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  void DrawSelf(IGraphics& g) override;
  void SetTextStyle(const IText& style) override;

  WDL_StringBuf mLinkTarget;
  IColor mPlainColor;
  IColor mHoverColor;
  IColor mVisitedColor;
  bool mVisited = false;
};

// [main-thread] Two states shown as two texts; a click flips the value.
class ITextToggleControl : public ITextControl
{
public:
  ITextToggleControl(const IRECT& bounds, int paramIdx, const char* offText, const char* onText,
                     const IText& style, const IColor& background);
  ITextToggleControl(const IRECT& bounds, IActionFunction action, const char* offText,
                     const char* onText, const IText& style, const IColor& background);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  // Chooses the text for the value (on above 0.5), then the base commit.
  void MarkDirty(bool triggerAction, int valIdx = -1) override;

  WDL_StringBuf mTextWhenOff;
  WDL_StringBuf mTextWhenOn;
};

// [main-thread] The live display text of a parameter, with a drop-down mark for enumerations; a
// click prompts for a value.
class ICaptionControl : public ITextControl
{
public:
  ICaptionControl(const IRECT& bounds, int paramIdx, const IText& style, const IColor& background,
                  bool showParamLabel);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;

  bool mAppendUnit;
  IColor mMarkColor = kColorBlack;
  IColor mMarkHoverColor = kColorWhite;
  IRECT mMarkRect;  // zero width: no mark
};

// [main-thread] Shows its own position and size and an editable caption, for laying out editors.
class PlaceHolder : public ITextControl
{
public:
  PlaceHolder(const IRECT& bounds, const char* caption);

  void OnMouseDoubleClicked(float x, float y, const IMouseMod& mod) override;
  void OnBoundsChanged() override;
  void OnTextEntryDone(const char* text, int valIdx) override;
  void DrawSelf(IGraphics& g) override;

  IRECT mCaptionRect;
  WDL_StringBuf mPositionText;
  WDL_StringBuf mWidthText;
  WDL_StringBuf mHeightText;
  IText mPositionStyle = kTextDefault.WithAlign(kAlignNear);
  IText mWidthStyle = kTextDefault;
  IText mHeightStyle;

private:
  // The text measured in style, its box moved to (x, y) and painted, then the text at that point.
  void DrawBoxedText(IGraphics& g, const IText& style, const WDL_StringBuf& text, float x, float y,
                     const IBlendSpec& boxBlend);
};

}  // namespace iplug::igraphics
