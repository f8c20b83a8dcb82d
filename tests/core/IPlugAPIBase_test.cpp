/*
 * Exercises the plug-in base through TestPlugin, which logs its calls as text, so that both the
 * calls and their order can be compared. Values, MIDI and sysex bound for the editor wait in
 * queues until OnIdleTimer delivers them. In the other direction a parameter value takes effect at
 * once, while MIDI and sysex from the editor are queued. The queue tests call OnIdleTimer
 * directly; the last test lets the real timer fire through the main run loop under a manual clock.
 */
#include "IPlugAPIBase.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "TestPlugin.h"
#include "compat/corefoundation/ManualClock.h"

namespace
{

using namespace iplug;
using testplugin::TestPlugin;
using Log = std::vector<std::string>;

TEST(APIBase, ConstructionTakesTheSetupAndStartsNoTimer)
{
  TestPlugin plugin;
  EXPECT_STREQ(plugin.mDisplayName.Get(), "TestSynth");
  EXPECT_EQ(plugin.mUniqueCode, testplugin::kCode);
  EXPECT_EQ(plugin.mApiKind, 2);
  EXPECT_TRUE(plugin.mHasEditor);
  // -1 means that no host has been identified yet, which differs from 0, the id of an unknown
  // host.
  EXPECT_EQ(plugin.mHostKind, -1);
  // A timer started during construction could tick into an object whose derived part does not
  // exist yet.
  EXPECT_EQ(plugin.mIdleTimer, nullptr);
  EXPECT_EQ(plugin.NPresets(), 4);
  EXPECT_EQ(plugin.mParamUpdatesToEditor.Count() + plugin.mMidiToEditorQueue.Count(), 0);
}

TEST(APIBase, IdentifyHostSetsIdAndVersionThenRunsTheHooks)
{
  TestPlugin plugin;
  plugin.IdentifyHost("Cubase 12", 0x000C0700);
  EXPECT_EQ(plugin.mHostKind, 3);
  EXPECT_EQ(plugin.mHostRelease, 0x000C0700);
  EXPECT_EQ(plugin.log, (Log{"prepare", "detected"}));
  plugin.IdentifyHost(nullptr, 0);  // a later identification replaces the first
  // A null name counts as unknown, so id 0 replaces the earlier 3 instead of being ignored.
  EXPECT_EQ(plugin.mHostKind, 0);
}

TEST(APIBase, QueueParamValueForEditorQueuesTheRealValue)
{
  TestPlugin plugin;
  // The last argument marks the value as normalised: 0.5 is converted to the real 5.0, which is
  // both queued and returned.
  EXPECT_EQ(plugin.QueueParamValueForEditor(testplugin::kVoices, 0.5, true), 5.0);
  EXPECT_EQ(plugin.QueueParamValueForEditor(testplugin::kCutoff, 7.0, false), 7.0);  // as sent
  // nothing queued for a bad index or a value that is not finite
  plugin.QueueParamValueForEditor(99, 0.5, false);
  plugin.QueueParamValueForEditor(-1, 0.5, true);
  plugin.QueueParamValueForEditor(0, std::nan(""), false);
  // Of the five calls only the first two leave an entry, and they come out in the order they went
  // in.
  ASSERT_EQ(plugin.mParamUpdatesToEditor.Count(), 2);
  IParamUpdate update;
  ASSERT_TRUE(plugin.mParamUpdatesToEditor.TryPop(update));
  EXPECT_EQ(update.mParamIndex, testplugin::kVoices);
  EXPECT_EQ(update.mNewValue, 5.0);
}

// Puts one entry into each of the three editor queues. In the log the status byte 0x90 appears as
// 144 and the sysex entry as its byte count, 6.
void FillEditorQueues(TestPlugin& plugin)
{
  plugin.QueueParamValueForEditor(1, 3.0, false);
  plugin.mMidiToEditorQueue.TryPush(IMidiMsg{0, 0x90, 60, 100});
  IMidiSysexEntry entry;
  entry.mByteCount = 6;
  plugin.mSysexToEditorQueue.TryPush(entry);
}

TEST(APIBase, IdleTickDeliversParamsThenMidiThenSysexThenIdles)
{
  TestPlugin plugin;
  FillEditorQueues(plugin);
  plugin.OnIdleTimer();
  EXPECT_EQ(plugin.log, (Log{"param 1=3.000000", "midi 144", "sysex 6", "idle"}));
  plugin.log.clear();
  plugin.OnIdleTimer();
  // A second tick has nothing left to deliver, so the first one removed the entries and did not
  // just read them.
  EXPECT_EQ(plugin.log, (Log{"idle"}));
}

TEST(APIBase, IdleTickWithoutEditorOnlyIdlesAndPopsNothing)
{
  TestPlugin plugin(4, false, /*hasEditor*/ false);
  FillEditorQueues(plugin);
  plugin.OnIdleTimer();
  EXPECT_EQ(plugin.log, (Log{"idle"}));
  EXPECT_EQ(plugin.mParamUpdatesToEditor.Count(), 1);
  EXPECT_EQ(plugin.mMidiToEditorQueue.Count(), 1);
  EXPECT_EQ(plugin.mSysexToEditorQueue.Count(), 1);
}

// Every delivery makes the host send another value: a tick must still end.
class ChattyPlugin : public TestPlugin
{
public:
  // Queues a new value while the tick is still draining; a loop that ran until the queue was empty
  // would never end.
  void DeliverParamValueToEditor(int paramIdx, double value, bool normalised) override
  {
    TestPlugin::DeliverParamValueToEditor(paramIdx, value, normalised);
    QueueParamValueForEditor(paramIdx, value + 1.0, false);
  }
};

TEST(APIBase, IdleTickDrainsOnlyWhatWasWaitingWhenItBegan)
{
  ChattyPlugin plugin;
  plugin.QueueParamValueForEditor(0, 0.0, false);
  plugin.QueueParamValueForEditor(0, 10.0, false);
  plugin.OnIdleTimer();
  // Two values wait when the tick begins, so 0 and 10 go out, and their replies 1 and 11 stay for
  // the next tick.
  EXPECT_EQ(plugin.log, (Log{"param 0=0.000000", "param 0=10.000000", "idle"}));
  EXPECT_EQ(plugin.mParamUpdatesToEditor.Count(), 2);  // the replies wait for the next tick
  plugin.log.clear();
  plugin.OnIdleTimer();
  EXPECT_EQ(plugin.log, (Log{"param 0=1.000000", "param 0=11.000000", "idle"}));
}

TEST(APIBase, EditorValueIsStoredReportedAndDispatched)
{
  TestPlugin plugin;
  plugin.BeginParamGestureFromEditor(1);
  plugin.SetParamFromEditor(1, 0.3);
  plugin.EndParamGestureFromEditor(1);
  EXPECT_EQ(plugin.GetParam(1)->Value(), 3.0);
  // The host gets the normalised 0.3 while the parameter stores the real 3.0, and the host hears
  // of it before the change hook runs.
  EXPECT_EQ(plugin.log,
            (Log{"begin 1", "host 1=0.300000", "changed 1 origin 3 offset -1", "end 1"}));

  plugin.log.clear();
  // Index 9 is past the four parameters and NaN is not a value: both are dropped before anything
  // is stored or reported.
  plugin.SetParamFromEditor(9, 0.3);
  plugin.SetParamFromEditor(0, std::nan(""));
  EXPECT_TRUE(plugin.log.empty());
  EXPECT_EQ(plugin.GetParam(0)->Value(), 0.5);
}

TEST(APIBase, ReportAllParamsToHostSendsNormalisedValuesInOrder)
{
  TestPlugin plugin;
  // 10 is the top of parameter 1's span, so it is reported as 1.000000.
  plugin.SetValues(0.25, 10, 1, 0);
  plugin.ReportAllParamsToHost();
  EXPECT_EQ(plugin.log,
            (Log{"host 0=0.250000", "host 1=1.000000", "host 2=1.000000", "host 3=0.000000"}));
}

TEST(APIBase, ResizeRequestAsksTheHostOnlyWhenItMust)
{
  TestPlugin plugin;
  EXPECT_TRUE(plugin.ResizeRequestFromEditor(800, 600, false));
  EXPECT_FALSE(plugin.ResizeRequestFromEditor(800, 600, true));
  EXPECT_EQ(plugin.log, (Log{"resize 800x600"}));
}

TEST(APIBase, EditorMidiAndSysexAreQueuedForTheRenderThread)
{
  TestPlugin plugin;
  for (int i = 0; i < 33; ++i)
    plugin.SendMidiFromEditor(IMidiMsg{i, 0x90, 60, 1});
  EXPECT_EQ(plugin.mMidiFromEditorQueue.Count(), 32);  // the 33rd is dropped

  // Longer than the 513 bytes claimed below, so that message is refused for its count and not for
  // a short buffer.
  std::vector<uint8_t> bytes(520, 0xF0);
  plugin.SendSysexFromEditor(IMidiSysex{3, 4, bytes.data()});
  plugin.SendSysexFromEditor(IMidiSysex{0, 513, bytes.data()});  // too long: dropped
  plugin.SendSysexFromEditor(IMidiSysex{0, -2, bytes.data()});   // negative: dropped
  plugin.SendSysexFromEditor(IMidiSysex{0, 0, nullptr});         // empty: queued
  ASSERT_EQ(plugin.mSysexFromEditorQueue.Count(), 2);
  IMidiSysexEntry entry;
  ASSERT_TRUE(plugin.mSysexFromEditorQueue.TryPop(entry));
  EXPECT_EQ(entry.mFrameOffset, 3);
  EXPECT_EQ(entry.mByteCount, 4);
  EXPECT_EQ(entry.mPayload[3], 0xF0);
  // The source holds 0xF0 here too; the zero shows that the copy stopped at the count of 4.
  EXPECT_EQ(entry.mPayload[4], 0);

  // Custom messages skip the queues: the call is logged without any tick.
  plugin.SendCustomMessageFromEditor(7, 8, 9, nullptr);
  EXPECT_EQ(plugin.log, (Log{"custom 7 8 9"}));
}

TEST(APIBase, MatchesStoredStateComparesEveryParameterWithinItsSpan)
{
  TestPlugin plugin;
  plugin.SetValues(0.25, 3, 1, 2);
  // The leading 9.0 is not a parameter value. Starting at 1 lines the rest up with the four
  // parameters, while starting at 0 compares 9.0 with 0.25. Cut to four elements, only three
  // values remain for four parameters.
  const std::vector<double> stored = {9.0, 0.25, 3.0, 1.0, 2.0};
  EXPECT_TRUE(plugin.MatchesStoredState(stored, 1));
  EXPECT_FALSE(plugin.MatchesStoredState(stored, 0));
  EXPECT_FALSE(plugin.MatchesStoredState(std::span(stored).first(4), 1));  // too short
  EXPECT_FALSE(plugin.MatchesStoredState(stored, -1));

  WDL_TypedBuf<int32_t> list;
  plugin.ListFirstParamIndices(3, list);
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.Get()[2], 2);
  plugin.ListFirstParamIndices(4, list);  // not below the parameter count
  // A refused count leaves the earlier list as it was.
  EXPECT_EQ(list.GetSize(), 3);
}

TEST(APIBase, IdleTimerTicksFromStartUntilStopped)
{
  // Time moves only through Advance, so the number of ticks is exact.
  ManualClock clock(100.0);
  auto runLoop = [] { CFCompatRunLoopRunDueTimers(CFRunLoopGetMain()); };
  {
    TestPlugin plugin;
    runLoop();
    EXPECT_EQ(plugin.Count("idle"), 0);  // not started by construction
    plugin.StartIdleTimer();
    runLoop();
    clock.Advance(0.02);
    runLoop();
    // One tick was due as soon as the timer started and the second after the 0.02 seconds.
    EXPECT_EQ(plugin.Count("idle"), 2);
    plugin.StartIdleTimer();  // restarting replaces the timer: still one tick per period
    EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), 1);
    plugin.StopIdleTimer();
    // Stopping again with no timer running is allowed.
    plugin.StopIdleTimer();
    clock.Advance(0.02);
    runLoop();
    EXPECT_EQ(plugin.Count("idle"), 2);
    plugin.StartIdleTimer();
  }  // destroyed while running: the timer goes first
  EXPECT_EQ(CFCompatRunLoopTimerCount(CFRunLoopGetMain()), 0);
  clock.Advance(0.02);
  // A timer left behind would call into the destroyed plug-in here.
  runLoop();
}

}  // namespace
