/*
 * Shows a control's value in a callout beside it and fades the callout in and out. The two actions
 * at the end of a control's event path format the linked parameter's value and pass it to
 * ShowValueBubble, which chooses one of the attached bubbles and calls its PresentAt to measure,
 * place and reveal it. From there mFadeState drives everything: FadeStep moves it from hidden
 * through fading in, shown and fading out back to hidden, while StartFade and StartHold set the
 * length of each stretch. The touch a bubble follows stays with it until it is hidden, so one
 * touch keeps updating the same bubble.
 */
#include "IBubbleControl.h"

#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug::igraphics
{

namespace
{
// Used for both fades, and also for each further wait while the caller is still held.
constexpr int kFadeMs = 200;
constexpr int kHoldMs = 1000;
}  // namespace

IBubbleControl::IBubbleControl(const IText& text, const IColor& fill, const IColor& stroke,
                               float roundness)
    : IControl(IRECT(), -1, StartFade), mBubbleRoundness(roundness), mBubbleFill(fill),
      mBubbleStroke(stroke)
{
  mIsHidden = true;
  mMouseTransparent = true;
  mTextStyle = text;
  // This hook also follows the end of the fade-out, which is why StartHold checks the state before
  // it starts anything.
  mOnAnimationEnd = StartHold;
}

void IBubbleControl::MeasureBubbleText(const char* text, IRECT& r)
{
  if (IGraphics* g = GetUI())
    g->MeasureTextBounds(mTextStyle, text, r);
}

void IBubbleControl::PresentAt(IControl* caller, const char* text, int orientation,
                               uint64_t touchId, float x, float y, const IRECT& minimumContent)
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  // A width of 0 means that no area has been set, and the whole graphics area is taken. Once it
  // has a width, later calls keep it.
  if (mAllowedArea.W() == 0.f)
    mAllowedArea = IRECT(0.f, 0.f, static_cast<float>(g->Width()), static_cast<float>(g->Height()));
  mBubbleOrientation = orientation;
  mFollowedTouch = touchId;
  mBubbleText.Set(text ? text : "");

  IRECT r;
  MeasureBubbleText(mBubbleText.Get(), r);
  // The minimum only enlarges: a text of 30 by 12 with a minimum of 50 by 30 is laid out as 50 by
  // 30, so short values do not make the bubble change size.
  if (!minimumContent.Empty())
  {
    r.R = r.L + std::max(r.W(), minimumContent.W());
    r.B = r.T + std::max(r.H(), minimumContent.H());
  }
  const float m = mShadowMargin;
  const float p = mTextPadding;
  // The padding widens the bubble but adds nothing to its height. With padding 2 and margin 4,
  // content of 50 by 30 gives 62 by 38.
  const float width = r.W() + 2.f * (p + m);
  const float height = r.H() + 2.f * m;
  IRECT bubble(x, y - height / 2.f, x + width, y + height / 2.f);

  // Without a caller the anchor point serves as an empty rectangle, so the flips below still have
  // something to work from.
  const IRECT callerBounds = caller ? caller->mBounds : IRECT(x, y, x, y);
  if (orientation == kAlongX)
  {
    // The bubble starts at the anchor and goes right. If it would come closer to the area's right
    // edge than padding plus margin, it moves to the caller's left side and its pointer changes
    // from the left side (3) to the right (1).
    if (bubble.R > mAllowedArea.R - p - m)
    {
      bubble = IRECT(callerBounds.L - width, bubble.T, callerBounds.L, bubble.B);
      mArrowSide = 1;
    }
    else
    {
      mArrowSide = 3;
    }
  }
  else
  {
    bubble = IRECT(x - width / 2.f, y - height, x + width / 2.f, y);
    if (bubble.T < mAllowedArea.T)
    {
      // Moves the bubble from above the caller to below it, given that y is the caller's top. For
      // a caller from 10 to 50 and a bubble 38 high, the top goes from -28 by 78 to 50, the
      // caller's bottom edge.
      bubble.Translate(0.f, callerBounds.H() + height);
      mArrowSide = 0;
    }
    else
    {
      mArrowSide = 2;
    }
  }

  mBubbleRect = bubble;
  // The union keeps the previous position inside the bounds, so that it is repainted too when the
  // bubble moves with the same caller.
  mBounds = mBounds.Union(mBubbleRect);
  mHovered = false;
  OnBoundsChanged();

  // A bubble already in view keeps its running animation and only changes its text and place, so a
  // stream of new values does not restart the fade.
  if (mFadeState == kHidden)
  {
    mIsHidden = false;
    mFadeState = kFadingIn;
    MarkDirty(true, -1);
  }
  if (caller != mBubbleCaller)
  {
    // The old position must be repainted by whatever lies under it.
    mBounds = mBubbleRect;
    g->ForAllControls([](IControl* c) { c->MarkDirty(false, -1); });
  }
  mBubbleCaller = caller;
}

// ---- Fading -------------------------------------------------------------------------------------

void IBubbleControl::StartFade(IControl* control)
{
  control->mAnimationStep = FadeStep;
  control->SetAnimationTiming(kFadeMs);
}

void IBubbleControl::StartHold(IControl* control)
{
  auto* bubble = static_cast<IBubbleControl*>(control);
  if (bubble->mFadeState != kShown)
    return;
  control->mAnimationStep = FadeStep;
  control->SetAnimationTiming(kHoldMs);
}

void IBubbleControl::FadeStep(IControl* control)
{
  auto* bubble = static_cast<IBubbleControl*>(control);
  const double p = control->AnimationElapsedFraction();
  const float maxOpacity = bubble->mMaxOpacity;
  float& opacity = bubble->mBubbleBlend.mWeight;
  // The state moves on only once the time has run out; until then each call just sets the opacity
  // for the current phase.
  if (p <= 1.0)
  {
    if (bubble->mFadeState == kFadingIn)
      opacity = static_cast<float>(p) * maxOpacity;
    else if (bubble->mFadeState == kShown)
      opacity = maxOpacity;
    else if (bubble->mFadeState == kFadingOut)
      opacity = static_cast<float>(1.0 - p) * maxOpacity;
    return;
  }
  switch (bubble->mFadeState)
  {
    case kFadingIn:
      opacity = maxOpacity;
      // Must be set before the animation finishes: StartHold does nothing unless it finds kShown,
      // and the bubble would then have no hold time.
      bubble->mFadeState = kShown;
      control->FinishAnimation();
      break;
    case kShown:
    {
      IGraphics* g = control->GetUI();
      // Neither branch finishes the animation, because MarkDirty with true begins the next stretch
      // through StartFade. The bubble thus stays up as long as its caller is captured.
      if (g && g->ControlIsCaptured(bubble->mBubbleCaller))
      {
        control->MarkDirty(true, -1);  // another 200 ms while the caller is held
      }
      else
      {
        opacity = maxOpacity;
        bubble->mFadeState = kFadingOut;
        control->MarkDirty(true, -1);
      }
      break;
    }
    case kFadingOut:
      opacity = 0.f;
      control->mIsHidden = true;
      bubble->mFadeState = kHidden;
      // Clearing the touch ends the match in ShowValueBubble, so the bubble is no longer tied to
      // it. The redraw that follows passes false, since running the action would start another
      // animation.
      bubble->mFollowedTouch = 0;
      control->MarkDirty(false, -1);
      control->FinishAnimation();
      break;
    default:
      control->FinishAnimation();
      break;
  }
}

// ---- Drawing ------------------------------------------------------------------------------------

void IBubbleControl::DrawSelf(IGraphics& g)
{
  // The body leaves the margin free on each side for the shadow; the pointer is drawn outwards
  // from the body.
  const IRECT body = mBubbleRect.GetPadded(-mShadowMargin);
  g.DrawQuickShadow(body, mBubbleRect, 2.f, mBubbleRoundness, 10.f, &mBubbleBlend);
  PaintBody(g, body);
  PaintText(g, body);
}

void IBubbleControl::PaintBody(IGraphics& g, const IRECT& b)
{
  const float rho = mBubbleRoundness;
  const float c = mPointerLength;
  const float mx = b.MW();
  const float my = b.MH();
  // The outline runs clockwise from the left side, below the top-left corner. Arc angles count
  // clockwise from straight up, so that corner goes from 270 to 360. The pointer's side is 0 for
  // top, 1 right, 2 bottom and 3 left, and its three points must come between the two corners of
  // that side.
  g.PathStartAt(b.L, b.T + rho);
  g.PathAddArc(b.L + rho, b.T + rho, rho, 270.f, 360.f);
  if (mArrowSide == 0)
  {
    g.PathAddLine(mx - c / 2.f, b.T);
    g.PathAddLine(mx, b.T - c);
    g.PathAddLine(mx + c / 2.f, b.T);
  }
  g.PathAddArc(b.R - rho, b.T + rho, rho, 0.f, 90.f);
  if (mArrowSide == 1)
  {
    g.PathAddLine(b.R, my - c / 2.f);
    g.PathAddLine(b.R + c, my);
    g.PathAddLine(b.R, my + c / 2.f);
  }
  g.PathAddArc(b.R - rho, b.B - rho, rho, 90.f, 180.f);
  // The bottom and left sides are travelled backwards: the callout still leaves and rejoins the
  // edge c/2 either side of its middle.
  if (mArrowSide == 2)
  {
    g.PathAddLine(mx + c / 2.f, b.B);
    g.PathAddLine(mx, b.B + c);
    g.PathAddLine(mx - c / 2.f, b.B);
  }
  g.PathAddArc(b.L + rho, b.B - rho, rho, 180.f, 270.f);
  if (mArrowSide == 3)
  {
    g.PathAddLine(b.L, my + c / 2.f);
    g.PathAddLine(b.L - c, my);
    g.PathAddLine(b.L, my - c / 2.f);
  }
  g.PathCloseFigure();
  IFillStyle fill;
  // Filling would otherwise use up the path, and the stroke below needs the same outline.
  fill.mPreserve = true;
  g.FillCurrentPath(IFillPattern(mBubbleFill), fill, &mBubbleBlend);
  g.StrokeCurrentPath(IFillPattern(mBubbleStroke), mStrokeWidth, IStrokeStyle(), &mBubbleBlend);
}

void IBubbleControl::PaintText(IGraphics& g, const IRECT& body)
{
  if (mBubbleText.GetLength() > 0)
    g.PlatformDrawText(mTextStyle, mBubbleText.Get(), body, &mBubbleBlend);
}

// ---- Actions ------------------------------------------------------------------------------------

namespace
{
void ShowBubbleOfValue(IControl* control, EDirection direction, float x, float y)
{
  const IParam* param = control->LinkedParam(0);
  IGraphics* g = control->GetUI();
  if (!param || !g)
    return;
  WDL_StringBuf text;
  param->WriteValueTextWithLabel(text);
  g->ShowValueBubble(control, text.Get(), direction, x, y, IRECT(0.f, 0.f, 50.f, 30.f));
}
}  // namespace

void BubbleRightAction(IControl* control)
{
  const IRECT& b = control->mBounds;
  ShowBubbleOfValue(control, kAlongX, b.R, b.MH());
}

void BubbleAboveAction(IControl* control)
{
  const IRECT& b = control->mBounds;
  // The top edge is needed as the anchor: PresentAt adds the caller's height to it when the bubble
  // has to go below.
  ShowBubbleOfValue(control, kAlongY, b.MW(), b.T);
}

// ---- Graphics object ----------------------------------------------------------------------------

void IGraphics::AddBubble(const IText& text)
{
  AttachBubble(new IBubbleControl(text, kColorWhite, kColorBlack, 5.f));
}

void IGraphics::ShowValueBubble(IControl* caller, const char* text, EDirection direction,
                                float anchorX, float anchorY, IRECT minimumContentBounds)
{
  const int n = mValueBubbles.GetSize();
  if (n == 0)
    return;
  IBubbleControl* bubble = nullptr;
  uint64_t touchId = 0;
  if (!mMultiTouchEnabled)
  {
    // With a single pointer only the first bubble is used, and the touch id stays 0.
    bubble = dynamic_cast<IBubbleControl*>(mValueBubbles.Get(0));
  }
  else
  {
    int holds = 0;
    for (const auto& [id, control] : mCapturedControls)
    {
      if (control == caller)
      {
        touchId = id;
        ++holds;
      }
    }
    // A bubble follows one touch, so nothing is shown when the caller is held by none or by
    // several.
    if (holds != 1)
      return;
    for (int i = 0; i < n && !bubble; ++i)
    {
      auto* candidate = dynamic_cast<IBubbleControl*>(mValueBubbles.Get(i));
      if (candidate && candidate->mFollowedTouch == touchId)
        bubble = candidate;
    }
    if (!bubble)
    {
      // Shared by every editor of the process: bubbles are taken in turn.
      static int sNextBubble = 0;
      // The remainder is taken on reading as well, because the counter may come from an editor
      // with more bubbles: a counter of 4 with three bubbles picks index 1 and leaves 2 for the
      // next turn.
      bubble = dynamic_cast<IBubbleControl*>(mValueBubbles.Get(sNextBubble % n));
      sNextBubble = (sNextBubble + 1) % n;
    }
  }
  if (bubble)
    bubble->PresentAt(caller, text, direction, touchId, anchorX, anchorY, minimumContentBounds);
}

}  // namespace iplug::igraphics
