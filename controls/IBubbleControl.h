#pragma once
// The value bubble: a speech bubble with a text beside (or above) a control, which fades in over
// 200 ms, holds for 1000 ms (longer while its caller is still held by the pointer) and fades out.
// The graphics object owns its bubbles outside the control list and shows them through
// IGraphics::ShowValueBubble. Everything runs on the main thread.

#include "IControl.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

// [main-thread] The bubble itself.
class IBubbleControl : public IControl
{
public:
  // Fade states.
  enum EFadeState : int32_t
  {
    kHidden = 0,
    kFadingIn = 1,
    kShown = 2,
    kFadingOut = 3,
  };

  IBubbleControl(const IText& text, const IColor& fill, const IColor& stroke, float roundness);

  // [main-thread] Places the bubble for caller at (x, y) inside the allowed area, shows it and
  // starts the fade in when hidden; orientation kAlongX sits beside the point, else above it.
  void PresentAt(IControl* caller, const char* text, int orientation, uint64_t touchId, float x,
                 float y, const IRECT& minimumContent);

  void DrawSelf(IGraphics& g) override;
  virtual void PaintText(IGraphics& g, const IRECT& body);
  virtual void PaintBody(IGraphics& g, const IRECT& body);
  virtual void MeasureBubbleText(const char* text, IRECT& r);

  uint64_t mFollowedTouch = 0;
  int32_t mBubbleOrientation = kAlongX;
  IRECT mAllowedArea;
  IRECT mBubbleRect;
  IControl* mBubbleCaller = nullptr;  // borrowed; only compared once it may be gone
  int32_t mArrowSide = 3;             // 0 top, 1 right, 2 bottom, 3 left
  WDL_StringBuf mBubbleText;
  IBlendSpec mBubbleBlend{kSourceOver, 0.f};  // the weight is the current opacity
  float mBubbleRoundness;
  float mShadowMargin = 10.f;
  float mPointerLength = 10.f;
  float mMaxOpacity = 0.95f;
  float mStrokeWidth = 2.f;
  float mTextPadding = 5.f;
  IColor mBubbleFill;
  IColor mBubbleStroke;
  int32_t mFadeState = kHidden;

private:
  static void StartFade(IControl* control);  // the action: a 200 ms fade step
  static void StartHold(IControl* control);  // the animation end: 1000 ms once shown
  static void FadeStep(IControl* control);
};

// ---- Ready-made bubble actions ---------------------------------------------------------------
// [main-thread] The display text (with unit) of value 0's parameter in a bubble beside or above
// the control; nothing for an unbound control.
void BubbleRightAction(IControl* control);
void BubbleAboveAction(IControl* control);

}  // namespace iplug::igraphics
