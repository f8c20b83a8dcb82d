/*
 * Tests an editor delegate against a fake graphics object that records what reaches it. The
 * fixture installs a factory that builds three controls, and the delegate owns the result until
 * CloseEditorView deletes it. Parameter values, tagged messages, MIDI and keys go in through the
 * delegate and show up in the fake's public fields or in the delegate's log of hook calls. The
 * later tests carry size and scale across a close and through a 12-byte state piece.
 */
#include "IGEditorDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeGraphics.h"
#include "RecordingDelegate.h"

namespace iplug::igraphics
{
namespace
{
using Log = std::vector<std::string>;

class GraphicsDelegateTest : public testing::Test
{
protected:
  GraphicsDelegateTest()
  {
    delegate.mGraphicsFactory = [this] {
      ++factoryCalls;
      auto* graphics = new IGraphics();
      // Value 1 of tag 1 and value 0 of tag 2 both follow parameter 3, while tag 3 follows none.
      // The last two controls are added with true and are the ones expected to receive MIDI.
      graphics->Add(1, {7, 3});
      graphics->Add(2, {3}, true);
      graphics->Add(3, {}, true);
      return graphics;
    };
  }

  void TearDown() override
  {
    // Closing twice is allowed, so this also suits tests that closed the editor themselves.
    // sLiving is static and outlasts the fixture, so a leak here would upset later tests too.
    delegate.CloseEditorView();
    EXPECT_EQ(IGraphics::sLiving, 0) << "every graphics object made is deleted";
  }

  // The reference is good only until the next CloseEditorView, which deletes the object.
  IGraphics& Open()
  {
    EXPECT_NE(delegate.OpenEditorView(nullptr), nullptr);
    return *delegate.GetUI();
  }

  RecordingGraphicsDelegate delegate{8};
  int factoryCalls = 0;
};

TEST_F(GraphicsDelegateTest, ClosedEditorDropsTaggedTrafficButReachesTheHooks)
{
  // Tag 1 exists in the factory's layout, so what drops these calls is the missing graphics object
  // and not an unknown tag.
  delegate.SendMessageToControl(1, 5, 0, nullptr);
  delegate.SetControlValueByTag(1, 0.5);
  delegate.ApplyScreenScale(2.f);
  EXPECT_FALSE(delegate.ForwardKeyDown(IKeyPress{}));
  EXPECT_FALSE(delegate.ForwardKeyUp(IKeyPress{}));
  delegate.DeliverMidiToEditor(IMidiMsg{0, 0x90, 60, 1});
  delegate.DeliverParamValueToEditor(3, 0.25, true);
  // No OnCustomMessage fallback for a control message while closed.
  EXPECT_EQ(delegate.mLog, (Log{"midi 144", "editor 3 4"}));
}

TEST_F(GraphicsDelegateTest, OpenWithoutFactoryGivesNoView)
{
  delegate.mGraphicsFactory = nullptr;
  EXPECT_EQ(delegate.OpenEditorView(nullptr), nullptr);
  EXPECT_EQ(delegate.GetUI(), nullptr);
}

TEST_F(GraphicsDelegateTest, ParamValueReachesEveryBoundValueIndex)
{
  IGraphics& graphics = Open();
  delegate.DeliverParamValueToEditor(3, 0.25, true);
  EXPECT_EQ(graphics.mControls[0]->mValues, (std::vector<double>{-1.0, 0.25})) << "value 0 (parameter 7) untouched";
  EXPECT_EQ(graphics.mControls[1]->mValues, (std::vector<double>{0.25}));
  EXPECT_EQ(delegate.mLog, (Log{"editor 3 4"}));

  // A real value is stepped, clamped and mapped first.
  ASSERT_TRUE(delegate.GetParam(3)->SetupDouble("Depth", 0.0, 0.0, 8.0, 2.0, "", IParam::kFlagStepped));
  // In steps of 2, 4.9 becomes 4, and 4 of 8 is 0.5; without the stepping the control would get
  // 0.6125.
  delegate.DeliverParamValueToEditor(3, 4.9, false);
  EXPECT_DOUBLE_EQ(graphics.mControls[1]->mValues[0], 0.5);
  delegate.DeliverParamValueToEditor(3, std::numeric_limits<double>::quiet_NaN(), true);
  EXPECT_DOUBLE_EQ(graphics.mControls[1]->mValues[0], 0.5) << "a NaN position never reaches a control";
}

TEST_F(GraphicsDelegateTest, TaggedValuesMessagesAndMidiReachTheirControls)
{
  IGraphics& graphics = Open();
  delegate.SetControlValueByTag(2, 0.75);
  delegate.SetControlValueByTag(99, 0.75);
  delegate.SendMessageToControl(1, 42, 0, nullptr);
  delegate.SendMessageToControl(99, 43, 0, nullptr);
  delegate.DeliverMidiToEditor(IMidiMsg{0, 0xB0, 1, 2});

  EXPECT_DOUBLE_EQ(graphics.mControls[1]->mValues[0], 0.75);
  EXPECT_EQ(graphics.mControls[0]->mMessageTags, (std::vector<int>{42}));
  EXPECT_TRUE(graphics.mControls[0]->mMidiStatus.empty());
  EXPECT_EQ(graphics.mControls[1]->mMidiStatus, (std::vector<int>{0xB0}));
  EXPECT_EQ(graphics.mControls[2]->mMidiStatus, (std::vector<int>{0xB0}));
  EXPECT_EQ(delegate.mLog, (Log{"midi 176"})) << "no custom-message fallback for an unknown tag";

  EXPECT_TRUE(delegate.ForwardKeyDown(IKeyPress{}));
  EXPECT_TRUE(delegate.ForwardKeyUp(IKeyPress{}));
  // False stands for a key down and true for a key up, in the order sent.
  EXPECT_EQ(graphics.mKeys, (std::vector<bool>{false, true}));
  delegate.ApplyScreenScale(2.f);
  EXPECT_EQ(graphics.mScreenScale, 2.f);
}

TEST_F(GraphicsDelegateTest, ReopeningRestoresTheRememberedSizeAndScale)
{
  IGraphics& first = Open();
  EXPECT_TRUE(first.mResizes.empty()) << "a first open keeps the graphics object's own size";
  EXPECT_EQ(delegate.OpenEditorView(nullptr), &first) << "an open editor is not rebuilt";
  EXPECT_EQ(factoryCalls, 1);

  // Written straight into the fake, so the delegate can learn the new size only by reading it from
  // the object before deleting it.
  first.mWidth = 700;
  first.mHeight = 500;
  first.mScale = 1.5f;
  delegate.CloseEditorView();
  EXPECT_EQ(delegate.GetUI(), nullptr);
  EXPECT_EQ(IGraphics::sLiving, 0);

  IGraphics& second = Open();
  EXPECT_EQ(second.mResizes, (std::vector<std::tuple<int, int, float>>{{700, 500, 1.5f}}));
  EXPECT_TRUE(second.mViewOpen);
}

TEST_F(GraphicsDelegateTest, ClosingRunsOnceEvenWhenReenteredOrRepeated)
{
  Open();
  delegate.mCloseAgainFromHook = true;
  // The close made from inside the hook arrives while this one is still running, so it must not
  // delete the graphics object a second time. The repeat below comes when nothing is left to
  // delete.
  delegate.CloseEditorView();
  delegate.CloseEditorView();
  EXPECT_EQ(delegate.mLog, (Log{"closed", "closed"})) << "the second close finds no graphics";
  EXPECT_EQ(IGraphics::sLiving, 0);
}

// ---- Editor state piece ---------------------------------------------------------------------

TEST_F(GraphicsDelegateTest, EditorStateRoundTripsThroughAClosedEditor)
{
  IGraphics& graphics = Open();
  graphics.mWidth = 640;
  graphics.mHeight = 480;
  graphics.mScale = 1.25f;
  IDataChunk chunk;
  ASSERT_TRUE(delegate.WriteEditorState(chunk));
  ASSERT_EQ(chunk.ByteCount(), 12);
  delegate.CloseEditorView();

  RecordingGraphicsDelegate other(0);
  EXPECT_EQ(other.ReadEditorState(chunk, 0), 12);
  EXPECT_EQ(other.mSavedWidth, 640);
  EXPECT_EQ(other.mSavedHeight, 480);
  EXPECT_EQ(other.mSavedScale, 1.25f);
}

TEST_F(GraphicsDelegateTest, ShortOrMalformedEditorStateIsSafe)
{
  // Ten bytes, two short of a full piece. Width and height could be read, so a reader that stored
  // each value as it went would fail the checks below.
  IDataChunk chunk;
  chunk.Append(int32_t{700});
  chunk.Append(int32_t{500});
  chunk.Append(int16_t{1});
  const int widthBefore = delegate.mSavedWidth;
  const int heightBefore = delegate.mSavedHeight;
  const float scaleBefore = delegate.mSavedScale;
  EXPECT_EQ(delegate.ReadEditorState(chunk, 0), -1);
  EXPECT_EQ(delegate.mSavedWidth, widthBefore) << "a short piece changes nothing";
  EXPECT_EQ(delegate.mSavedHeight, heightBefore);
  EXPECT_EQ(delegate.mSavedScale, scaleBefore);
  EXPECT_EQ(delegate.ReadEditorState(chunk, -1), -1);

  // Open: a piece with a NaN scale must not resize the graphics object.
  IGraphics& graphics = Open();
  IDataChunk bad;
  bad.Append(int32_t{800});
  bad.Append(int32_t{600});
  bad.Append(std::numeric_limits<float>::quiet_NaN());
  // The length is complete, so the read still moves past all 12 bytes although the size is not
  // applied.
  EXPECT_EQ(delegate.ReadEditorState(bad, 0), 12);
  EXPECT_TRUE(graphics.mResizes.empty());

  IDataChunk good;
  good.Append(int32_t{800});
  good.Append(int32_t{600});
  good.Append(2.f);
  EXPECT_EQ(delegate.ReadEditorState(good, 0), 12);
  EXPECT_EQ(graphics.mResizes, (std::vector<std::tuple<int, int, float>>{{800, 600, 2.f}}));
}

TEST_F(GraphicsDelegateTest, LayoutRunsOnlyWhenSet)
{
  IGraphics* seen = nullptr;
  delegate.BuildEditorLayout(nullptr);
  // seen is captured by reference and the builder outlives this function, so it must not run
  // during TearDown.
  delegate.mLayoutBuilder = [&seen](IGraphics* graphics) { seen = graphics; };
  IGraphics& graphics = Open();
  delegate.BuildEditorLayout(&graphics);
  EXPECT_EQ(seen, &graphics);
}

} // namespace
} // namespace iplug::igraphics
