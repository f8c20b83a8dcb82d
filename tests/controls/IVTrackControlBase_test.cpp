/*
 * Checks how tracks turn normalized values into rectangles and how pointer positions turn back
 * into track indexes and values. Each test attaches a control, stores values, then compares the
 * recorded drawing calls, or sends pointer events and reads the values back. The first three tests
 * use a thin probe around the base class, the last two the range slider with its handles.
 */
#include <gtest/gtest.h>

#include "IVTrackControlBase.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// Draws the base's body alone, so the log holds nothing a derived control would add.
class TrackProbe : public IVTrackControlBase
{
public:
  using IVTrackControlBase::IVTrackControlBase;
  void DrawSelf(IGraphics& g) override { DrawBody(g); }
};

IVStyle Unframed()
{
  IVStyle style = DistinctStyle();
  style.framed = false;
  return style;
}

using VTrackControlTest = ControlTest;

TEST_F(VTrackControlTest, ContinuousTracksFillToTheValueWithAMarker)
{
  // Two tracks share the width, 50 each. Only track 0 is given a value; track 1 stays at 0, where
  // its marker lies just past the bottom edge, from 100 to 101.
  auto* tracks = Add(new TrackProbe(IRECT(0, 0, 100, 100), "", Unframed(), 2, 0, kAlongY, {}));
  tracks->StoreValue(0.5, 0);
  Draw(tracks);
  EXPECT_EQ(
      mGraphics.LogOf("rect"),
      (std::vector<std::string>{"rect 0,0,0,0 0 0 50 100",      // bed
                                "rect fill 0 50 50 100 b1",     // fill from the bottom to the value
                                "rect frame 0 50 50 51 b1",     // marker at the value end
                                "rect 0,0,0,0 50 0 100 100",    //
                                "rect fill 50 100 100 100 b1",  // value 0: nothing to fill
                                "rect frame 50 100 100 101 b1"}));  // and the marker at the start
}

TEST_F(VTrackControlTest, SteppedTrackFillsTheOneSegmentHoldingTheValue)
{
  auto* track = Add(new TrackProbe(IRECT(0, 0, 100, 20), "", Unframed(), 1, 3, kAlongX, {}));
  // Three steps plus the zero step split 100 units into four segments of 25, stored from the high
  // end down, so index 0 is the rightmost.
  ASSERT_EQ(track->mSegmentRects.GetSize(), 4);  // one more for the zero value
  EXPECT_EQ(track->mSegmentRects.Get()[0], IRECT(75, 0, 100, 20));
  struct Case
  {
    double value;
    const char* fill;
  };
  // 0.6 lies at x = 60, inside the segment from 50 to 75; 1.0 still belongs to the last segment.
  const Case cases[] = {{0.6, "rect fill 50 0 75 20 b1"},
                        {1.0, "rect fill 75 0 100 20 b1"},
                        {0.0, "rect fill 0 0 25 20 b1"}};
  for (const Case& c : cases)
  {
    track->StoreValue(c.value, 0);
    Draw(track);
    EXPECT_EQ(mGraphics.LogOf("rect fill"), std::vector<std::string>{c.fill}) << c.value;
    EXPECT_TRUE(mGraphics.LogOf("rect frame").empty()) << c.value;
  }
  // The flag is set directly, so the layout has to run again before the next drawing.
  track->mZeroValueStep = false;
  track->OnBoundsChanged();
  track->StoreValue(0.0, 0);
  Draw(track);
  EXPECT_TRUE(mGraphics.LogOf("rect fill").empty());
}

TEST_F(VTrackControlTest, TracksAreHitHalfOpenAndHighlightedOnHover)
{
  auto* tracks =
      Add(new TrackProbe(IRECT(0, 0, 100, 100), "", Unframed(), 2, 0, kAlongY, {"a", "b"}));
  // The shared edge at 50 belongs to the second track, and the outer edge at 100 to none.
  EXPECT_EQ(tracks->ValueIndexAt(49.9f, 10), 0);
  EXPECT_EQ(tracks->ValueIndexAt(50, 10), 1);
  EXPECT_EQ(tracks->ValueIndexAt(100, 10), -1);
  tracks->OnMouseHover(60, 10, IMouseMod());
  EXPECT_EQ(tracks->mHoverTrack, 1);
  Draw(tracks);
  EXPECT_EQ(mGraphics.LogOf("rect highlight").size(), 1u);
  EXPECT_EQ(mGraphics.LogOf("text").size(), 2u);  // the names
  tracks->OnMouseExited();
  EXPECT_EQ(tracks->mHoverTrack, -1);
}

TEST_F(VTrackControlTest, RangeSliderHandlesStopAtTheirNeighbours)
{
  auto* range = Add(
      new IVRangeSliderControl(IRECT(0, 0, 200, 40), {-1, -1}, "", Unframed(), kAlongX, 10.f, 2.f));
  // The track is inset by 10 at both ends, leaving 180 units: 0.2 puts a handle's centre at 46,
  // 0.6 at 118.
  EXPECT_EQ(range->mTrackRects.Get()[0], IRECT(10, 18, 190, 22));
  range->StoreValue(0.2, 0);
  range->StoreValue(0.6, 1);
  // Handle 0 below the track (moved by half the shadow), handle 1 above it.
  EXPECT_EQ(range->HandleRect(0), IRECT(36, 23.5f, 56, 43.5f));
  const IRECT upper = range->HandleRect(1);
  EXPECT_NEAR(upper.L, 108, 1e-4);
  EXPECT_NEAR(upper.R, 128, 1e-4);
  EXPECT_EQ(upper.T, 1.5f);
  EXPECT_EQ(upper.B, 21.5f);
  range->OnMouseHover(46, 30, IMouseMod());
  ASSERT_EQ(range->mHoverHandle, 0);
  mGraphics.DispatchMouseDown({At(46, 30)});
  // Position 180 alone would give about 0.94; handle 0 stops at 0.6 and does not push handle 1
  // along.
  mGraphics.DispatchMouseDrag({At(180, 30, 134, 0)});
  EXPECT_DOUBLE_EQ(range->NormalizedValue(0), 0.6);
  EXPECT_DOUBLE_EQ(range->NormalizedValue(1), 0.6);
  mGraphics.DispatchMouseUp({At(180, 30)});
  EXPECT_FALSE(range->mDragging);

  // Both handles now sit at 0.6, yet the stretch of no width is still drawn.
  Draw(range);
  EXPECT_EQ(mGraphics.LogOf("triangle fill").size(), 2u);
  EXPECT_EQ(mGraphics.LogOf("rect extra1").size(), 1u);  // the stretch between the handles
}

TEST_F(VTrackControlTest, RangeSliderHandleBetweenCrossedNeighboursStaysBetweenThem)
{
  auto* range = Add(new IVRangeSliderControl(IRECT(0, 0, 200, 40), {-1, -1, -1}, "", Unframed(),
                                             kAlongX, 10.f, 2.f));
  // Set from elsewhere out of order: handle 1's neighbours are 0.7 below and 0.3 above.
  range->StoreValue(0.7, 0);
  range->StoreValue(0.5, 1);
  range->StoreValue(0.3, 2);
  // Chooses the handle directly, since the press at x = 10 is nowhere near it.
  range->mHoverHandle = 1;
  range->OnMouseDown(10, 20, IMouseMod());
  // The press asks for 0 and the drag for 1; the limits are the smaller and larger neighbour
  // value, whichever side each comes from.
  EXPECT_DOUBLE_EQ(range->NormalizedValue(1), 0.3);
  range->OnMouseDragged(190, 20, 180, 0, IMouseMod());
  EXPECT_DOUBLE_EQ(range->NormalizedValue(1), 0.7);
}

}  // namespace
