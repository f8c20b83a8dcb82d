// The plug-in class across threads: the render thread fills the meter and scope queues while the
// main run loop's idle ticks drain them into the editor.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "CFRunLoop.h"
#include "Quillotron.h"

namespace
{
using namespace iplug;

// What reached the editor; outlives the plug-in, so the tick never writes into a dying object.
struct Delivered
{
  std::atomic<int> meters{0};
  std::atomic<int> scopes{0};
  std::atomic<int> malformed{0};
};

class CountingQuillotron : public Quillotron
{
public:
  explicit CountingQuillotron(Delivered& delivered)
      : Quillotron(InstanceInfo{}), mDelivered(delivered)
  {
  }

  // [main-thread] Checks every field that the render thread wrote: a packet copied in part would
  // show a stale or foreign header.
  void SendMessageToControl(int ctrlTag, int msgTag, int dataSize, const void* data) override
  {
    bool wellFormed = msgTag == 0;
    if (dataSize == sizeof(IMeterPacket))
    {
      IMeterPacket p;
      std::memcpy(&p, data, sizeof(p));
      wellFormed = wellFormed && p.mControlTag == ctrlTag && ctrlTag >= 3 && ctrlTag <= 8 &&
                   p.mChannelCount == 5 && p.mFirstChannel == 0 && p.mValues[3] == 0.0f &&
                   p.mValues[4] == 0.0f;
      mDelivered.meters++;
    }
    else if (dataSize == sizeof(IScopePacket))
    {
      const auto* frame = static_cast<const IScopePacket*>(data);
      wellFormed = wellFormed && ctrlTag == 1 && frame->mControlTag == 1 &&
                   frame->mChannelCount == 2 && frame->mFirstChannel == 0;
      mDelivered.scopes++;
    }
    else
      wellFormed = false;
    if (!wellFormed)
      mDelivered.malformed++;
  }

private:
  Delivered& mDelivered;
};

TEST(QuillotronThreads, IdleTicksDrainWhatTheRenderThreadSends)
{
  constexpr int kFrames = 64;
  constexpr int kTicks = 5;
  Delivered delivered;
  auto plug = std::make_unique<CountingQuillotron>(delivered);
  ASSERT_EQ(plug->DoInitialize(), noErr);
  plug->SetParamFromEditor(kParamShapingLfoAmount,
                           1.0);  // a fast stereo SHAPING LFO keeps the preview moving
  plug->SetParamFromEditor(kParamShapingLfoRate, 1.0);
  plug->ReceiveMidiMsg({0, 0x90, 60, 100});
  plug->StartIdleTimer();

  // Blocks go on until several ticks have delivered packets; between ticks the queues may fill.
  std::atomic<bool> stop{false};
  int blocks = 0;
  std::thread render(
      [&]
      {
        double left[kFrames], right[kFrames];
        double* outputs[2] = {left, right};
        while (!stop.load())
        {
          plug->RenderBlock(nullptr, outputs, kFrames);
          blocks++;
        }
      });
  // This thread plays the main thread: it runs the idle ticks while the block loop runs.
  int deliveringTicks = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (deliveringTicks < kTicks && std::chrono::steady_clock::now() < deadline)
  {
    const int before = delivered.meters.load();
    if (CFCompatRunLoopRunDueTimers(CFRunLoopGetMain()) > 0 && delivered.meters.load() > before)
      deliveringTicks++;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop.store(true);
  render.join();
  plug->StopIdleTimer();
  plug->OnPeriodicIdle();  // what arrived after the last tick

  EXPECT_EQ(deliveringTicks, kTicks);
  EXPECT_EQ(delivered.malformed.load(), 0);
  EXPECT_LE(delivered.meters.load(), 6 * blocks);
  EXPECT_GT(delivered.scopes.load(), 0);
  EXPECT_LE(delivered.scopes.load(), blocks);
}

}  // namespace
