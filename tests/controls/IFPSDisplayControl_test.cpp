/*
 * Checks the frame time display: the texts it shows in each reading mode, the graph it draws from
 * the recorded frames, and its removal. ShowFrameTimeDisplay creates or deletes the display as a
 * special control, StartFrame records the time since the last frame from the test clock, and
 * DrawSelf turns the recorded samples into log entries that the tests read back.
 */
#include <gtest/gtest.h>

#include "IFPSDisplayControl.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
class FPSDisplayTest : public ControlTest
{
protected:
  // Looked up anew on each call, because hiding the display deletes it; a pointer kept from before
  // would dangle.
  IFPSDisplayControl* Display()
  {
    return static_cast<IFPSDisplayControl*>(
        mGraphics.SpecialControl(ESpecialControl::kFrameTimeDisplay));
  }
  std::vector<std::string> Readings()
  {
    mGraphics.mLog.clear();
    Display()->DrawSelf(mGraphics);
    std::vector<std::string> texts;
    // The prefix up to the opening quote is 6 characters long, so the text runs from index 6 to
    // the next quote.
    for (const std::string& e : mGraphics.LogOf("text '"))
      texts.push_back(e.substr(6, e.find('\'', 6) - 6));
    return texts;
  }
};

TEST_F(FPSDisplayTest, ShowsTheBackendLabelAndReadingsOfTheRecordedFrames)
{
  mGraphics.ShowFrameTimeDisplay(true);
  IFPSDisplayControl* display = Display();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->mBounds, IRECT(10, 10, 210, 60));
  EXPECT_TRUE(display->NeedsRedraw());
  // A history of zeros reads an infinite rate.
  EXPECT_EQ(Readings(),
            (std::vector<std::string>{"recording", "Frame Time", "inf FPS", "0.00 ms"}));
  // Frames 20 ms apart fill the ring.
  for (int i = 0; i <= 100; ++i)
  {
    mClock.AdvanceMs(20);
    mGraphics.StartFrame(1.f);
  }
  EXPECT_EQ(Readings(),
            (std::vector<std::string>{"recording", "Frame Time", "50.00 FPS", "20.00 ms"}));
  // Each press moves on to the next reading, from frames per second to milliseconds to percent and
  // back.
  mGraphics.DispatchMouseDown({At(50, 30)});
  EXPECT_EQ(Readings(), (std::vector<std::string>{"recording", "Frame Time", "20.00 ms"}));
  mGraphics.DispatchMouseDown({At(50, 30)});
  EXPECT_EQ(Readings(), (std::vector<std::string>{"recording", "Frame Time", "0.0 %"}));
  mGraphics.DispatchMouseDown({At(50, 30)});
  EXPECT_EQ(display->mReadingMode, IFPSDisplayControl::kFramesPerSecond);
}

TEST_F(FPSDisplayTest, GraphRunsOldestFirstAcrossTheInsetBounds)
{
  mGraphics.ShowFrameTimeDisplay(true);
  IFrameTimeRing& ring = Display()->mFrameTimes;
  // The newest sample, 10 ms, in the slot written last; the oldest after it.
  ring.mWriteIndex = 41;
  ring.mSamples[41] = 0.010f;
  ring.mSamples[42] = 0.020f;
  Display()->mReadingMode = IFPSDisplayControl::kMilliseconds;
  mGraphics.mLog.clear();
  Display()->DrawSelf(mGraphics);
  const std::vector<std::string> lines = mGraphics.LogOf("path line");
  // One line for each of the 100 samples and one more that brings the path to the bottom right
  // corner.
  ASSERT_EQ(lines.size(), 101u);
  // Graph (12, 12, 208, 58): 20 ms fills its height, 10 ms half of it.
  EXPECT_EQ(lines.front(), "path line 12 12");
  // The graph is 46 high, so 10 ms rises 23 from the bottom: 58 - 23 = 35. The newest sample lies
  // at the right edge.
  EXPECT_EQ(lines[99], "path line 208 35");
  EXPECT_EQ(lines.back(), "path line 210 60");
  EXPECT_EQ(mGraphics.LogOf("path fill"), std::vector<std::string>{"path fill 255,200,200,200"});
}

TEST_F(FPSDisplayTest, HidingDeletesTheDisplayAndStopsRecording)
{
  mGraphics.ShowFrameTimeDisplay(true);
  mGraphics.ShowFrameTimeDisplay(true);  // one only
  mGraphics.ShowFrameTimeDisplay(false);
  // Shown twice but hidden once: a second display would still be found here.
  EXPECT_EQ(Display(), nullptr);
  EXPECT_FALSE(mGraphics.mFrameTimeRing);
  mClock.AdvanceMs(20);
  mGraphics.StartFrame(1.f);  // nowhere to record: nothing happens
}

}  // namespace
