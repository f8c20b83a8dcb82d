// The SVG-drawn button, knob, switch and slider through the recording backend: which document is
// drawn where, a switch cycling its documents on clicks through the graphics object's dispatch,
// the slider laid out by its documents' proportions, and missing or sizeless documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ISVGControls.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
using ::testing::Contains;

namespace
{

// A document of a given drawing size; the recording backend logs it by that size.
struct BlankDocument : ISVGDocument
{
  // Answers false and leaves both outputs alone, so a size can come only from the container fields
  // that Doc fills in.
  bool IntrinsicSize(const char*, float, float&, float&) const override { return false; }
  void Render(void*) const override {}
};

// Makes a new document on each call. Tests give documents different sizes so that the log shows
// which one was drawn; a zero side makes a document that cannot be laid out.
ISVGHandle Doc(float w, float h)
{
  auto doc = std::make_shared<BlankDocument>();
  doc->mContainerWidth = w;
  doc->mContainerHeight = h;
  return ISVGHandle{doc};
}

class SVGControlsTest : public ControlTest
{
protected:
  // Draws the control first and then returns its document entries in drawing order. The list is
  // empty if the control drew no document, so callers that index it rely on at least one.
  std::vector<std::string> Svgs(IControl* c)
  {
    Draw(c);
    return mGraphics.LogOf("svg");
  }
};

TEST_F(SVGControlsTest, ButtonShowsTheOnDocumentAboveHalf)
{
  auto* button = Add(new ISVGButtonControl(IRECT(0, 0, 40, 40), nullptr, Doc(10, 10), Doc(20, 20)));
  struct Case
  {
    double value;
    const char* svg;
  };
  // The change comes strictly above half: 0.5 still shows the first document, 10 x 10, and 0.51
  // the second, 20 x 20.
  for (const Case& c : {Case{0.5, "svg 10x10 0 0 40 40 b1"}, Case{0.51, "svg 20x20 0 0 40 40 b1"}})
  {
    button->StoreValue(c.value, 0);
    EXPECT_EQ(Svgs(button), std::vector<std::string>{c.svg}) << c.value;
  }
}

TEST_F(SVGControlsTest, KnobTurnsItsDocumentAboutTheCentre)
{
  auto* knob = Add(new ISVGKnobControl(IRECT(0, 0, 60, 40), Doc(30, 30), -1));
  EXPECT_EQ(knob->mAxis, kAlongY);
  EXPECT_EQ(knob->mDragGearing, 4.0);
  struct Case
  {
    double value;
    const char* transform;  // the last one before the document
  };
  // The knob turns 135 degrees each way from upright. Value 0.5 gives no rotation; value 0 gives
  // -135 degrees, whose cosine and sine are both -0.707107; value 1 flips the sign of the sine.
  // The last two numbers move the origin to the centre of the 60 x 40 bounds, which is 30, 20.
  const Case cases[] = {{0.5, "transform 1 0 0 1 30 20"},
                        {0.0, "transform -0.707107 -0.707107 0.707107 -0.707107 30 20"},
                        {1.0, "transform -0.707107 0.707107 -0.707107 -0.707107 30 20"}};
  for (const Case& c : cases)
  {
    knob->StoreValue(c.value, 0);
    mGraphics.mLog.clear();
    knob->DrawSelf(mGraphics);
    const auto transforms = mGraphics.LogOf("transform");
    ASSERT_FALSE(transforms.empty());
    // One more transform is logged after the document is drawn, so the one that turned it is the
    // last but one.
    EXPECT_EQ(transforms[transforms.size() - 2], c.transform) << c.value;
    // Fitted into the bounds' size about the centre.
    EXPECT_EQ(mGraphics.LogOf("svg"), std::vector<std::string>{"svg 30x30 -30 -20 30 20 b1"});
  }
  knob->SetSVG(Doc(8, 8));
  // Replacing the document has to ask for a redraw, or the old picture could stay on screen. The
  // target rectangle does not change with the new document's size.
  EXPECT_TRUE(knob->NeedsRedraw());
  EXPECT_EQ(Svgs(knob), std::vector<std::string>{"svg 8x8 -30 -20 30 20 b1"});
}

TEST_F(SVGControlsTest, SwitchCyclesItsDocumentsOnClicks)
{
  auto* sw = Add(new ISVGSwitchControl(IRECT(0, 0, 40, 40), {Doc(10, 10), Doc(20, 20), Doc(30, 30)},
                                       -1, nullptr));
  std::vector<std::string> shown;
  // Three documents give the values 0, 0.5 and 1. Each round records the picture before its click,
  // so the fourth round shows the wrap from the last document back to the first.
  for (int i = 0; i < 4; ++i)
  {
    shown.push_back(Svgs(sw).at(0));
    Click(20, 20);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"svg 10x10 0 0 40 40 b1", "svg 20x20 0 0 40 40 b1",
                                             "svg 30x30 0 0 40 40 b1", "svg 10x10 0 0 40 40 b1"}));
  struct Case
  {
    double value;
    const char* svg;
  };
  // With three states the value goes to the nearest one: 0.24 x 2 = 0.48 rounds to state 0, while
  // 0.26 x 2 = 0.52 rounds to state 1.
  for (const Case& c : {Case{0.24, "svg 10x10 0 0 40 40 b1"}, Case{0.26, "svg 20x20 0 0 40 40 b1"}})
  {
    sw->StoreValue(c.value, 0);
    EXPECT_EQ(Svgs(sw), std::vector<std::string>{c.svg}) << c.value;
  }
}

TEST_F(SVGControlsTest, SwitchWithMoreStatesThanDocumentsShowsItsLastOne)
{
  // Parameter 1 has three states; two documents, then none.
  auto* two =
      Add(new ISVGSwitchControl(IRECT(0, 0, 40, 40), {Doc(10, 10), Doc(20, 20)}, 1, nullptr));
  EXPECT_EQ(two->mStateCount, 3);
  // Value 1 selects state 2, but the documents have just the indexes 0 and 1. The index is held at
  // 1 so that nothing past the list is read.
  two->StoreValue(1.0, 0);
  EXPECT_EQ(Svgs(two), std::vector<std::string>{"svg 20x20 0 0 40 40 b1"});
  auto* none = Add(new ISVGSwitchControl(IRECT(50, 0, 90, 40), {}, 1, nullptr));
  // An empty list has no last document to fall back on, so the same state draws nothing.
  none->StoreValue(1.0, 0);
  EXPECT_TRUE(Svgs(none).empty());
}

TEST_F(SVGControlsTest, SliderSizesTrackAndHandleByTheirDocuments)
{
  struct Case
  {
    EDirection dir;
    IRECT bounds;
    ISVGHandle track;
    IRECT trackBounds, trackRect, handleAt0, handleAt1;
    float pressX, pressY;  // halfway along the travel
  };
  // The 20 wide track is centred in the 40 wide bounds, from 10 to 30. The track rectangle gives
  // up one handle length, so along y it runs from 20 to 200, and the middle of the travel is 20 +
  // 180 / 2 = 110. Value 0 puts the handle at the bottom along y and at the left along x.
  const Case cases[] = {
      {kAlongY, IRECT(0, 0, 40, 200), Doc(20, 200), IRECT(10, 0, 30, 200), IRECT(10, 20, 30, 200),
       IRECT(10, 180, 30, 200), IRECT(10, 0, 30, 20), 20, 110},
      {kAlongX, IRECT(0, 0, 200, 40), Doc(200, 20), IRECT(0, 10, 200, 30), IRECT(20, 10, 200, 30),
       IRECT(0, 10, 20, 30), IRECT(180, 10, 200, 30), 110, 20},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.dir);
    auto* slider = Add(new ISVGSliderControl(c.bounds, Doc(20, 20), c.track, -1, c.dir, 1.0));
    EXPECT_EQ(slider->mTrackBounds, c.trackBounds);
    EXPECT_EQ(slider->mTrackRect, c.trackRect);
    EXPECT_EQ(slider->GetHandleBounds(0.0), c.handleAt0);
    EXPECT_EQ(slider->GetHandleBounds(1.0), c.handleAt1);
    const auto svgs = Svgs(slider);
    ASSERT_EQ(svgs.size(), 2u);
    // The handle is the second entry because it is drawn after the track and so lies on top of it.
    // A new slider stands at value 0.
    EXPECT_EQ(svgs[1], "svg 20x20 " + Rect(c.handleAt0) + " b1");
    // A press jumps to the pointer over the track rectangle.
    mGraphics.DispatchMouseDown({At(c.pressX, c.pressY)});
    mGraphics.DispatchMouseUp({At(c.pressX, c.pressY)});
    EXPECT_DOUBLE_EQ(slider->NormalizedValue(0), 0.5);
    // The next slider overlaps this one's area, so this one is removed before that one gets its
    // press.
    mGraphics.RemoveControl(slider);
  }
}

TEST_F(SVGControlsTest, SliderWithoutTwoSizedDocumentsLaysOutAndDrawsNothing)
{
  // Each row spoils one thing: no handle document, no track document, a handle without height, a
  // track without width.
  const ISVGHandle cases[][2] = {{ISVGHandle(), Doc(20, 200)},
                                 {Doc(20, 20), ISVGHandle()},
                                 {Doc(20, 0), Doc(20, 200)},
                                 {Doc(20, 20), Doc(0, 200)}};
  for (const auto& c : cases)
  {
    auto* slider = Add(new ISVGSliderControl(IRECT(0, 0, 40, 200), c[0], c[1], -1, kAlongY, 1.0));
    EXPECT_EQ(slider->mTrackRect, IRECT());
    EXPECT_EQ(slider->mHandleBounds, IRECT());
    EXPECT_TRUE(Svgs(slider).empty());
    // A click at half height on a working slider would move the value towards the middle. Here
    // there is no track to measure along, so 0.3 must survive unchanged.
    slider->StoreValue(0.3, 0);
    Click(20, 100);
    EXPECT_DOUBLE_EQ(slider->NormalizedValue(0), 0.3);
    mGraphics.RemoveControl(slider);
  }
}

}  // namespace
