// Dirty tracking and frame drawing: which controls need drawing, the frame of dirty rectangles,
// each control clipped to its padded bounds, and the frame-time samples.

#include "CFRunLoop.h"
#include "IControl.h"
#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
// Added on every side of a control's bounds, so antialiased edges just outside them are redrawn.
constexpr float kDirtyMargin = 0.75f;
}  // namespace

bool IGraphics::IsDirty(IRECTList& rects)
{
  if (mDisplayTick)
    mDisplayTick();
  ForAllControls(
      [](IControl* c)
      {
        if (c->mAnimationStep)
        {
          // Copied: the step may finish the animation and so destroy the function it runs in.
          IAnimationFunction step = c->mAnimationStep;
          step(c);
        }
      });
  bool dirty = false;
  ForAllControls(
      [&](IControl* c)
      {
        if (c->NeedsRedraw())
        {
          rects.Add(c->mBounds.GetPadded(kDirtyMargin));
          dirty = true;
        }
      });
  return dirty;
}

void IGraphics::DrawDirtyRects(IRECTList& rects)
{
  if (rects.Size() == 0)
    return;
  const float scale = CombinedPixelScale();
  StartFrame(scale);
  if (mDrawUnionOnly)
  {
    Draw(rects.Bounds().GetPixelAligned(scale), scale);
  }
  else
  {
    rects.PixelAlign(scale);
    rects.Optimize();
    for (int i = 0; i < rects.Size(); ++i)
      Draw(rects.Get(i), scale);
  }
  FinishFrame();
}

void IGraphics::Draw(const IRECT& area, float scale)
{
  ForAllControls([&](IControl* c) { DrawControl(c, area, scale); });
}

void IGraphics::DrawControl(IControl* control, const IRECT& area, float scale)
{
  if (control->mIsHidden && control != mControlList.Get(0))
    return;
  const IRECT clip = control->mBounds.GetPadded(kDirtyMargin).GetPixelAligned(scale);
  const IRECT region = area.Intersect(clip);
  if (region.W() <= 0.f || region.H() <= 0.f)
    return;
  PrepareRegion(region);
  control->DrawSelf(*this);
  AfterControlDrawn(region);
}

void IGraphics::PrepareRegion(const IRECT& region)
{
  mMatrixStack.clear();
  mCurrentMatrix = IAffineTransform();
  ApplyTransform(mCurrentMatrix);
  PathReset();
  SetClipRect(region);
  mClipArea = region;
}

void IGraphics::StartFrame(float)
{
  IFrameTimeRing* ring = mFrameTimeRing ? mFrameTimeRing() : nullptr;
  if (!ring)
    return;
  // One start for the process, taken at the first frame that has a display.
  static const double sStartMs = CFCompatSteadyMilliseconds();
  const double t = (CFCompatSteadyMilliseconds() - sStartMs) / 1000.0;
  // A new display (or a new editor) starts from now, not from the previous editor's last frame.
  if (ring != mLastFrameRing)
  {
    mLastFrameRing = ring;
    mLastFrameTime = t;
  }
  ring->mWriteIndex = (ring->mWriteIndex + 1) % IFrameTimeRing::kSize;
  ring->mSamples[ring->mWriteIndex] = static_cast<float>(t - mLastFrameTime);
  mLastFrameTime = t;
}

}  // namespace iplug::igraphics
