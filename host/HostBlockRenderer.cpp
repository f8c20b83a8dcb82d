/*
 * Plays a list of timed MIDI messages through a hosted unit, one block per call. Render first
 * hands over the events due before the block's end, then has the unit fill the two channel
 * buffers, interleaves them, tracks the peak and passes the block to an open recording. The
 * running frame count ties these steps together: it places events, stamps the render call and
 * moves on only after a block succeeds.
 */
#include "HostBlockRenderer.h"

#include <algorithm>
#include <cmath>

#include "HostCommands.h"

namespace host
{

namespace
{
// A buffer list the host owns, pointing into its own block buffers.
struct StereoBufferList
{
  UInt32 mNumberBuffers = kRenderedChannels;
  // AudioBufferList declares a one-element array, so this layout gives the cast in Render room for
  // the second channel.
  AudioBuffer mBuffers[kRenderedChannels];
};
}  // namespace

BlockRenderer::BlockRenderer(HostedUnit& unit, const std::vector<files::MidiFileMessage>& events,
                             double sampleRate, UInt32 blockFrames, HostRecording* recording)
    : mUnit(unit), mEvents(events), mRecording(recording), mSampleRate(sampleRate),
      mLeft(blockFrames), mRight(blockFrames), mInterleaved(size_t{blockFrames} * kRenderedChannels)
{
}

void BlockRenderer::SendEvents(UInt32 frames)
{
  // Blocks need not line up with the loop: with 512-frame blocks and a 1000-frame loop, the new
  // pass is noticed at frame 1024 but starts at 1000, so no drift builds up.
  if (mLoopFrames > 0 && mNextEvent >= mEvents.size() && mRendered >= mLoopStart + mLoopFrames)
  {
    mLoopStart += mLoopFrames;
    mNextEvent = 0;
  }
  for (; mNextEvent < mEvents.size(); ++mNextEvent)
  {
    const files::MidiFileMessage& event = mEvents[mNextEvent];
    const int64_t at =
        mLoopStart + static_cast<int64_t>(std::llround(event.mSeconds * mSampleRate));
    // The block's end is exclusive, and time order lets the first later event stop the scan;
    // mNextEvent keeps it for a following block.
    if (at >= mRendered + frames)
      break;
    const files::MidiMessageBytes& bytes = event.mBytes;
    if (bytes.empty())
      continue;
    // An event already behind the block, such as one at frame 1000 when rendering resumes at 1024,
    // goes at offset 0 because the offset is unsigned.
    const auto offset = static_cast<UInt32>(std::max<int64_t>(0, at - mRendered));
    const OSStatus status = bytes[0] == 0xF0
                                ? mUnit.SysEx(bytes.data(), static_cast<UInt32>(bytes.size()))
                                : mUnit.MIDIEvent(bytes[0], bytes.size() > 1 ? bytes[1] : 0,
                                                  bytes.size() > 2 ? bytes[2] : 0, offset);
    mSent++;
    if (status != noErr)
      mRefused++;
  }
}

bool BlockRenderer::Render(UInt32 frames, std::string& error)
{
  SendEvents(frames);
  const auto started = std::chrono::steady_clock::now();
  StereoBufferList list;
  const auto bytes = frames * static_cast<UInt32>(sizeof(float));
  list.mBuffers[0] = {1, bytes, mLeft.data()};
  list.mBuffers[1] = {1, bytes, mRight.data()};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp stamp = {};
  stamp.mFlags = kAudioTimeStampSampleTimeValid;
  stamp.mSampleTime = static_cast<Float64>(mRendered);
  if (OSStatus status =
          mUnit.Render(&flags, &stamp, 0, frames, reinterpret_cast<AudioBufferList*>(&list)))
  {
    error = "render failed at frame " + std::to_string(mRendered) + " (status " +
            std::to_string(status) + ")";
    return false;
  }
  // The unit may answer with buffers of its own.
  const auto* left = static_cast<const float*>(list.mBuffers[0].mData);
  const auto* right = static_cast<const float*>(list.mBuffers[1].mData);
  for (UInt32 i = 0; i < frames; ++i)
  {
    mInterleaved[i * kRenderedChannels] = left[i];
    mInterleaved[i * kRenderedChannels + 1] = right[i];
    mPeak = std::max({mPeak, std::fabs(left[i]), std::fabs(right[i])});
  }
  if (mRecording && mRecording->IsOpen() && !mRecording->Write(mInterleaved.data(), frames, error))
    return false;
  mBusy += std::chrono::steady_clock::now() - started;
  mRendered += frames;
  return true;
}

void BlockRenderer::SayRefusedEvents() const
{
  if (mRefused > 0)
    Say("the plug-in refused " + std::to_string(mRefused) + " of the " + std::to_string(mSent) +
        " MIDI events it was sent");
}

}  // namespace host
