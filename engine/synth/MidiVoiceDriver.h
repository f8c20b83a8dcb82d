#pragma once
// The bridge from MIDI to the voice allocator: queues short MIDI messages, turns them into voice
// commands (with or without MIDI Polyphonic Expression), handles the registered parameters for
// pitch-bend range and MPE zones, and renders a block in chunks through the allocator.
//
// RPN and MPE set-up messages print a line on standard output (a debugging aid); those are rare
// set-up messages, and nothing else on the processing path prints, allocates or throws.

#include <array>
#include <cstdint>

#include "IPlugMidi.h"
#include "MidiMessageQueue.h"
#include "VoiceAllocator.h"

namespace iplug
{

class MidiVoiceDriver
{
public:
  static constexpr int kNumChannels = 16;
  static constexpr uint8_t kDefaultPitchBendRange = 12;  // semitones

  // [main-thread] Throws std::invalid_argument for a chunk length below 1.
  MidiVoiceDriver(VoiceAllocator::EVoiceMode mode, int chunkLength);

  // [main-thread & !rendering] Where the plug-in registers its voices and sets the allocator up.
  VoiceAllocator& Allocator() { return mAllocator; }

  // [main-thread & !rendering] Starts over at sample time 0: silences every voice, drops
  // every queued message, sizes the queue for a block and prepares the voices. Refuses a block
  // size below 1 or a rate that is not positive and finite (false, nothing changed).
  bool Reset(int blockSize, double sampleRate);

  // [audio-thread] Queues a message for the block its offset falls in, on the thread that
  // processes. The queue holds 512 messages from construction and, after a reset, the block size
  // rounded up to a multiple of 512; it never grows here, so a full queue drops the message (false).
  bool AddMidiMsgToQueue(const IMidiMsg& msg) { return mQueue.Add(msg); }

  // [audio-thread] Renders nFrames (adding into the outputs); true when there was nothing to do.
  bool ProcessBlock(double** inputs, double** outputs, int nInputs, int nOutputs, int nFrames);

  // [audio-thread], or [main-thread & !rendering]. Gives the lower (channel 0) or upper
  // (channel 15) zone memberCount member channels (clamped to 0..15), shrinking the other zone to
  // fit. False for any other channel.
  bool SetMPEZone(int channel, int memberCount);

private:
  // Per MIDI channel: the registered-parameter bytes (255 while unset), its bend range and its
  // last expression values.
  struct ChannelState
  {
    uint8_t mRPNMSB = 255;
    uint8_t mRPNLSB = 255;
    uint8_t mDataMSB = 255;
    uint8_t mDataLSB = 255;
    uint8_t mPitchBendRange = kDefaultPitchBendRange;
    float mPitchBend = 0.f;  // octaves
    float mPressure = 0.f;
    float mTimbre = 0.f;
  };

  void HandleMessage(const IMidiMsg& msg, int chunkStart);
  bool Convert(const IMidiMsg& msg, int chunkStart, IVoiceCommand& command);
  bool Expression(int channel, float ChannelState::*last, float value, IVoiceCommand& command);
  void HandleRPN(int channel, uint8_t controller, uint8_t value);
  void SetZonePitchBendRange(int channel, uint8_t semitones);

  bool IsMaster(int channel) const;
  bool IsLowerMember(int channel) const;
  bool IsUpperMember(int channel) const;

  VoiceAllocator mAllocator;
  MidiMessageQueue mQueue;
  int mChunkLength;
  int64_t mSampleTime = 0;
  double mSampleRate = 48000.;
  bool mVoicesActive = false;  // after the last block

  bool mMPE = false;
  int mLowerMembers = 0;  // member channels of the lower zone: 1 .. mLowerMembers
  int mUpperMembers = 0;  // of the upper zone: 15 - mUpperMembers .. 14
  std::array<ChannelState, kNumChannels> mChannels{};

  std::array<float, 128> mVelocityTable{};
  std::array<float, 128> mPressureTable{};
};

}  // namespace iplug
