// The API base's queues and idle timer with the threads that use them; run under ThreadSanitizer.
#include "IPlugAPIBase.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestPlugin.h"

namespace
{

using namespace iplug;

class ReceivingPlugin : public testplugin::TestPlugin
{
public:
  void DeliverParamValueToEditor(int paramIdx, double value, bool) override
  {
    received[paramIdx].push_back(value);
  }
  void OnPeriodicIdle() override { ++ticks; }
  std::vector<double> received[testplugin::kParamCount];
  int ticks = 0;  // main thread only
};

TEST(APIBaseThreads, HostAndRenderThreadsBothReachTheEditorInOrder)
{
  constexpr int kEach = 200;  // together below the queue's capacity: nothing may be dropped
  ReceivingPlugin plugin;
  std::atomic<int> producersDone{0};
  auto produce = [&](int paramIdx)
  {
    for (int i = 0; i < kEach; ++i)
    {
      plugin.GetParam(paramIdx)->Set(i % 2);
      plugin.QueueParamValueForEditor(paramIdx, i, false);
    }
    producersDone.fetch_add(1);
  };
  std::thread hostThread(produce, testplugin::kCutoff);
  std::thread renderThread(produce, testplugin::kMono);

  // The main thread ticks while they push, and reads the values they store.
  double seen = 0;
  while (producersDone.load() < 2 || plugin.mParamUpdatesToEditor.Count() > 0)
  {
    plugin.OnIdleTimer();
    seen +=
        plugin.GetParam(testplugin::kCutoff)->Value() + plugin.GetParam(testplugin::kMono)->Value();
  }
  hostThread.join();
  renderThread.join();
  EXPECT_GE(seen, 0.0);

  for (int paramIdx : {testplugin::kCutoff, testplugin::kMono})
  {
    const std::vector<double>& got = plugin.received[paramIdx];
    ASSERT_EQ(got.size(), static_cast<size_t>(kEach)) << paramIdx;
    for (int i = 0; i < kEach; ++i)
      EXPECT_EQ(got[i], i) << paramIdx;
  }
}

TEST(APIBaseThreads, AParameterValuePublishesWhatWasWrittenBeforeIt)
{
  // The host thread prepares data, then stores a value; a thread that sees the value may read the
  // data. Holds only when stores release and loads acquire.
  ReceivingPlugin plugin;
  IParam* voices = plugin.GetParam(testplugin::kVoices);
  ASSERT_NE(voices, nullptr);
  std::vector<int> preparedByHost;
  std::thread hostThread(
      [&]
      {
        preparedByHost.assign(64, 7);
        voices->Set(9);
      });
  while (voices->Value() != 9)
    std::this_thread::yield();
  EXPECT_EQ(preparedByHost.size(), 64u);
  hostThread.join();
}

// Each tick announces itself, then takes a while: a stop right after the announcement meets
// the tick in progress.
class SlowTickPlugin : public testplugin::TestPlugin
{
public:
  void OnPeriodicIdle() override
  {
    startedTicks.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++ticks;
  }
  int ticks = 0;  // plain: only ordered with the stopping thread through the stop itself
  std::atomic<int> startedTicks{0};
};

TEST(APIBaseThreads, StoppingWaitsForARunningTickAndNoneFollows)
{
  std::atomic<bool> quit{false};
  std::thread mainLoop(
      [&]
      {
        while (!quit.load())
        {
          CFCompatRunLoopRunDueTimers(CFRunLoopGetMain());
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
  for (int round = 0; round < 5; ++round)
  {
    auto plugin = std::make_unique<SlowTickPlugin>();
    plugin->StartIdleTimer();  // only once the object is whole
    while (plugin->startedTicks.load() < 2)
      std::this_thread::yield();
    plugin->StopIdleTimer();  // before the object starts to go
    const int ticks = plugin->ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(plugin->ticks, ticks);
    EXPECT_GE(ticks, 2);
    plugin.reset();
  }
  quit.store(true);
  mainLoop.join();
}

}  // namespace
