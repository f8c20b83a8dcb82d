/*
 * Draws value-driven bitmap strips, SVG pictures, filled panels and the window's corner grip, and
 * attaches the backgrounds and the grip to the graphics object. A strip turns its owner's
 * normalized value into a frame number and copies that part of the bitmap, while an SVG may be
 * rendered once into a layer and composited from there. The grip and the graphics object share the
 * resize flag: a press sets it and drawing reads it. Scale changes make the strip fetch its bitmap
 * again and the grip recompute its corner.
 */
#include "IPictureControls.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

// ---- Bitmap strip -------------------------------------------------------------------------------

int IBitmapBase::FrameWidth(const IBitmapHandle& bitmap)
{
  return bitmap.mFramesAreHorizontal ? bitmap.mW / std::max(1, bitmap.mNumFrames) : bitmap.mW;
}

// The frame count is raised to at least 1 before dividing, so a strip with count 0 gives its full
// height instead of a division by zero.
int IBitmapBase::FrameHeight(const IBitmapHandle& bitmap)
{
  return bitmap.mFramesAreHorizontal ? bitmap.mH : bitmap.mH / std::max(1, bitmap.mNumFrames);
}

void IBitmapBase::BlitCurrentFrame(IGraphics& g)
{
  // The owner is a plain pointer that starts out null, so a strip not yet tied to a control draws
  // nothing.
  if (!mStripBitmap.mBitmap || !mFrameOwner)
    return;
  const int n = mStripBitmap.mNumFrames;
  int k = 0;
  // Rounds to the nearest frame: with 5 frames and value 0.4, 4 * 0.4 + 0.5 = 2.1 gives frame 2.
  // The clamp keeps the index inside the strip, and strips with fewer than two frames stay on
  // frame 0.
  if (n >= 2)
    k = std::clamp(static_cast<int>((n - 1) * mFrameOwner->NormalizedValue(0) + 0.5), 0, n - 1);
  const IRECT dest = mFrameOwner->mBounds.GetCentredInside(
      static_cast<float>(FrameWidth(mStripBitmap)), static_cast<float>(FrameHeight(mStripBitmap)));
  const int frames = std::max(1, n);
  // Multiplying before dividing keeps the rounding error from growing along the strip. For width
  // 103, 5 frames and k = 4 the offset is 412 / 5 = 82, where 4 times the truncated frame width of
  // 20 would give 80.
  const int srcX = mStripBitmap.mFramesAreHorizontal ? mStripBitmap.mW * k / frames : 0;
  const int srcY = mStripBitmap.mFramesAreHorizontal ? 0 : mStripBitmap.mH * k / frames;
  g.BlitBitmap(mStripBitmap, dest, srcX, srcY, &mFrameOwner->mBlendSpec);
}

// IControl is built before IBitmapBase, so the bounds are computed from the bitmap argument
// through the static size functions; mStripBitmap does not exist yet at that point.
IBitmapControl::IBitmapControl(float x, float y, const IBitmapHandle& bitmap, int paramIdx,
                               int blendMode)
    : IControl(IRECT::MakeXYWH(x, y, static_cast<float>(FrameWidth(bitmap)),
                               static_cast<float>(FrameHeight(bitmap))),
               paramIdx, nullptr),
      IBitmapBase(bitmap)
{
  // Without this link BlitCurrentFrame returns at once; value, bounds and blend are all read
  // through it.
  mFrameOwner = this;
  mBlendSpec = IBlendSpec(static_cast<EBlendMode>(blendMode), 1.f);
}

void IBitmapControl::OnScaleChanged()
{
  IGraphics* g = GetUI();
  if (!g || !mStripBitmap.mBitmap)
    return;
  // A strip that cannot be fetched again (made from data, or gone from its folder) is kept as it
  // is rather than replaced by nothing.
  IBitmapHandle rescaled = g->FetchBitmapAtScreenScale(mStripBitmap);
  if (rescaled.mBitmap)
    mStripBitmap = rescaled;
}

// ---- SVG ----------------------------------------------------------------------------------------

ISVGControl::ISVGControl(const IRECT& bounds, const ISVGHandle& document, bool cacheInLayer)
    : IControl(bounds, -1, nullptr), mCacheInLayer(cacheInLayer), mDocument(document)
{
}

void ISVGControl::DrawSelf(IGraphics& g)
{
  // A document without size has no scale to fit by.
  if (!mDocument || !(mDocument.W() > 0.f) || !(mDocument.H() > 0.f))
    return;
  if (!mCacheInLayer)
  {
    g.DrawSVGFitted(mDocument, mBounds, &mBlendSpec);
    return;
  }
  // The document is rendered again only when the layer is no longer valid; otherwise the picture
  // from an earlier draw is reused.
  if (!g.IsLayerValid(mRenderLayer))
  {
    g.BeginLayer(this, mBounds, true);
    // No blend goes into the layer, because the compositing step below applies mBlendSpec. Passing
    // it here too would apply it twice.
    g.DrawSVGFitted(mDocument, mBounds, nullptr);
    mRenderLayer = g.FinishLayer();
  }
  g.CompositeLayer(mRenderLayer, &mBlendSpec);
}

// ---- Panel --------------------------------------------------------------------------------------

IPanelControl::IPanelControl(const IRECT& bounds, const IFillPattern& pattern, bool showFrame)
    : IControl(bounds, -1, nullptr), mPanelFill(pattern), mShowFrame(showFrame)
{
}

void IPanelControl::DrawSelf(IGraphics& g)
{
  g.PathStartAt(mBounds.L, mBounds.T);
  g.PathAddLine(mBounds.R, mBounds.T);
  g.PathAddLine(mBounds.R, mBounds.B);
  g.PathAddLine(mBounds.L, mBounds.B);
  g.PathCloseFigure();
  g.FillCurrentPath(mPanelFill, IFillStyle(), nullptr);
  // Stroked after the fill, so the frame lies on top of the pattern.
  if (mShowFrame)
    g.StrokeRect(kColorPaleGrey, mBounds, nullptr, 1.f);
}

// ---- Corner resizer -----------------------------------------------------------------------------

ICornerResizerControl::ICornerResizerControl(const IRECT& editorRect, float size,
                                             const IColor& color, const IColor& hoverColor,
                                             const IColor& dragColor)
    : IControl(IRECT(editorRect.R - 1.f - size, editorRect.B - 1.f - size, editorRect.R - 1.f,
                     editorRect.B - 1.f),
               -1, nullptr),
      mGripSize(size), mInitialEditorRect(editorRect), mGripColor(color),
      mGripHoverColor(hoverColor), mGripDragColor(dragColor)
{
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&)
{
  // The flag lives on the graphics object rather than here, and DrawSelf tests it before the hover
  // state.
  if (IGraphics* g = GetUI())
    g->mCornerResizeActive = true;
}

void ICornerResizerControl::OnMouseDoubleClicked(float, float, const IMouseMod&)
{
  // Goes back to scale 1 as well as to the initial size, whose fractions are cut off by the casts.
  if (IGraphics* g = GetUI())
    g->SetSizeAndScale(static_cast<int>(mInitialEditorRect.W()),
                       static_cast<int>(mInitialEditorRect.H()), 1.f, true);
}

void ICornerResizerControl::OnMouseHover(float x, float y, const IMouseMod& mod)
{
  // The cursor is saved only on the first hover call. Saving it on each one would store the resize
  // shape itself, and leaving the grip could not bring the earlier cursor back.
  if (!mGripHovered)
  {
    if (IGraphics* g = GetUI())
      mSavedCursor = g->ChangeCursorShape(kCursorSizeNWSE);
    mGripHovered = true;
  }
  IControl::OnMouseHover(x, y, mod);
}

void ICornerResizerControl::OnMouseExited()
{
  if (mGripHovered)
  {
    if (IGraphics* g = GetUI())
      g->ChangeCursorShape(mSavedCursor);
  }
  mGripHovered = false;
  IControl::OnMouseExited();
}

void ICornerResizerControl::OnScaleChanged()
{
  IGraphics* g = GetUI();
  if (!g)
    return;
  const float w = static_cast<float>(g->Width());
  const float h = static_cast<float>(g->Height());
  // Dividing by the draw scale cancels the magnification: a grip size of 20 at scale 2 becomes 10
  // units, which still covers 20 on screen.
  const float s = mGripSize / g->GetDrawScale();
  mBounds = IRECT(w - s, h - s, w, h);
  // The hit area has to follow the bounds, or the grip would still react at its old place.
  // mGripHovered is left alone so that a later exit still restores the saved cursor.
  mHitArea = mBounds;
  mHovered = false;
  OnBoundsChanged();
}

void ICornerResizerControl::DrawSelf(IGraphics& g)
{
  const IColor& color =
      g.mCornerResizeActive ? mGripDragColor : (mHovered ? mGripHoverColor : mGripColor);
  // The corners are bottom-left, top-right and bottom-right, so the lower right half of the square
  // is filled.
  g.PaintTriangle(color, mBounds.L, mBounds.B, mBounds.R, mBounds.T, mBounds.R, mBounds.B, nullptr);
}

// ---- Graphics object ----------------------------------------------------------------------------

void IGraphics::AddBackgroundPanel(const IFillPattern& pattern)
{
  auto* panel = new IPanelControl(
      IRECT(0.f, 0.f, static_cast<float>(mEditorWidth), static_cast<float>(mEditorHeight)), pattern,
      false);
  // Lets the mouse pass through a panel that covers the whole editor.
  panel->mMouseTransparent = true;
  AttachBackground(panel, false);
}

void IGraphics::AddBackgroundBitmap(const char* fileName)
{
  AttachBackground(
      new IBitmapControl(0.f, 0.f, FetchBitmap(fileName, 1, false, 0), -1, kSourceOver), true);
}

void IGraphics::AddBackgroundSVG(const char* fileName)
{
  // The last constructor argument turns on layer caching, so the document is not rendered anew on
  // each draw while the layer stays valid.
  AttachBackground(new ISVGControl(IRECT(0.f, 0.f, static_cast<float>(mEditorWidth),
                                         static_cast<float>(mEditorHeight)),
                                   FetchSVG(fileName, "px", 72.f), true),
                   true);
}

void IGraphics::AddCornerResizer(int resizeMode, bool relayoutAfterResize, const IColor& color,
                                 const IColor& hoverColor, const IColor& dragColor, float size)
{
  // Checked before anything is allocated; a second call leaves the existing grip and its settings
  // unchanged.
  if (mResizeHandle)
    return;
  // Attaching places it at the corner (its scale-change call).
  AttachCornerResizer(new ICornerResizerControl(IRECT(0.f, 0.f, static_cast<float>(mEditorWidth),
                                                      static_cast<float>(mEditorHeight)),
                                                size, color, hoverColor, dragColor),
                      resizeMode, relayoutAfterResize);
}

void IGraphics::AttachCornerResizer(ICornerResizerControl* control, int resizeMode,
                                    bool relayoutAfterResize)
{
  // The resize settings are stored only once the control is accepted, so a refused one does not
  // alter the mode in use.
  if (!AttachSpecialControl(ESpecialControl::kCornerResizer, control))
    return;
  mResizeMode = resizeMode;
  mRelayoutAfterResize = relayoutAfterResize;
}

}  // namespace iplug::igraphics
