#pragma once
// The vector label, button and switch controls: a styled label, a momentary button, a switch that
// a click advances (with a toggle, a slide switch whose handle glides, and rows of tabs or radio
// buttons). They draw through IVectorBase and take their input from the control bases.
// Everything runs on the main thread.

#include <vector>

#include "IControlBases.h"
#include "ITextControls.h"
#include "IVectorBase.h"
#include "WDLPointerList.h"

namespace iplug::igraphics
{

// [main-thread] A text in the value style, with shadow and frame from the style.
class IVLabelControl : public ITextControl, public IVectorBase
{
public:
  IVLabelControl(const IRECT& bounds, const char* text, const IVStyle& style);

  void DrawSelf(IGraphics& g) override;
};

// [main-thread] One button shape, pressed while value 0 is not 0.
class IVButtonControl : public IButtonControlBase, public IVectorBase
{
public:
  IVButtonControl(const IRECT& bounds, IActionFunction action, const char* label,
                  const IVStyle& style, bool labelInButton, bool valueInButton, int shape);

  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;
  bool HitTest(float x, float y) const override { return mWidgetRect.Contains(x, y); }
  void DrawBody(IGraphics& g) override;
};

// [main-thread] One button shape, pressed while the mouse is down; the value text is the
// parameter's.
class IVSwitchControl : public ISwitchControlBase, public IVectorBase
{
public:
  // The state count comes from the parameter when attached.
  IVSwitchControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                  bool valueInButton);
  IVSwitchControl(const IRECT& bounds, IActionFunction action, const char* label,
                  const IVStyle& style, int numStates, bool valueInButton);

  void OnMouseExited() override;
  void OnBoundsChanged() override;
  void OnPrepare() override;
  void DrawSelf(IGraphics& g) override;
  bool HitTest(float x, float y) const override { return mWidgetRect.Contains(x, y); }
  // The base commit, then the value text from the bound parameter.
  void MarkDirty(bool triggerAction, int valIdx = -1) override;
  void DrawBody(IGraphics& g) override;

private:
  void InitStyle(const char* label, bool valueInButton);
};

// [main-thread] Two states shown as off and on texts.
class IVToggleControl : public IVSwitchControl
{
public:
  IVToggleControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                  const char* offText, const char* onText);
  IVToggleControl(const IRECT& bounds, IActionFunction action, const char* label,
                  const IVStyle& style, const char* offText, const char* onText, bool initialValue);

  void DrawBody(IGraphics& g) override;
  // The on text above 0.5, else the off text, whether or not the style shows values.
  void DrawValueText(IGraphics& g, bool mouseOver) override;

  WDL_StringBuf mTextWhenOff;
  WDL_StringBuf mTextWhenOn;
};

// [main-thread] A handle that glides over 100 ms to the next of n positions.
class IVSlideSwitchControl : public IVSwitchControl
{
public:
  IVSlideSwitchControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                       bool valueInButton, EDirection direction);
  // initialState is a state index; the caller's action runs when the handle has arrived.
  IVSlideSwitchControl(const IRECT& bounds, IActionFunction action, const char* label,
                       const IVStyle& style, bool valueInButton, EDirection direction,
                       int numStates, int initialState);

  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;
  // A value from elsewhere (host, preset) moves the handle at once; a click's glide is left alone.
  void MarkDirty(bool triggerAction, int valIdx = -1) override;
  void FinishAnimation() override;
  void DrawBody(IGraphics& g) override;
  virtual void PaintSlideTrack(IGraphics& g, const IRECT& rect);

  IRECT mHandleStartRect;
  IRECT mHandleEndRect;
  IRECT mHandleRect;
  EDirection mSlideDirection;

private:
  // The handle at the current state, its end at the next one (the state a click selects).
  void PlaceHandle();
  static void SlideAction(IControl* control);
  static void SlideStep(IControl* control);
};

// [main-thread] A row or column of tabs, one per state.
class IVTabSwitchControl : public ISwitchControlBase, public IVectorBase
{
public:
  IVTabSwitchControl(const IRECT& bounds, int paramIdx, const std::vector<const char*>& texts,
                     const char* label, const IVStyle& style, int shape, EDirection direction);
  IVTabSwitchControl(const IRECT& bounds, IActionFunction action,
                     const std::vector<const char*>& texts, const char* label, const IVStyle& style,
                     int shape, EDirection direction);
  ~IVTabSwitchControl() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  void OnBoundsChanged() override;
  void OnPrepare() override;
  void DrawSelf(IGraphics& g) override;
  bool HitTest(float x, float y) const override { return TabIndexAt(x, y) != -1; }
  void DrawBody(IGraphics& g) override;
  // position: 0 first, 1 middle, 2 last.
  virtual void DrawTabButton(IGraphics& g, const IRECT& rect, bool pressed, bool mouseOver,
                             int position, bool disabled);
  // [main-thread] The first tab holding the point (half-open), -1 for none.
  virtual int TabIndexAt(float x, float y) const;

  // [main-thread] The text of the selected tab, "" without one.
  const char* SelectedLabel() const;

  int32_t mHoverTab = -1;
  WDL_TypedBuf<IRECT> mTabRects;
  WDL_PointerList<WDL_StringBuf> mTabTexts;  // owned
  EDirection mTabDirection;

protected:
  const char* TabText(int index) const;  // null without one

private:
  void Init(const std::vector<const char*>& texts, const char* label, int shape);
};

// [main-thread] A column or row of small buttons with their texts beside them.
class IVRadioButtonControl : public IVTabSwitchControl
{
public:
  IVRadioButtonControl(const IRECT& bounds, int paramIdx, const std::vector<const char*>& texts,
                       const char* label, const IVStyle& style, int shape, EDirection direction,
                       float buttonSize);
  IVRadioButtonControl(const IRECT& bounds, IActionFunction action,
                       const std::vector<const char*>& texts, const char* label,
                       const IVStyle& style, int shape, EDirection direction, float buttonSize);

  void DrawBody(IGraphics& g) override;
  int TabIndexAt(float x, float y) const override;

  float mRadioSize;
  float mRadioColumnWidth;
  bool mRadioOnlyHit = false;

private:
  void Init();
};

}  // namespace iplug::igraphics
