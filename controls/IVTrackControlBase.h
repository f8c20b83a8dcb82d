#pragma once
// Vector controls that show several values side by side as tracks: one track per value (each
// value may be bound to a parameter), laid out along a direction, optionally in steps, with
// names, a fill from a baseline to the value and a marker at the value end. The range slider
// puts all its values on one track as handles that cannot cross. Everything runs on the main
// thread.

#include <vector>

#include "IControl.h"
#include "IVectorBase.h"
#include "WDLHeapBuf.h"
#include "WDLPointerList.h"

namespace iplug::igraphics
{

// [main-thread] Tracks laid out over the widget; subclasses draw.
class IVTrackControlBase : public IControl, public IVectorBase
{
public:
  // One track per parameter index, value i bound to paramIdxs[i].
  IVTrackControlBase(const IRECT& bounds, const std::vector<int>& paramIdxs, const char* label,
                     const IVStyle& style, int stepCount, EDirection direction,
                     const std::vector<const char*>& trackNames);
  // nTracks unbound values.
  IVTrackControlBase(const IRECT& bounds, const char* label, const IVStyle& style, int nTracks,
                     int stepCount, EDirection direction,
                     const std::vector<const char*>& trackNames);
  ~IVTrackControlBase() override;

  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  void OnBoundsChanged() override;
  // The first track holding the point (half-open), else -1.
  int ValueIndexAt(float x, float y) const override;

  void DrawBody(IGraphics& g) override;
  void DrawBackdrop(IGraphics& g, const IRECT& r) override;
  virtual void DrawTrackAt(IGraphics& g, const IRECT& r, int track);
  virtual void DrawTrackBed(IGraphics& g, const IRECT& r, int track);
  virtual void DrawTrackLabel(IGraphics& g, const IRECT& r, int track);
  virtual void DrawTrackFill(IGraphics& g, const IRECT& r, int track, bool aboveBaseline);
  virtual void DrawPeakMarker(IGraphics& g, const IRECT& r, int track, bool aboveBaseline);
  virtual void LayoutTrackRects(const IRECT& widget);
  virtual void LayoutSegmentRects(const IRECT& widget, int steps);

  int NTracks() const { return NValues(); }

  EDirection mDirection;
  WDL_TypedBuf<IRECT> mTrackRects;
  WDL_TypedBuf<IRECT> mSegmentRects;
  WDL_PointerList<WDL_StringBuf> mTrackNames;  // owned
  int32_t mStepCount;
  float mTrackGap = 0.f;
  float mPeakSize = 1.f;
  int32_t mAltTrack = -1;
  int32_t mHoverTrack = -1;
  double mBaseline = 0.0;
  bool mDrawTrackFrame = true;
  bool mZeroValueStep = true;

protected:
  IRECT TrackRect(int track) const;  // all zero outside the tracks

private:
  void Init(const char* label, const std::vector<const char*>& trackNames);
};

// [main-thread] Handles on one track that cannot cross.
class IVRangeSliderControl : public IVTrackControlBase
{
public:
  IVRangeSliderControl(const IRECT& bounds, const std::vector<int>& paramIdxs, const char* label,
                       const IVStyle& style, EDirection direction, float handleSize,
                       float trackThickness);

  void DrawSelf(IGraphics& g) override;
  void DrawBody(IGraphics& g) override;
  void DrawTrackAt(IGraphics& g, const IRECT& r, int track) override;
  void LayoutTrackRects(const IRECT& widget) override;
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override;

  // [main-thread] The triangle of handle i beside the track (even ones below or left, odd ones
  // above or right).
  IRECT HandleRect(int i) const;

  int32_t mHoverHandle = -1;
  float mHandleSize;
  bool mDragging = false;

private:
  // Position of a value along the track.
  float ValuePosition(const IRECT& track, double v) const;
};

}  // namespace iplug::igraphics
