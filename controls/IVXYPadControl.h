#pragma once
// The vector XY pad: one press and drag sets two parameters at once, value 0 across (left to
// right) and value 1 up (bottom to top), shown as a round handle over cross hairs. Everything
// runs on the main thread.

#include <vector>

#include "IControl.h"
#include "IVectorBase.h"

namespace iplug::igraphics
{

// [main-thread] Two values from one point in the bounds.
class IVXYPadControl : public IControl, public IVectorBase
{
public:
  // paramIdxs: the x and the y parameter.
  IVXYPadControl(const IRECT& bounds, const std::vector<int>& paramIdxs, const char* label,
                 const IVStyle& style, float handleRadius);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override;
  // The point, clamped to the bounds, maps over the whole bounds; a pad without area stores
  // nothing.
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;
  void DrawBody(IGraphics& g) override;
  // pad: the area the handle's centre moves in.
  virtual void DrawHandle(IGraphics& g, const IRECT& pad, const IRECT& handle);
  virtual void DrawTrack(IGraphics& g);

  float mHandleRadius;
  bool mPadPressed = false;
  bool mClipHandle = true;  // the centre reaches the edges; the handle is clipped to the pad
};

}  // namespace iplug::igraphics
