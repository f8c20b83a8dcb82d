#pragma once
// Controls drawn from SVG documents: a button showing an off and an on document, a knob turning
// one document, a switch showing one document per state and a slider moving a handle document
// along a track document. Input is that of the control bases. Each holds counted references to
// its documents. Everything runs on the main thread.

#include <vector>

#include "IControlBases.h"
#include "ISVGDocument.h"

namespace iplug::igraphics
{

// [main-thread] An off and an on document.
class ISVGButtonControl : public IButtonControlBase
{
public:
  ISVGButtonControl(const IRECT& bounds, IActionFunction action, const ISVGHandle& offSVG,
                    const ISVGHandle& onSVG);

  // The on document above 0.5, else the off one, fitted to the bounds.
  void DrawSelf(IGraphics& g) override;

  ISVGHandle mOffSVG;
  ISVGHandle mOnSVG;
};

// [main-thread] One document turned by the value.
class ISVGKnobControl : public IKnobControlBase
{
public:
  // Dragged vertically with gearing 4, the pointer hidden meanwhile.
  ISVGKnobControl(const IRECT& bounds, const ISVGHandle& svg, int paramIdx);

  // The document at the bounds' size, turned from mStartAngle at 0 to mEndAngle at 1.
  void DrawSelf(IGraphics& g) override;
  // [main-thread] Replaces the document and redraws.
  void SetSVG(const ISVGHandle& svg);

  ISVGHandle mSVG;
  float mStartAngle = -135.f;
  float mEndAngle = 135.f;
};

// [main-thread] One document per state.
class ISVGSwitchControl : public ISwitchControlBase
{
public:
  // One state per document.
  ISVGSwitchControl(const IRECT& bounds, const std::vector<ISVGHandle>& svgs, int paramIdx,
                    IActionFunction action);

  // The document of the current state fitted to the bounds; a state past the last document
  // (a parameter with more states) shows the last one.
  void DrawSelf(IGraphics& g) override;

  std::vector<ISVGHandle> mSVGs;
};

// [main-thread] A handle document moved along a track document.
class ISVGSliderControl : public ISliderControlBase
{
public:
  ISVGSliderControl(const IRECT& bounds, const ISVGHandle& handleSVG, const ISVGHandle& trackSVG,
                    int paramIdx, EDirection dir, double gearing);

  // Sizes the track and handle by the documents' proportions; without two documents of some
  // size there is nothing to lay out (and nothing is drawn).
  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;
  // [main-thread] The handle's rectangle at value (a negative value: the current value 0).
  IRECT GetHandleBounds(double value = -1.0) const;

  IRECT mTrackBounds;
  IRECT mHandleBounds;  // at value 1
  ISVGHandle mHandleSVG;
  ISVGHandle mTrackSVG;

private:
  bool HasDocuments() const;
};

}  // namespace iplug::igraphics
