#pragma once
// The vector knob: a circular body with a value arc around it and a pointer, dragged along one
// axis with gearing (IKnobControlBase), with a label above and a value box below. Everything runs
// on the main thread.

#include "IControlBases.h"
#include "IVValueControl.h"

namespace iplug::igraphics
{

// [main-thread] A knob with a value arc and a pointer.
class IVKnobControl : public IVValueControl<IKnobControlBase>
{
public:
  // Angles in degrees, 0 up and clockwise: the pointer at value 0 and 1, and where the arc starts.
  IVKnobControl(const IRECT& bounds, int paramIdx, const char* label, const IVStyle& style,
                bool valueIsEditable, bool valueInWidget, float sweepStart, float sweepEnd,
                float sweepOrigin, EDirection direction, double gearing, float trackSize);
  IVKnobControl(const IRECT& bounds, IActionFunction action, const char* label,
                const IVStyle& style, bool valueIsEditable, bool valueInWidget, float sweepStart,
                float sweepEnd, float sweepOrigin, EDirection direction, double gearing,
                float trackSize);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnBoundsChanged() override;
  // Half the widget's height tall (or its width over two), so the drag is short and even.
  IRECT DragBounds() const override;
  void DrawBody(IGraphics& g) override;
  virtual void DrawValueArc(IGraphics& g, float angle, float cx, float cy, float radius);
  virtual void DrawNeedle(IGraphics& g, float angle, float cx, float cy, float radius);

  float mHandleGap = 4.f;
  float mNeedleStart = 0.1f;  // fractions of the body's radius
  float mNeedleEnd = 1.f;
  float mNeedleWidth = 2.5f;
  float mSweepStart;
  float mSweepEnd;
  float mSweepOrigin;
};

}  // namespace iplug::igraphics
