/*
 * Connects host audio buffers to channel slots and runs rendering or bypass over them. Each slot
 * refers to one entry of the pointer array passed to RenderBlock, and that entry aims at the
 * channel's own double scratch or at a host double buffer. ApplyBlockSize prepares the scratch
 * beforehand. For a block, channels are first marked connected or not, then bound, then rendered
 * or passed through. Float input is widened at binding, and float output is converted from scratch
 * after rendering.
 */
#include "IPlugProcessor.h"

#include <algorithm>
#include <cstring>

namespace iplug
{

IPlugProcessor::IPlugProcessor(const IPluginSetup& setup)
    : mPluginKind(setup.mPluginKind), mAcceptsMidi(setup.mAcceptsMidi),
      mEmitsMidi(setup.mEmitsMidi), mUsesMpe(setup.mUsesMpe), mLatencySamples(setup.mLatencySamples)
{
  int totalInputs = 0, totalOutputs = 0, inputBuses = 0, outputBuses = 0;
  // A malformed text leaves the processor without layouts and channels, which the host binding
  // reports as an unsupported configuration.
  ParseChannelIOText(setup.mChannelIOText, mIOLayouts, totalInputs, totalOutputs, inputBuses,
                     outputBuses);

  for (int side : {kInput, kOutput})
  {
    WDL_TypedBuf<double*>& pointers = side == kInput ? mInputPointers : mOutputPointers;
    const int count = side == kInput ? totalInputs : totalOutputs;
    // Sized once, before the slots take addresses into it; a later resize could move the array and
    // leave every mPointerSlot dangling.
    pointers.Resize(count);
    if (pointers.GetSize() != count)
      continue;
    for (int i = 0; i < count; ++i)
    {
      auto slot = std::make_unique<IChannelSlot>();
      slot->mPointerSlot = pointers.Get() + i;
      *slot->mPointerSlot = nullptr;  // no scratch until ApplyBlockSize
      // If the list cannot take the slot, the unique_ptr still owns and frees it. After a
      // successful Add the list owns it, and the destructor deletes it there.
      if (!Channels(side).Add(slot.get()))
        break;
      slot.release();
    }
  }
}

IPlugProcessor::~IPlugProcessor()
{
  mInputChannels.DeleteAllItems(true);
  mOutputChannels.DeleteAllItems(true);
  mIOLayouts.DeleteAllItems(true);
}

// ---- Virtual operations ---------------------------------------------------------------------------

void IPlugProcessor::RenderBlock(double** inputs, double** outputs, int frames)
{
  CopyInputsToOutputs(inputs, outputs, frames);
}

void IPlugProcessor::ReceiveMidiMsg(const IMidiMsg& msg) { EmitMidiMsg(msg); }

void IPlugProcessor::ReceiveSysexMsg(const IMidiSysex&) {}

bool IPlugProcessor::EmitMidiMsgs(const WDL_TypedBuf<IMidiMsg>& msgs)
{
  bool allSent = true;
  // The call stands left of && so that one failed message does not keep the later ones from being
  // sent.
  for (int i = 0; i < msgs.GetSize(); ++i)
    allSent = EmitMidiMsg(msgs.Get()[i]) && allSent;
  return allSent;
}

bool IPlugProcessor::EmitSysexMsg(const IMidiSysex&) { return false; }

void IPlugProcessor::ChangeLatency(int samples)
{
  // A latency the delay line cannot hold is refused: the reported latency and the delay stay equal.
  if (samples < 0 || (mDelayCompensation && !mDelayCompensation->Resize(samples)))
    return;
  // Reached after the delay line, if there is one, has been resized and zeroed, so a bypassed
  // signal starts again with silence for the length of the new latency.
  mLatencySamples = samples;
}

bool IPlugProcessor::InstallDelayCompensation(int activeChannels)
{
  auto line = std::make_unique<ILatencyDelayLine>();
  // A delayed channel needs both an input and an output, so 2 inputs and 1 output allow at most 1.
  // The count is set before Resize, which sizes the ring from it.
  line->mChannels = std::clamp(activeChannels, 0, std::min(NChannels(kInput), NChannels(kOutput)));
  line->mActiveChannels = line->mChannels;
  if (!line->Resize(mLatencySamples))
    return false;
  // Installed after the allocation succeeded; on failure an earlier delay line stays in place.
  mDelayCompensation = std::move(line);
  return true;
}

double IPlugProcessor::SamplesPerBeat() const
{
  // At 48000 Hz and 120 beats per minute this gives 24000 samples. A tempo of zero, below zero or
  // NaN gives 0 and avoids the division.
  const double tempo = mTransport.mBeatsPerMinute;
  return tempo > 0.0 ? mSampleRateHz * 60.0 / tempo : 0.0;
}

// ---- Channels -------------------------------------------------------------------------------------

bool IPlugProcessor::CutRange(int side, int& first, int& count) const
{
  const int nChannels = NChannels(side);
  // The end is taken from the uncut first, in 64 bits so the sum cannot overflow. With 2 channels,
  // first -1 and count 4 give end 2, then first 0 and count 2.
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + count, nChannels);
  first = std::max(first, 0);
  if (end <= first)
    return false;
  count = static_cast<int>(end - first);
  return true;
}

void IPlugProcessor::MarkChannelsConnected(int side, int first, int count, bool connected)
{
  if (!CutRange(side, first, count))
    return;
  for (int i = first; i < first + count; ++i)
  {
    IChannelSlot& channel = *Channels(side).Get(i);
    channel.mIsConnected = connected;
    // Marking starts a block's binding: a host buffer of an earlier block is never written again.
    channel.mHostData = nullptr;
    // An unconnected channel falls back to its scratch, so rendering does not reach a host buffer
    // of an earlier block. The entry of a connected channel is left for the bind calls to aim.
    if (!connected)
      *channel.mPointerSlot = channel.mScratch.Get();
  }
}

int IPlugProcessor::CountConnectedChannels(int side) const
{
  int connected = 0;
  for (int i = 0; i < NChannels(side); ++i)
    connected += Channels(side).Get(i)->mIsConnected ? 1 : 0;
  return connected;
}

bool IPlugProcessor::IsChannelConnected(int side, int idx) const
{
  const IChannelSlot* channel = Channels(side).Get(idx);
  return channel && channel->mIsConnected;
}

void IPlugProcessor::SetChannelLabel(int side, int idx, const char* format, bool zeroBased)
{
  constexpr int kLabelLength = 32;
  IChannelSlot* channel = Channels(side).Get(idx);
  // The format must take exactly one int: "In %d" at index 0 gives "In 1", or "In 0" when
  // zeroBased.
  if (channel && format)
    channel->mChannelLabel.SetPrintf(kLabelLength, format, idx + (zeroBased ? 0 : 1));
}

bool IPlugProcessor::BindHostBuffers(int side, int first, int count, float** buffers, int frames)
{
  if (!FitsBlock(frames) || !buffers)
    return false;
  // A range that holds no channel leaves nothing to bind, which counts as success.
  if (!CutRange(side, first, count))
    return true;
  int next = 0;
  for (int i = first; i < first + count; ++i)
  {
    IChannelSlot& channel = *Channels(side).Get(i);
    if (!channel.mIsConnected)
      continue;
    // The host's array is packed and has no gaps for unconnected channels: with channels 0 and 2
    // connected, they take buffers[0] and buffers[1].
    float* host = buffers[next++];
    double* scratch = channel.mScratch.Get();
    *channel.mPointerSlot = scratch;
    if (side == kInput)
    {
      // A null host buffer is read as silence.
      for (int f = 0; f < frames; ++f)
        scratch[f] = host ? static_cast<double>(host[f]) : 0.0;
    }
    else
    {
      // Nothing is written yet; WriteOutputsToHost uses this pointer once the block has been
      // rendered into scratch.
      channel.mHostData = host;
    }
  }
  return true;
}

// Rendering then works directly in the host's memory. mHostData stays null from the marking step,
// so WriteOutputsToHost passes over these channels.
void IPlugProcessor::BindHostDoubleBuffers(int side, int first, int count, double** buffers)
{
  if (!buffers || !CutRange(side, first, count))
    return;
  int next = 0;
  for (int i = first; i < first + count; ++i)
  {
    IChannelSlot& channel = *Channels(side).Get(i);
    if (channel.mIsConnected)
      *channel.mPointerSlot = buffers[next++];
  }
}

void IPlugProcessor::ResetChannelsBeyondPair()
{
  // The count may overshoot because CutRange trims it: of 6 channels, 2 to 5 are marked.
  MarkChannelsConnected(kInput, 2, NChannels(kInput), false);
  MarkChannelsConnected(kOutput, 2, NChannels(kOutput), true);
}

bool IPlugProcessor::ApplyBlockSize(int frames)
{
  if (frames < 0)
    return false;
  // An unchanged size keeps the scratch contents; ClearScratchBuffers is the way to zero them.
  if (frames == mMaxBlockFrames)
    return true;
  // Tracks the smallest scratch obtained. If 512 frames are asked for and one channel stays at
  // 256, the limit becomes 256 and the call returns false, and a repeated request for 512 tries
  // again.
  int held = frames;
  for (int side : {kInput, kOutput})
  {
    for (int i = 0; i < NChannels(side); ++i)
    {
      IChannelSlot& channel = *Channels(side).Get(i);
      // Kept for the comparison below and not dereferenced after the resize.
      double* oldScratch = channel.mScratch.Get();
      channel.mScratch.Resize(frames, true);
      const int size = channel.mScratch.GetSize();
      held = std::min(held, size);
      if (size > 0)
        std::memset(channel.mScratch.Get(), 0, sizeof(double) * static_cast<size_t>(size));
      // Entries still aimed at the old block would be left dangling if it moved.
      if (!channel.mIsConnected || *channel.mPointerSlot == oldScratch)
        *channel.mPointerSlot = channel.mScratch.Get();
    }
  }
  mMaxBlockFrames = held;
  return held == frames;
}

void IPlugProcessor::ClearScratchBuffers()
{
  for (int side : {kInput, kOutput})
  {
    for (int i = 0; i < NChannels(side); ++i)
    {
      WDL_TypedBuf<double>& scratch = Channels(side).Get(i)->mScratch;
      if (scratch.GetSize() > 0)
        std::memset(scratch.Get(), 0, sizeof(double) * static_cast<size_t>(scratch.GetSize()));
    }
  }
}

// ---- Processing frames ------------------------------------------------------------------------------

void IPlugProcessor::CopyInputsToOutputs(double** inputs, double** outputs, int frames)
{
  if (frames <= 0)
    return;
  const int nInputs = NChannels(kInput);
  for (int i = 0; i < NChannels(kOutput); ++i)
  {
    double* out = outputs[i];
    if (!out)
      continue;
    // An output without a matching input, or whose input is null, is filled with silence.
    if (i < nInputs && inputs[i])
    {
      // Processing in place needs no copy, and memmove allows for buffers that partly overlap.
      if (inputs[i] != out)
        std::memmove(out, inputs[i], sizeof(double) * static_cast<size_t>(frames));
    }
    else
    {
      std::memset(out, 0, sizeof(double) * static_cast<size_t>(frames));
    }
  }
}

void IPlugProcessor::WriteOutputsToHost(int frames, bool adding)
{
  for (int i = 0; i < NChannels(kOutput); ++i)
  {
    IChannelSlot& channel = *mOutputChannels.Get(i);
    const double* rendered = *channel.mPointerSlot;
    float* host = channel.mHostData;
    // A null host pointer also marks channels bound to double buffers, whose samples are already
    // in place.
    if (!channel.mIsConnected || !host || !rendered)
      continue;
    if (adding)
    {
      // Mixes into what the host buffer already holds, where the other branch overwrites it.
      for (int f = 0; f < frames; ++f)
        host[f] += static_cast<float>(rendered[f]);
    }
    else
    {
      for (int f = 0; f < frames; ++f)
        host[f] = static_cast<float>(rendered[f]);
    }
  }
}

bool IPlugProcessor::RenderToHostBuffers(int frames)
{
  // A refused block returns before the conversion, so the host's float buffers keep their
  // contents.
  if (!RenderToDoubleBuffers(frames))
    return false;
  WriteOutputsToHost(frames, false);
  return true;
}

bool IPlugProcessor::RenderAddingToHostBuffers(int frames)
{
  if (!RenderToDoubleBuffers(frames))
    return false;
  WriteOutputsToHost(frames, true);
  return true;
}

bool IPlugProcessor::RenderToDoubleBuffers(int frames)
{
  if (!FitsBlock(frames))
    return false;
  RenderBlock(mInputPointers.Get(), mOutputPointers.Get(), frames);
  return true;
}

bool IPlugProcessor::BypassToHostBuffers(int frames)
{
  // Fills the same output entries as rendering would, so the conversion to float is shared.
  if (!PassThroughBlock(frames))
    return false;
  WriteOutputsToHost(frames, false);
  return true;
}

bool IPlugProcessor::PassThroughBlock(int frames)
{
  if (!FitsBlock(frames))
    return false;
  // Without latency or without an installed delay line, the input is copied through undelayed.
  if (mLatencySamples > 0 && mDelayCompensation)
    mDelayCompensation->Process(mInputPointers.Get(), mOutputPointers.Get(), frames);
  else
    CopyInputsToOutputs(mInputPointers.Get(), mOutputPointers.Get(), frames);
  return true;
}

}  // namespace iplug
