#pragma once
// Short MIDI messages waiting for the block they fall in, kept in the order of their sample
// offsets. No lock: one thread queues and processes, or the two are serialised.

#include "IPlugMidi.h"
#include "WDLHeapBuf.h"

namespace iplug
{

class MidiMessageQueue
{
public:
  // [main-thread] Room for capacity messages (at least 1).
  explicit MidiMessageQueue(int capacity);

  // [audio-thread] Inserts after every message whose offset is not later, so the order of
  // messages at one offset is kept. A negative offset becomes 0. Never allocates: when the queue
  // is full (ClearAndResize sizes it for a block's worth) the message is dropped and false returned.
  bool Add(const IMidiMsg& msg);

  int Count() const { return mCount; }                            // [audio-thread]
  const IMidiMsg& At(int i) const { return mMessages.Get()[i]; }  // [audio-thread] i < Count()

  // [audio-thread] Drops the first count messages and moves the others' offsets back by frames.
  void Consume(int count, int frames);

  // [main-thread & !rendering] Drops every message and sizes the buffer for capacity messages.
  void ClearAndResize(int capacity);

  int Capacity() const { return mMessages.GetSize(); }  // [any-thread]

private:
  WDL_TypedBuf<IMidiMsg> mMessages;  // its size is the capacity; the first mCount are queued
  int mCount = 0;
};

}  // namespace iplug
