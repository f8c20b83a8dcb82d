/*
 * Checks how the graphics delegate creates, feeds, closes and reopens its editor, with a fake
 * graphics object in place of a real one. The fixture's factory makes that object when the editor
 * opens. Delegate calls then pass through the link functions and leave their traces in the
 * controls and the graphics fields, while the hooks write to the delegate's log. Size and scale
 * outlive the graphics object, either remembered in the delegate or written to a chunk. The tests
 * compare both sides, with the editor open and closed.
 */
#include "IGEditorDelegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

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
    // Captures the fixture by pointer, which holds because the delegate is a member of the same
    // fixture. The delegate takes over the raw pointer returned and deletes it on close.
    delegate.mGraphicsFactory = [this]
    {
      ++factoryCalls;
      auto* graphics = new IGraphics();
      // Value 0 of this control is parameter 7 and value 1 is parameter 3, so mixing up value and
      // parameter indexes shows. Parameter 3 is shared with the next control, and the third has no
      // values at all.
      graphics->Add(1, {7, 3});
      graphics->Add(2, {3}, true);
      graphics->Add(3, {}, true);
      return graphics;
    };
  }

  // Closing comes before the count because the delegate member is still alive here and would
  // otherwise hold a graphics object.
  void TearDown() override
  {
    delegate.CloseEditorView();
    EXPECT_EQ(IGraphics::sLiving, 0) << "every graphics object made is deleted";
  }

  // The reference is valid only until CloseEditorView, which deletes the object.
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
  EXPECT_EQ(graphics.mControls[0]->mValues, (std::vector<double>{-1.0, 0.25}))
      << "value 0 (parameter 7) untouched";
  EXPECT_EQ(graphics.mControls[1]->mValues, (std::vector<double>{0.25}));
  EXPECT_EQ(delegate.mLog, (Log{"editor 3 4"}));

  // A real value is stepped, clamped and mapped first.
  ASSERT_TRUE(
      delegate.GetParam(3)->SetupDouble("Depth", 0.0, 0.0, 8.0, 2.0, "", IParam::kFlagStepped));
  // The false flag marks a real value: 4.9 steps to 4, and 4 / 8 is 0.5.
  delegate.DeliverParamValueToEditor(3, 4.9, false);
  EXPECT_DOUBLE_EQ(graphics.mControls[1]->mValues[0], 0.5);
  delegate.DeliverParamValueToEditor(3, std::numeric_limits<double>::quiet_NaN(), true);
  EXPECT_DOUBLE_EQ(graphics.mControls[1]->mValues[0], 0.5)
      << "a NaN position never reaches a control";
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

  // True here means the delegate passed on the pointer position it queried, since the fake accepts
  // no other.
  EXPECT_TRUE(delegate.ForwardKeyDown(IKeyPress{}));
  EXPECT_TRUE(delegate.ForwardKeyUp(IKeyPress{}));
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

  // The fields are set directly, so no resize is logged and the delegate can learn the new size
  // only by reading the object as it closes.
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
  // Each "closed" entry now makes the hook call CloseEditorView again, so a close that did not
  // guard against re-entry would recurse without end.
  delegate.mCloseAgainFromHook = true;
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

  // This delegate has no editor open, so the size read goes to its saved fields. The result 12 is
  // the position after the piece.
  RecordingGraphicsDelegate other(0);
  EXPECT_EQ(other.ReadEditorState(chunk, 0), 12);
  EXPECT_EQ(other.mSavedWidth, 640);
  EXPECT_EQ(other.mSavedHeight, 480);
  EXPECT_EQ(other.mSavedScale, 1.25f);
}

// Builds the 12-byte piece in the order the delegate reads it: two 32-bit integers, then a 32-bit
// float.
IDataChunk EditorPiece(int32_t width, int32_t height, float scale)
{
  IDataChunk chunk;
  chunk.Append(width);
  chunk.Append(height);
  chunk.Append(scale);
  return chunk;
}

TEST_F(GraphicsDelegateTest, ShortOrMalformedEditorStateChangesNothing)
{
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Two bytes short, yet width and height are whole and valid, so a reader that stored fields as
  // it went would be caught.
  IDataChunk tenBytes;
  tenBytes.Append(int32_t{700});
  tenBytes.Append(int32_t{500});
  tenBytes.Append(int16_t{1});
  struct Case
  {
    const char* name;
    IDataChunk chunk;
    int startPos;
  };
  // The sizes differ from the 640 x 480 remembered below, so even a partly applied piece shows.
  // Start 4 leaves only 8 of the 12 bytes needed.
  const Case cases[] = {
      {"ten bytes", tenBytes, 0},
      {"negative start", EditorPiece(700, 500, 1.5f), -1},
      {"start leaves too few", EditorPiece(700, 500, 1.5f), 4},
      {"NaN scale", EditorPiece(800, 600, kNaN), 0},
      {"infinite scale", EditorPiece(800, 600, kInf), 0},
      {"negative scale", EditorPiece(800, 600, -2.f), 0},
      {"negative width", EditorPiece(-800, 600, 2.f), 0},
      {"negative height", EditorPiece(800, -600, 2.f), 0},
  };

  // Closed: the remembered size stays what the last close left.
  ASSERT_EQ(delegate.ReadEditorState(EditorPiece(640, 480, 1.25f), 0), 12);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(delegate.ReadEditorState(c.chunk, c.startPos), -1);
    EXPECT_EQ(std::make_tuple(delegate.mSavedWidth, delegate.mSavedHeight, delegate.mSavedScale),
              std::make_tuple(640, 480, 1.25f));
  }

  // Open: the graphics object is never resized by a bad piece.
  IGraphics& graphics = Open();
  // Opening has just applied the remembered 640 x 480, and that entry must go before counting
  // resizes.
  graphics.mResizes.clear();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(delegate.ReadEditorState(c.chunk, c.startPos), -1);
  }
  EXPECT_TRUE(graphics.mResizes.empty());
}

TEST_F(GraphicsDelegateTest, EditorStateResizesAnOpenEditorOnlyWithAWholeSize)
{
  IGraphics& graphics = Open();
  EXPECT_EQ(delegate.ReadEditorState(EditorPiece(0, 0, 0.f), 0), 12)
      << "what a never-opened editor writes";
  // A zero in any one field is enough to prevent the resize, but the piece still counts as read
  // and the position advances.
  EXPECT_EQ(delegate.ReadEditorState(EditorPiece(800, 600, 0.f), 0), 12);
  EXPECT_TRUE(graphics.mResizes.empty());
  EXPECT_EQ(delegate.ReadEditorState(EditorPiece(800, 600, 2.f), 0), 12);
  EXPECT_EQ(graphics.mResizes, (std::vector<std::tuple<int, int, float>>{{800, 600, 2.f}}));
}

TEST_F(GraphicsDelegateTest, OpenedAndRestoredHooksSendEveryValueToTheControls)
{
  ASSERT_TRUE(
      delegate.GetParam(3)->SetupDouble("Depth", 6.0, 0.0, 8.0, 2.0, "", IParam::kFlagStepped));
  ASSERT_TRUE(delegate.GetParam(7)->SetupDouble("Rate", 2.0, 0.0, 10.0, 0.5));
  IGraphics& graphics = Open();
  delegate.OnEditorOpened();
  // Parameter 7 is 2 / 10 = 0.2 and parameter 3 is 6 / 8 = 0.75, in the order of the control's
  // value indexes.
  EXPECT_EQ(graphics.mControls[0]->mValues, (std::vector<double>{0.2, 0.75}));
  EXPECT_EQ(graphics.mControls[1]->mValues, (std::vector<double>{0.75}));
  // Eight in total also shows that opening alone sent no notices; they come from OnEditorOpened,
  // even for parameters without a control.
  EXPECT_EQ(delegate.mLog.size(), 8u) << "one editor notice per parameter";

  delegate.GetParam(3)->Set(2.0);
  delegate.OnStateRestored();
  EXPECT_EQ(graphics.mControls[0]->mValues, (std::vector<double>{0.2, 0.25}));
  EXPECT_EQ(graphics.mControls[1]->mValues, (std::vector<double>{0.25}));
}

TEST_F(GraphicsDelegateTest, LayoutRunsOnlyWhenSet)
{
  IGraphics* seen = nullptr;
  // With no builder set this call must simply return.
  delegate.BuildEditorLayout(nullptr);
  delegate.mLayoutBuilder = [&seen](IGraphics* graphics) { seen = graphics; };
  IGraphics& graphics = Open();
  delegate.BuildEditorLayout(&graphics);
  EXPECT_EQ(seen, &graphics);
}

}  // namespace
}  // namespace iplug::igraphics
