// The instrument's object under the threads a host uses at once: a render thread, a thread
// delivering MIDI and automation, and the main thread running idle ticks. Nothing here takes a
// lock; ThreadSanitizer checks that nothing races, the test that nothing is torn or reordered.
// Host and editor MIDI both reach the engine from the render thread, its note list's one producer.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HostBuffers.h"
#include "Quillotron.h"

namespace
{
using namespace iplug;

constexpr UInt32 kBlock = 256;

// Runs on the render thread only.
struct EchoOrder
{
  int received = 0;
  int fromEditor = 0;
  int outOfOrder = 0;
  int last = -1;
  static OSStatus Record(void* user, const AudioTimeStamp*, UInt32, const MIDIPacketList* list)
  {
    auto* self = static_cast<EchoOrder*>(user);
    const MIDIPacket* p = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; i++, p = MIDIPacketNext(p))
      for (UInt16 b = 0; b + 3 <= p->length; b += 3)
      {
        if (p->data[b] != 0xB0)
        {
          self->fromEditor++;
          continue;
        }
        // The host's messages carry a running number in their two data bytes.
        const int number = p->data[b + 1] * 128 + p->data[b + 2];
        self->outOfOrder += number <= self->last;
        self->last = number;
        self->received++;
      }
    return noErr;
  }
};

TEST(IPlugAUThreads, RenderMidiAutomationAndIdleTicksRunTogether)
{
  Quillotron plug(InstanceInfo{});
  EchoOrder echo;
  const AUMIDIOutputCallbackStruct callback = {&EchoOrder::Record, &echo};
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                               &callback, sizeof(callback)),
            noErr);
  const UInt32 frames = kBlock;
  ASSERT_EQ(plug.DoSetProperty(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                               &frames, 4),
            noErr);
  ASSERT_EQ(plug.DoInitialize(), noErr);

  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread render(
      [&]
      {
        HostBuffers out(2, kBlock);
        double time = 0;
        while (!stop.load())
        {
          const AudioTimeStamp ts = SampleTimeStamp(time);
          time += kBlock;
          AudioUnitRenderActionFlags flags = 0;
          ASSERT_EQ(plug.DoRender(&flags, &ts, 0, kBlock, out.list()), noErr);
        }
      });
  std::thread host(
      [&]
      {
        for (int i = 0; i < 2000; i++)
        {
          // A control change (not a note: notes would fill the engine's note list) numbered i.
          plug.DoMIDIEvent(0xB0, static_cast<UInt32>(i / 128), static_cast<UInt32>(i % 128), 0);
          sent++;
          plug.DoSetParameter(static_cast<AudioUnitParameterID>(i % 89), kAudioUnitScope_Global, 0,
                              0.5f, 0);
          if (i % 64 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      });
  for (int tick = 0; tick < 200; tick++)
  {
    plug.OnPeriodicIdle();
    plug.SetParamFromEditor(8, (tick % 10) / 10.0);
    plug.SendMidiFromEditor({0, 0xB1, 7, static_cast<uint8_t>(tick % 128)});
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  host.join();
  std::this_thread::sleep_for(
      std::chrono::milliseconds(20));  // the last echoes leave with a render
  stop = true;
  render.join();

  EXPECT_EQ(echo.outOfOrder, 0);
  EXPECT_GT(echo.received, 0);
  EXPECT_GT(echo.fromEditor, 0);
  EXPECT_LE(echo.received, sent.load());  // a full queue may drop, never duplicate
}

}  // namespace
