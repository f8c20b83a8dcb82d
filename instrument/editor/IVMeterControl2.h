#pragma once
// The per-group envelope display: the group's current modulation level of the left and right
// lanes (fed by the engine's meter packets) and three draggable markers for the group's envelope
// peak, sustain and idle levels, which are parameters. While the plug-in's lock flags are on,
// dragging sustain moves peak and idle with it. Main thread only.

#include "IVTrackControlBase.h"

class Quillotron;

namespace iplug::igraphics
{

// [main-thread] Values: 0, 1 the levels; 2 peak, 3 sustain, 4 idle.
template <int MAXNC = 5>
class IVMeterControl2 : public IVTrackControlBase
{
public:
  static_assert(MAXNC == 5, "the meter shows two levels and three markers");

  IVMeterControl2(const IRECT& bounds, const char* label, Quillotron* plug, int peakParamIdx,
                  int sustainParamIdx, int idleParamIdx, bool isAmp, const IVStyle& style);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDoubleClicked(float x, float y, const IMouseMod& mod) override;
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  // A meter packet (message tag 0). A packet shorter than 32 bytes or whose first channel would
  // put its three levels outside the values is ignored; levels that are not finite count as 0.
  void OnDelegateMessage(int msgTag, int dataSize, const void* data) override;
  void DrawSelf(IGraphics& g) override;

  float mDownX = 0.f, mDownY = 0.f;
  bool mIsAmp;
  float mAmpLevel = 0.f;
  int mSelected = 0;  // 0 none, 1 peak, 2 sustain, 3 idle
  double mDownValue = 0.0;
  double mDownPeak = 0.0, mDownIdle = 0.0;
  Quillotron* mPlug;  // borrowed, outlives the editor

private:
  int SelectedValue() const { return mSelected + 1; }
  // mSelected set to the marker (0 none), redrawing the handles when it changes.
  void Select(int marker);
};

extern template class IVMeterControl2<5>;

}  // namespace iplug::igraphics
