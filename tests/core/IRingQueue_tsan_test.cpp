// Producers and a consumer on separate threads; run under ThreadSanitizer by `make tsan`.
#include "IMpscRingQueue.h"
#include "IParamUpdate.h"
#include "IPlugMidi.h"
#include "IRingQueue.h"

#include <array>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using iplug::IParamUpdate;

// Pushes count entries, waiting whenever the queue is full. Returns how often a push was refused
// although the producer had just seen room: with one producer the count it reads can only
// overstate what waits, so that must never happen.
template <typename Queue, typename Entry>
int PushAll(Queue& queue, int count, Entry (*make)(int))
{
  int refusedWithRoom = 0;
  for (int i = 0; i < count; ++i)
  {
    const Entry entry = make(i);
    for (;;)
    {
      const bool roomSeen = queue.Count() < Queue::Capacity();
      if (queue.TryPush(entry))
        break;
      refusedWithRoom += roomSeen;
      std::this_thread::yield();  // full: wait for the consumer
    }
  }
  return refusedWithRoom;
}

iplug::IMidiSysexEntry MakeSysex(int seq)
{
  iplug::IMidiSysexEntry entry;
  entry.mFrameOffset = seq;
  entry.mByteCount = 512;
  for (uint8_t& b : entry.mPayload)
    b = static_cast<uint8_t>(seq * 31 + 7);
  return entry;
}

TEST(RingQueueThreads, SysexArrivesInOrderAndWhole)
{
  constexpr int kCount = 20000;
  static iplug::IRingQueue<iplug::IMidiSysexEntry, 4>
      queue;  // small: the producer often meets a full queue
  int refusedWithRoom = 0;
  std::thread producer([&] { refusedWithRoom = PushAll(queue, kCount, MakeSysex); });

  int received = 0, torn = 0, outOfOrder = 0;
  iplug::IMidiSysexEntry out;
  while (received < kCount)
  {
    if (!queue.TryPop(out))
    {
      std::this_thread::yield();
      continue;
    }
    if (out.mFrameOffset != received)
      ++outOfOrder;
    const uint8_t expected = static_cast<uint8_t>(out.mFrameOffset * 31 + 7);
    for (uint8_t b : out.mPayload)
      torn += b != expected;
    ++received;
  }
  producer.join();
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(refusedWithRoom, 0);
  EXPECT_EQ(queue.Count(), 0);
}

TEST(MpscQueueThreads, EachProducersUpdatesArriveInOrderAndNoneIsLost)
{
  constexpr int kProducers = 2, kPerProducer = 100000;
  static iplug::IMpscRingQueue<IParamUpdate, 512> queue;
  // index = producer, value = its sequence number; the value of a torn entry would not be whole
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back(
        [p]
        {
          for (int i = 0; i < kPerProducer; ++i)
            while (!queue.TryPush({p, static_cast<double>(i) + 0.25}))
              std::this_thread::yield();
        });

  std::array<int, kProducers> next{};
  int errors = 0, received = 0;
  IParamUpdate out;
  while (received < kProducers * kPerProducer)
  {
    if (!queue.TryPop(out))
    {
      std::this_thread::yield();
      continue;
    }
    if (out.mParamIndex < 0 || out.mParamIndex >= kProducers ||
        out.mNewValue != next[out.mParamIndex] + 0.25)
      ++errors;
    else
      ++next[out.mParamIndex];
    ++received;
  }
  for (std::thread& t : producers)
    t.join();
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(next[0], kPerProducer);
  EXPECT_EQ(next[1], kPerProducer);
}

}  // namespace
