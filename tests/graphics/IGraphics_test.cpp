/*
 * Exercises the container of controls: attaching, finding, visiting and removing them, sharing
 * parameter values, resizing and tearing down. Many tests first put the graphics object into a
 * busy state, with a hovered or captured control, a hidden cursor or an open text entry, and then
 * remove something. They check that no pointer, index, tag or host gesture is left behind.
 * Controls write to mEvents, the delegate and the graphics object to their own logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "IResourceCache.h"
#include "TestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
class IGraphicsTest : public ::testing::Test
{
protected:
  // Returns a control that the caller owns until the graphics object accepts it.
  TestControl* Make(const std::string& name, const IRECT& r, int paramIdx = -1)
  {
    auto* control = new TestControl(name, r, paramIdx);
    control->mEvents = &mEvents;
    return control;
  }
  // For tags that are free: on a refused tag the result is null and the new control would be lost.
  // The test of that case uses Make with its own owner instead.
  TestControl* Add(const std::string& name, const IRECT& r, int paramIdx = -1, int tag = -1,
                   const char* group = "")
  {
    return static_cast<TestControl*>(mGraphics.AddControl(Make(name, r, paramIdx), tag, group));
  }
  std::vector<std::string> Visited()
  {
    // The cast relies on each attached control being a TestControl, which holds as the tests
    // attach no other kind.
    std::vector<std::string> names;
    mGraphics.ForAllControls([&](IControl* c)
                             { names.push_back(static_cast<TestControl*>(c)->mName); });
    return names;
  }

  std::vector<std::string> mEvents;  // outlives the controls that write to it
  TestDelegate mDelegate;
  TestGraphics mGraphics{mDelegate};
};
}  // namespace

TEST_F(IGraphicsTest, AttachingPreparesTheControlAndATakenTagIsRefused)
{
  TestControl* a = Add("a", IRECT(0, 0, 10, 10), -1, 5, "knobs");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetUI(), &mGraphics);
  EXPECT_EQ(a->GetDelegate(), &mDelegate);
  EXPECT_STREQ(a->mGroupName.Get(), "knobs");
  EXPECT_EQ(mGraphics.ControlWithTag(5), a);

  // AddControl does not take ownership of a control it refuses, so the test holds it and frees it.
  std::unique_ptr<TestControl> second(Make("b", IRECT(0, 0, 10, 10)));
  EXPECT_EQ(mGraphics.AddControl(second.get(), 5), nullptr);
  EXPECT_EQ(second->GetUI(), nullptr);  // neither attached nor deleted
  EXPECT_EQ(mGraphics.NControls(), 1);

  Add("c", IRECT(0, 0, 10, 10), -1, -1);
  Add("d", IRECT(0, 0, 10, 10), -1, -1);
  EXPECT_EQ(mGraphics.NControls(), 3);
  // Tag -1 means no tag. Two controls were added with it above without a clash, and looking it up
  // finds neither.
  EXPECT_EQ(mGraphics.ControlWithTag(-1), nullptr);
  EXPECT_EQ(mGraphics.ControlWithTag(6), nullptr);
}

TEST_F(IGraphicsTest, IterationVisitsTheListThenTheSpecialControlsThenTheBubbles)
{
  Add("a", IRECT());
  // Attached in a mixed order on purpose: the visiting order depends on the kind of control, not
  // on when it was attached.
  mGraphics.AttachBubble(Make("bubble", IRECT()));
  mGraphics.AttachSpecialControl(ESpecialControl::kPopupMenu, Make("menu", IRECT()));
  mGraphics.AttachSpecialControl(ESpecialControl::kTextEntry, Make("entry", IRECT()));
  mGraphics.AttachSpecialControl(ESpecialControl::kCornerResizer, Make("resizer", IRECT()));
  mGraphics.AttachSpecialControl(ESpecialControl::kFrameTimeDisplay, Make("fps", IRECT()));
  Add("b", IRECT());
  EXPECT_EQ(Visited(),
            (std::vector<std::string>{"a", "b", "fps", "resizer", "entry", "menu", "bubble"}));

  // A second one of a kind is refused and deleted.
  EXPECT_EQ(mGraphics.AttachSpecialControl(ESpecialControl::kPopupMenu, Make("menu2", IRECT())),
            nullptr);
  // Unlike AddControl, a refusal here frees the control, so the caller must not touch it
  // afterwards.
  EXPECT_EQ(Filter(mEvents, "menu2"), (std::vector<std::string>{"menu2 deleted"}));
}

TEST_F(IGraphicsTest, BackgroundGoesFirstAndTheHoveredIndexFollowsItsControl)
{
  // Hover handling is switched on explicitly, as the tests below depend on mouse-over events being
  // tracked.
  mGraphics.mHoverEnabled = true;
  Add("a", IRECT(0, 0, 10, 10));
  TestControl* b = Add("b", IRECT(20, 0, 30, 10));
  mGraphics.DispatchMouseOver(25, 5, IMouseMod());
  EXPECT_EQ(mGraphics.mHoverIndex, 1);

  // Inserting at index 0 moves each listed control up by one, so b goes from 1 to 2. A stored
  // hover index left alone would now mean "a".
  mGraphics.AttachBackground(Make("background", IRECT(0, 0, 400, 300)), true);
  EXPECT_EQ(static_cast<TestControl*>(mGraphics.GetControl(0))->mName, "background");
  EXPECT_EQ(mGraphics.GetControl(2), b);
  EXPECT_EQ(mGraphics.mHoverIndex, 2);

  // Removes "a", below the hovered control, so the index has to come down again with b.
  mGraphics.RemoveControl(1);
  EXPECT_EQ(mGraphics.mHoverIndex, 1);
  EXPECT_EQ(mGraphics.GetControl(mGraphics.mHoverIndex), b);
}

TEST_F(IGraphicsTest, RemovingAControlLeavesNoReferenceToIt)
{
  mGraphics.mHoverEnabled = true;
  // Given a parameter and a tag, so that the removal has a tag entry, a hover, a capture and an
  // open gesture to clean up.
  TestControl* a = Add("a", IRECT(0, 0, 10, 10), 2, 7);
  mGraphics.DispatchMouseOver(5, 5, IMouseMod());
  mGraphics.DispatchMouseDown({At(5, 5)});
  // Set directly, standing in for a drag that hides the pointer; removing the control must bring
  // it back.
  mGraphics.mPointerHidden = true;
  mGraphics.RemoveControl(a);

  EXPECT_EQ(mGraphics.ControlWithTag(7), nullptr);
  EXPECT_EQ(mGraphics.mHoverControl, nullptr);
  EXPECT_EQ(mGraphics.mHoverIndex, -1);
  EXPECT_TRUE(mGraphics.mCapturedControls.empty());
  EXPECT_EQ(mGraphics.LogOf("cursor"), (std::vector<std::string>{"cursor show"}));
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
  // The next events find nothing to call.
  mGraphics.DispatchMouseDrag({At(6, 6, 1, 1)});
  mGraphics.DispatchMouseUp({At(6, 6)});
  mGraphics.DispatchMouseOver(5, 5, IMouseMod());
  // The deletion is still the last entry, so none of the three events above reached the control.
  EXPECT_EQ(mEvents.back(), "a deleted");
}

TEST_F(IGraphicsTest, RemovalsByIndexTagAndRange)
{
  Add("background", IRECT());
  Add("a", IRECT(), -1, 1);
  Add("b", IRECT(), -1, 2);
  Add("c", IRECT());
  // An index past the end is ignored.
  mGraphics.RemoveControl(17);
  EXPECT_EQ(mGraphics.NControls(), 4);
  mGraphics.RemoveControlWithTag(1);
  EXPECT_EQ(mGraphics.NControls(), 3);
  EXPECT_EQ(mGraphics.ControlWithTag(1), nullptr);
  // Removes from index 1 to the end of the list, here b and c, and releases their tags too.
  mGraphics.RemoveControlsFrom(1);
  EXPECT_EQ(Visited(), (std::vector<std::string>{"background"}));
  EXPECT_EQ(mGraphics.ControlWithTag(2), nullptr);
  // Deleted from the last to the first.
  EXPECT_EQ(Filter(mEvents, "c deleted").size(), 1u);
  EXPECT_LT(std::find(mEvents.begin(), mEvents.end(), "c deleted"),
            std::find(mEvents.begin(), mEvents.end(), "b deleted"));
}

TEST_F(IGraphicsTest, PeersOfTheSameParameterFollowACommit)
{
  TestControl* a = Add("a", IRECT(), 2);
  // Parameter 2 is value 1 here but value 0 in a. The commit must therefore match by parameter,
  // not by position.
  auto* b = new TestControl("b", IRECT(), std::vector<int>{4, 2});
  mGraphics.AddControl(b);
  TestControl* c = Add("c", IRECT(), 4);
  a->ApplyUserValue(0.75, 0);
  EXPECT_EQ(b->NormalizedValue(1), 0.75);
  EXPECT_EQ(b->NormalizedValue(0), 0.0);
  // c shares parameter 4 with b, which was not committed, so the change does not spread through
  // b's other value.
  EXPECT_EQ(c->NormalizedValue(0), 0.0);
}

TEST_F(IGraphicsTest, ParameterHelpersTreatAControlWithoutValuesAsUnbound)
{
  // Has no value 0 whose parameter could be read, so the helpers must check the count first.
  mGraphics.AddControl(new TestControl("none", IRECT(0, 0, 10, 10), std::vector<int>{}));
  TestControl* bound = Add("bound", IRECT(20, 0, 30, 10), 1);
  mGraphics.AssignParamNameToolTips();
  EXPECT_STREQ(bound->mTooltipText.Get(), "Mode");
  // The point lies on the control without values, which counts as no parameter.
  EXPECT_EQ(mGraphics.RecordParamUnderPoint(5, 5), -1);
  EXPECT_EQ(mGraphics.RecordParamUnderPoint(25, 5), 1);
  EXPECT_EQ(mGraphics.TakeParamUnderMouse(), 1);
  // Taking the recorded parameter also clears it, so a second take gives -1.
  EXPECT_EQ(mGraphics.TakeParamUnderMouse(), -1);

  mGraphics.HideControlsOfParam(1, true);
  EXPECT_TRUE(bound->mIsHidden);
  mGraphics.DisableControlsOfParam(1, true);
  EXPECT_TRUE(bound->mIsDisabled);
}

TEST_F(IGraphicsTest, SizeAndScaleAreClampedAndAnUnchangedSizeDoesNothing)
{
  mDelegate.mViewMinWidth = 100;
  // This is the size and scale the object already has, so neither the view nor the host is told,
  // even with the host flag set.
  mGraphics.SetSizeAndScale(400, 300, 1.f, true);
  EXPECT_TRUE(mGraphics.mLog.empty());
  EXPECT_TRUE(mDelegate.mLog.empty());

  // Both values are out of range: width 50 is raised to the minimum of 100 and scale 5 lowered to
  // 2. The host is asked for the size in scaled pixels, 100 * 2 by 300 * 2.
  mGraphics.SetSizeAndScale(50, 300, 5.f, true);
  EXPECT_EQ(mGraphics.Width(), 100);
  EXPECT_EQ(mGraphics.GetDrawScale(), 2.f);
  EXPECT_EQ(mDelegate.mLog, (std::vector<std::string>{"resize request 200 600 host"}));
  EXPECT_EQ(mGraphics.mLog, (std::vector<std::string>{"resize view parent", "resize surface"}));

  // Scales that are not positive numbers are refused whole.
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), 0.f, -1.f})
  {
    // The width 300 is above the minimum, so seeing 100 afterwards shows that a bad scale also
    // stops the size change.
    mGraphics.SetSizeAndScale(300, 200, bad, true);
    mGraphics.ApplyScreenScale(bad);
    EXPECT_EQ(mGraphics.Width(), 100);
    EXPECT_EQ(mGraphics.GetDrawScale(), 2.f);
    EXPECT_EQ(mGraphics.GetScreenScale(), 1.f);
  }
}

TEST_F(IGraphicsTest, ResizeDropsTheCaptureAndEndsItsGestures)
{
  Add("a", IRECT(0, 0, 10, 10), 2);
  mGraphics.DispatchMouseDown({At(5, 5)});
  mGraphics.SetSizeAndScale(500, 300, 1.f, false);
  EXPECT_TRUE(mGraphics.mCapturedControls.empty());
  // One begin and none left open: the resize ended the gesture that the press had started.
  EXPECT_EQ(Filter(mDelegate.mLog, "begin").size(), 1u);
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
}

TEST_F(IGraphicsTest, DeletingSpecialControlsClearsTheirReferencesAndHooks)
{
  mGraphics.mHoverEnabled = true;
  TestControl* resizer = Make("resizer", IRECT(380, 280, 400, 300));
  mGraphics.AttachSpecialControl(ESpecialControl::kCornerResizer, resizer);
  TestControl* menu = Make("menu", IRECT(0, 0, 100, 100));
  mGraphics.AttachSpecialControl(ESpecialControl::kPopupMenu, menu);
  bool menuOpen = false;
  // The hook refers to a local variable that mGraphics outlives, so it has to be gone before the
  // test returns; deleting the menu clears it.
  mGraphics.mCanvasMenuIsOpen = [&] { return menuOpen; };

  mGraphics.DispatchMouseOver(390, 290, IMouseMod());
  EXPECT_EQ(mGraphics.mHoverControl, resizer);
  mGraphics.DispatchMouseDown({At(390, 290)});
  mGraphics.DeleteSpecialControl(ESpecialControl::kCornerResizer);
  EXPECT_EQ(mGraphics.mHoverControl, nullptr);
  EXPECT_TRUE(mGraphics.mCapturedControls.empty());

  menuOpen = true;
  // The point is outside the menu's rectangle, but an open menu takes the press wherever it lands.
  mGraphics.DispatchMouseDown({At(390, 290)});
  EXPECT_EQ(mGraphics.mCapturedControls[0], menu);
  mGraphics.DeleteSpecialControl(ESpecialControl::kPopupMenu);
  EXPECT_FALSE(mGraphics.mCanvasMenuIsOpen);
  EXPECT_TRUE(mGraphics.mCapturedControls.empty());
  // Release and move reach no freed control (AddressSanitizer watches this).
  mGraphics.DispatchMouseUp({At(390, 290)});
  mGraphics.DispatchMouseOver(10, 10, IMouseMod());
}

TEST_F(IGraphicsTest, DeleteAllControlsEndsEverythingStillOpen)
{
  Add("a", IRECT(0, 0, 10, 10), 2);
  TestControl* b = Add("b", IRECT(20, 0, 30, 10), 2);
  mGraphics.DispatchMouseDown({At(5, 5)});
  mGraphics.mPointerHidden = true;
  // Allows the value prompt for b, so the text entry below can open with b as its target.
  b->mNoValuePrompt = false;
  mGraphics.OpenTextEntry(*b, b->mTextStyle, b->mBounds, "0.5", 0);
  // The capture belongs to a and the text entry to b, so both kinds of state must be ended by the
  // one call.
  mGraphics.DeleteAllControls();

  EXPECT_EQ(mGraphics.NControls(), 0);
  EXPECT_EQ(mGraphics.mEntryTarget, nullptr);
  EXPECT_EQ(mGraphics.mMenuTarget, nullptr);
  EXPECT_EQ(mGraphics.LogOf("cursor"), (std::vector<std::string>{"cursor show"}));
  // Closing the text field must happen once, not once for each control deleted.
  EXPECT_EQ(mGraphics.LogOf("end text field").size(), 1u);
  EXPECT_EQ(mDelegate.OpenGestures(), 0);
  mGraphics.ApplyTextEntryResult("0.7");  // a late answer finds no target
}

TEST(IGraphicsLifetime, DestroyingWithAHiddenCursorMidDragMakesNoPlatformCall)
{
  std::vector<std::string> events;
  TestDelegate delegate;
  // Allocated by hand so that the destructor runs at a chosen point, while the delegate and the
  // event list still exist.
  auto* graphics = new TestGraphics(delegate);
  auto* control = new TestControl("a", IRECT(0, 0, 10, 10), 2);
  control->mEvents = &events;
  graphics->AddControl(control);
  graphics->DispatchMouseDown({At(5, 5)});
  graphics->mPointerHidden = true;
  // The base destructor runs after the platform part is gone: a call of SetCursorHidden from
  // there would be a pure virtual call and abort.
  delete graphics;
  EXPECT_EQ(events.back(), "a deleted");
}

TEST(IGraphicsLifetime, GraphicsObjectsCountAsCacheUsersAndTheLastEmptiesTheCaches)
{
  TestDelegate delegate;
  // The caches are shared by the whole process, so the test counts from whatever is there at its
  // start.
  const int before = sBitmapCache.mUserCount;
  {
    TestGraphics first(delegate);
    TestGraphics second(delegate);
    EXPECT_EQ(sBitmapCache.mUserCount, before + 2);
    EXPECT_EQ(sSVGCache.mUserCount, before + 2);
    // Gives the cache something to drop when its last user goes.
    sBitmapCache.mEntries.Add(new IResourceCacheEntry<APIBitmap>());
  }
  EXPECT_EQ(sBitmapCache.mUserCount, before);
  // With other users still alive the entry may rightly stay, so emptiness is checked when these
  // two were the only ones.
  if (before == 0)
  {
    EXPECT_EQ(sBitmapCache.mEntries.GetSize(), 0);
  }
}
