/*
 * Checks that the delegate can reach the graphics code through the link functions. One test
 * confirms that each listed function resolves to an address. The others open an editor with a
 * small layout and drive it from the delegate's side, looking at control values, recorded events
 * and open gestures.
 */
#include <gtest/gtest.h>

#include "IGraphicsLink.h"
#include "TestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

// The link functions are weak references: one the graphics library forgot would link silently as
// null and crash at its first call. A program that makes graphics objects must resolve them all.
TEST(IGraphicsLink, AProgramThatMakesGraphicsObjectsResolvesEveryLinkFunction)
{
  // The casts give functions of different signatures one pointer type, so a single loop can test
  // them. A new link function has to be added here to be covered.
  const void* functions[] = {
      reinterpret_cast<const void*>(&link::DeleteGraphics),
      reinterpret_cast<const void*>(&link::CreateEditorView),
      reinterpret_cast<const void*>(&link::DestroyEditorView),
      reinterpret_cast<const void*>(&link::SetSizeAndScale),
      reinterpret_cast<const void*>(&link::Width),
      reinterpret_cast<const void*>(&link::Height),
      reinterpret_cast<const void*>(&link::DrawScale),
      reinterpret_cast<const void*>(&link::ApplyScreenScale),
      reinterpret_cast<const void*>(&link::QueryPointerPosition),
      reinterpret_cast<const void*>(&link::DispatchKeyDown),
      reinterpret_cast<const void*>(&link::DispatchKeyUp),
      reinterpret_cast<const void*>(&link::ControlWithTag),
      reinterpret_cast<const void*>(&link::ListedControlCount),
      reinterpret_cast<const void*>(&link::ListedControlAt),
      reinterpret_cast<const void*>(&link::ValueCount),
      reinterpret_cast<const void*>(&link::ParamIdxOf),
      reinterpret_cast<const void*>(&link::ApplyDelegateValue),
      reinterpret_cast<const void*>(&link::OnDelegateMessage),
      reinterpret_cast<const void*>(&link::ReceivesMidi),
      reinterpret_cast<const void*>(&link::OnDelegateMidi),
  };
  // EXPECT rather than ASSERT lets one run report all unresolved entries; the printed number is
  // the position in the list above, from 0.
  for (size_t i = 0; i < std::size(functions); ++i)
    EXPECT_NE(functions[i], nullptr) << "link function " << i;
}

namespace
{
// Opens a real editor for each test: the factory supplies the graphics object and the layout
// builder fills it.
class LinkedEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Both callbacks must be set before the editor is opened and its layout built, as they supply
    // what those steps use.
    mDelegate.mGraphicsFactory = [this] { return new TestGraphics(mDelegate); };
    mDelegate.mLayoutBuilder = [this](IGraphics* g)
    {
      // This control has no event list, so its deletion leaves no entry in mEvents.
      g->AddControl(new TestControl("background", IRECT(0, 0, 400, 300)));
      // Bound to parameter 2 and tagged 1, so the tests can reach it by either number.
      auto* knob = new TestControl("knob", IRECT(0, 0, 10, 10), 2);
      knob->mEvents = &mEvents;
      g->AddControl(knob, 1);
      // The empty list gives a control with a tag but no values, unlike a control with one unbound
      // value.
      auto* meter = new TestControl("meter", IRECT(20, 0, 30, 10), std::vector<int>{});
      meter->mEvents = &mEvents;
      meter->mReceivesMidi = true;
      g->AddControl(meter, 2);
    };
    // A fatal failure here keeps the test body from running with a null GetUI().
    ASSERT_NE(mDelegate.OpenEditorView(nullptr), nullptr);
    mDelegate.BuildEditorLayout(mDelegate.GetUI());
  }
  // The cast holds because the factory makes a TestGraphics. Not to be called after
  // CloseEditorView, when GetUI() is null.
  TestGraphics& Graphics() { return *static_cast<TestGraphics*>(mDelegate.GetUI()); }

  // Declared before mDelegate and so destroyed after it: controls deleted as late as the
  // delegate's destructor can still write here.
  std::vector<std::string> mEvents;
  TestDelegate mDelegate;
};
}  // namespace

TEST_F(LinkedEditorTest, DelegateReachesTheControlsThroughTheLink)
{
  mDelegate.SetControlValueByTag(1, 0.25);
  EXPECT_EQ(Graphics().ControlWithTag(1)->NormalizedValue(0), 0.25);
  // A tagged control without values has no value 0 to take it.
  mDelegate.SetControlValueByTag(2, 0.5);
  EXPECT_EQ(Graphics().ControlWithTag(2)->NValues(), 0);

  mDelegate.DeliverParamValueToEditor(2, 0.75, true);
  EXPECT_EQ(Graphics().ControlWithTag(1)->NormalizedValue(0), 0.75);

  Graphics().mPointerX = 5.f;
  Graphics().mPointerY = 5.f;
  // The key press carries no position; the pointer's (5, 5) picks the knob. The knob is called and
  // yet the result is false, so being called does not by itself mean that the key was used.
  EXPECT_FALSE(mDelegate.ForwardKeyDown(IKeyPress("a", 65)));
  EXPECT_EQ(Filter(mEvents, "knob key"), (std::vector<std::string>{"knob key 5 5"}));
}

TEST_F(LinkedEditorTest, ClosingTheEditorMidDragEndsTheGestureForTheHost)
{
  Graphics().DispatchMouseDown({At(5, 5)});
  EXPECT_EQ(mDelegate.OpenGestures(), 1);
  mDelegate.CloseEditorView();
  EXPECT_EQ(mDelegate.GetUI(), nullptr);
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
  // The background is deleted after the knob but records nothing, which leaves the knob's entry as
  // the last.
  EXPECT_EQ(mEvents.back(), "knob deleted");  // the list goes from the last to the first
}
