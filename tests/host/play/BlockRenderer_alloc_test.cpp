// The host's render loop allocates nothing: the blocks BlockRenderer renders (MIDI and sysex at
// their offsets, the unit's render call, the interleave and the recording's write, flushes to the
// file included) are counted by the replaced allocator of this executable and must make no call
// into it. The instrument's entry points are linked in and reached as a host reaches them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "HostBlockRenderer.h"
#include "HostRecording.h"
#include "HostedUnit.h"

extern "C" AudioComponentPlugInInterface* Quillotron_Factory(const AudioComponentDescription*);
extern "C" OSStatus Quillotron_Entry(ComponentParameters* params, Handle storage);

namespace
{

using host::files::MidiFileMessage;
using host::files::MidiMessageBytes;

constexpr double kRate = 48000.0;
constexpr UInt32 kBlock = 512;

MidiFileMessage Event(double seconds, std::vector<uint8_t> bytes)
{
  MidiFileMessage message;
  message.mSeconds = seconds;
  message.mBytes = MidiMessageBytes(bytes);
  return message;
}

TEST(BlockRenderer, RenderingBlocksWithEventsIntoARecordingAllocatesNothing)
{
  std::string error;
  auto unit = host::HostedUnit::OpenLinked("Quillotron", Quillotron_Factory, Quillotron_Entry,
                                           host::EntryRoute::kFactory, error);
  ASSERT_TRUE(unit) << error;
  ASSERT_EQ(unit->Configure(kRate, kBlock, 2), noErr);
  ASSERT_EQ(unit->Initialize(), noErr);

  // A chord every 50 ms with a sysex message among the notes, played again each second.
  std::vector<MidiFileMessage> events;
  for (int i = 0; i < 20; ++i)
  {
    const double at = i * 0.05;
    const auto key = static_cast<uint8_t>(48 + i % 24);
    events.push_back(Event(at, {0x90, key, 100}));
    events.push_back(Event(at, {0x90, static_cast<uint8_t>(key + 4), 90}));
    events.push_back(Event(at + 0.01, {0xF0, 0x7D, static_cast<uint8_t>(i), 0xF7}));
    events.push_back(Event(at + 0.04, {0x80, key, 0}));
    events.push_back(Event(at + 0.04, {0x80, static_cast<uint8_t>(key + 4), 0}));
  }
  const std::string path = std::filesystem::temp_directory_path() /
                           ("quillotron-" + std::to_string(::getpid()) + "-render.wav");
  host::HostRecording recording;
  ASSERT_TRUE(recording.Open(path, kRate, 0));
  host::BlockRenderer renderer(*unit, events, kRate, kBlock, &recording);
  renderer.LoopEvery(static_cast<int64_t>(kRate));

  // Three seconds in blocks of every length a render asks for, the last short one too.
  bool rendered = true;
  alloccount::Begin();
  for (int block = 0; block < 300; ++block)
    rendered = renderer.Render(block % 3 ? kBlock : kBlock / 5, error) && rendered;
  const int calls = alloccount::End();

  EXPECT_TRUE(rendered) << error;
  EXPECT_EQ(calls, 0);
  EXPECT_GT(renderer.Peak(), 0.0f);
  EXPECT_TRUE(recording.Finish());
  std::filesystem::remove(path);
}

}  // namespace
