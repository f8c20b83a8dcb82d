/*
 * Keeps a fixed-capacity array sorted by sample offset, so a reader can take messages from the
 * front until one lies too late.
 */
#include "MidiMessageQueue.h"

#include <algorithm>
#include <cstring>

namespace iplug
{

MidiMessageQueue::MidiMessageQueue(int capacity) { mMessages.Resize(std::max(capacity, 1)); }

bool MidiMessageQueue::Add(const IMidiMsg& msg)
{
  // Growing would allocate on the render thread: a full queue drops the message instead.
  if (mCount == Capacity())
    return false;
  IMidiMsg* messages = mMessages.Get();
  IMidiMsg entry = msg;
  entry.mFrameOffset = std::max(entry.mFrameOffset, 0);
  int at = mCount;
  // The strict comparison puts a new message behind those with an equal offset.
  while (at > 0 && messages[at - 1].mFrameOffset > entry.mFrameOffset)
    --at;
  std::memmove(messages + at + 1, messages + at, sizeof(IMidiMsg) * (mCount - at));
  messages[at] = entry;
  ++mCount;
  return true;
}

void MidiMessageQueue::Consume(int count, int frames)
{
  count = std::clamp(count, 0, mCount);
  IMidiMsg* messages = mMessages.Get();
  std::memmove(messages, messages + count, sizeof(IMidiMsg) * (mCount - count));
  mCount -= count;
  // After a block of 64 frames, a message at offset 70 is due at 6.
  for (int i = 0; i < mCount; ++i)
    messages[i].mFrameOffset -= frames;
}

void MidiMessageQueue::ClearAndResize(int capacity)
{
  mCount = 0;
  mMessages.Resize(std::max(capacity, 1), true);
}

}  // namespace iplug
