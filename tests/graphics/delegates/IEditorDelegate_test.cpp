/*
 * Drives the editor delegate without any graphics and checks which hooks it reaches, in what order
 * and with which numbers. Each test builds its own recording delegate, calls it and compares the
 * whole log, so an extra or misplaced hook call fails as well as a missing one. Parameter tests
 * also check stepping, clamping and out-of-range indexes.
 */
#include "IEditorDelegate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RecordingDelegate.h"

namespace iplug
{
namespace
{
using Log = std::vector<std::string>;

TEST(IEditorDelegate, CreatesDefaultParametersAndSizeLimits)
{
  RecordingEditorDelegate delegate(89);
  EXPECT_EQ(delegate.NParams(), 89);
  EXPECT_EQ(delegate.GetParam(89), nullptr);
  EXPECT_EQ(delegate.GetParam(-1), nullptr);
  EXPECT_EQ(delegate.mViewMinWidth, 10);
  EXPECT_EQ(delegate.mViewMaxHeight, 100000);
}

TEST(IEditorDelegate, NotifyAllDispatchesEachParameterBeforeItsEditorNotice)
{
  RecordingEditorDelegate delegate(3);
  delegate.NotifyAllParamsChanged(kOriginRecall);
  // A dispatch entry holds index, origin and sample offset, an editor entry only index and origin.
  // The 2 is kOriginRecall, and -1 is the offset passed for a change with no sample position.
  EXPECT_EQ(delegate.mLog, (Log{"dispatch 0 2 -1", "editor 0 2", "dispatch 1 2 -1", "editor 1 2",
                                "dispatch 2 2 -1", "editor 2 2"}));
}

TEST(IEditorDelegate, BaseBodiesFallThroughToTheHooks)
{
  RecordingEditorDelegate delegate(2);
  delegate.SendMessageToControl(7, 3, 0, nullptr);
  delegate.SendCustomMessage(4, 0, nullptr);
  delegate.DeliverMidiToEditor(IMidiMsg{0, 0x90, 60, 1});
  delegate.DeliverParamValueToEditor(1, 0.5, true);
  // The custom entry puts the message tag before the control tag, so control 7 with message 3
  // reads "3 7". A message without a control carries -1.
  EXPECT_EQ(delegate.mLog, (Log{"custom 3 7", "custom 4 -1", "midi 144", "editor 1 4"}));

  // Opening without graphics sends every value to the (absent) controls and returns no view.
  delegate.mLog.clear();
  EXPECT_EQ(delegate.OpenEditorView(nullptr), nullptr);
  EXPECT_EQ(delegate.mLog, (Log{"editor 0 4", "editor 1 4"}));
}

TEST(IEditorDelegate, ValueFromTheEditorIsSteppedClampedAndReported)
{
  RecordingEditorDelegate delegate(2);
  IParam& param = *delegate.GetParam(1);
  ASSERT_TRUE(param.SetupDouble("Cutoff", 0.0, 0.0, 10.0, 2.5, "", IParam::kFlagStepped));
  delegate.SetParamFromEditor(1, 0.3);  // 3 snaps to 2.5
  EXPECT_DOUBLE_EQ(param.Value(), 2.5);
  EXPECT_EQ(delegate.mLog, (Log{"editor 1 3"}));

  delegate.mLog.clear();
  delegate.SetParamFromEditor(1, std::nan(""));
  delegate.SetParamFromEditor(5, 0.5);
  EXPECT_DOUBLE_EQ(param.Value(), 2.5);
  EXPECT_TRUE(delegate.mLog.empty()) << "a NaN position or an unknown index changes nothing";
}

TEST(IEditorDelegate, ValueToPositionStepsClampsAndMaps)
{
  RecordingEditorDelegate delegate(1);
  ASSERT_TRUE(
      delegate.GetParam(0)->SetupDouble("Gain", 0.0, -10.0, 10.0, 1.0, "", IParam::kFlagStepped));
  // 5.2 steps to 5, and (5 + 10) / 20 is 0.75. 99 clamps to the maximum, and the unknown index 3
  // gives 0.
  EXPECT_DOUBLE_EQ(delegate.ValueToPosition(0, 5.2), 0.75);
  EXPECT_DOUBLE_EQ(delegate.ValueToPosition(0, 99.0), 1.0);
  EXPECT_DOUBLE_EQ(delegate.ValueToPosition(3, 5.0), 0.0);
}

}  // namespace
}  // namespace iplug
