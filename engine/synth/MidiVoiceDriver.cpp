/*
 * Feeds queued MIDI to the allocator chunk by chunk. For each chunk, ProcessBlock converts the
 * messages that fall in it, lets the allocator apply the resulting commands and then renders, so a
 * command takes effect within its own chunk. Reset has to set queue size, ramp lengths and voices
 * for the stream's block size and rate.
 */
#include "MidiVoiceDriver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace iplug
{

namespace
{
constexpr int kQueueGranule = 4096 / static_cast<int>(sizeof(IMidiMsg));  // messages per 4 KiB

bool IsRPNController(uint8_t status, uint8_t controller)
{
  return (status & 0xF0) == 0xB0 &&
         (controller == 101 || controller == 100 || controller == 38 || controller == 6);
}
}  // namespace

MidiVoiceDriver::MidiVoiceDriver(VoiceAllocator::EVoiceMode mode, int chunkLength)
    : mQueue(kQueueGranule), mChunkLength(chunkLength)
{
  if (chunkLength < 1)
    throw std::invalid_argument("MidiVoiceDriver: chunk length below 1");
  mAllocator.SetMode(mode);
  for (int i = 0; i < 128; ++i)
    mVelocityTable[i] = mPressureTable[i] = i / 127.f;
}

bool MidiVoiceDriver::Reset(int blockSize, double sampleRate)
{
  if (blockSize < 1 || !std::isfinite(sampleRate) || sampleRate <= 0.)
    return false;
  mSampleTime = 0;
  mSampleRate = sampleRate;
  mAllocator.SilenceAll();
  // Messages still queued belong to the stream before the reset.
  const int64_t granules = (static_cast<int64_t>(blockSize) + kQueueGranule - 1) / kQueueGranule;
  // With 512 messages to a granule, a block of 600 frames gets room for 1024.
  mQueue.ClearAndResize(static_cast<int>(std::min<int64_t>(granules * kQueueGranule, INT32_MAX)));
  mAllocator.UpdateRampLengths(sampleRate);
  mAllocator.PrepareVoices(blockSize, sampleRate);
  // Stopped voices may still report themselves active, so the flag is asked for, not assumed
  // false.
  mVoicesActive = mAllocator.AnyVoiceActive();
  return true;
}

bool MidiVoiceDriver::ProcessBlock(double** inputs, double** outputs, int nInputs, int nOutputs,
                                   int nFrames)
{
  // An idle block leaves the outputs untouched and does not advance the sample time.
  if (nFrames < 1 || (mQueue.Count() == 0 && !mVoicesActive))
    return true;
  int next = 0;
  for (int start = 0; start < nFrames;)
  {
    // The last chunk may be shorter: it renders only what is left of the block.
    const int length = std::min(mChunkLength, nFrames - start);
    // The queue is sorted by offset, so the first message beyond the chunk ends the search.
    for (; next < mQueue.Count() && mQueue.At(next).mFrameOffset < start + length; ++next)
      HandleMessage(mQueue.At(next), start);
    mAllocator.ProcessCommands(length, mSampleTime);
    mAllocator.RenderVoices(inputs, outputs, nInputs, nOutputs, start, length);
    mSampleTime += length;
    start += length;
  }
  mVoicesActive = mAllocator.AnyVoiceActive();
  // What is left belongs to later blocks.
  mQueue.Consume(next, nFrames);
  return false;
}

void MidiVoiceDriver::HandleMessage(const IMidiMsg& msg, int chunkStart)
{
  // These controllers are used up here and never reach the voices as control changes.
  if (IsRPNController(msg.mStatusByte, msg.mFirstData))
  {
    HandleRPN(msg.mStatusByte & 0x0F, msg.mFirstData, std::min<uint8_t>(msg.mSecondData, 127));
    return;
  }
  IVoiceCommand command;
  if (Convert(msg, chunkStart, command))
    mAllocator.PushCommand(command);
}

}  // namespace iplug
