#pragma once
// The vector group: a rounded frame around a named group of other controls (or given bounds),
// with its label set into a gap of the frame's top edge. It ignores the mouse. Everything runs on
// the main thread.

#include "IControl.h"
#include "IVectorBase.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

// [main-thread] A labelled frame around a group of controls.
class IVGroupControl : public IControl, public IVectorBase
{
public:
  // A frame of fixed bounds; labelOffset: from the frame's corner to the label's gap.
  IVGroupControl(const IRECT& bounds, const char* label, const IVStyle& style, float labelOffset);
  // A frame around the controls of groupName, padded, placed when attached.
  IVGroupControl(const char* groupName, const char* label, const IVStyle& style, float padLeft,
                 float padTop, float padRight, float padBottom);

  void OnBoundsChanged() override;
  void OnPrepare() override;
  void DrawSelf(IGraphics& g) override;
  void DrawBody(IGraphics& g) override;

  // [main-thread] Bounds around the union of the group's listed controls (this one excepted),
  // padded. Before attaching it only remembers the group.
  void SetBoundsBasedOnGroup(const char* groupName, float padLeft, float padTop, float padRight,
                             float padBottom);

  WDL_StringBuf mSurroundedGroup;
  float mPadLeft = 0.f;
  float mPadTop = 0.f;
  float mPadRight = 0.f;
  float mPadBottom = 0.f;
  float mLabelOffset;
  float mLabelPadding = 10.f;
};

}  // namespace iplug::igraphics
