// MIDI messages into voice commands, registered parameters and MPE zones.
#include <algorithm>
#include <cstdio>

#include "MidiVoiceDriver.h"

namespace iplug
{

namespace
{
constexpr int kLowerMaster = 0;
constexpr int kUpperMaster = 15;
constexpr uint8_t kMaxPitchBendRange = 96;
constexpr uint8_t kMPEMasterPitchBendRange = 2;
constexpr uint8_t kMPEMemberPitchBendRange = 48;
}  // namespace

bool MidiVoiceDriver::Convert(const IMidiMsg& msg, int chunkStart, IVoiceCommand& command)
{
  const uint8_t status = msg.mStatusByte;
  if (status < 0x80 || status >= 0xF0)
    return false;
  const int channel = status & 0x0F;
  const uint8_t kind = status & 0xF0;
  // A data byte of 128 or more is malformed; read as 127 it can never index past a table.
  const uint8_t data1 = std::min<uint8_t>(msg.mFirstData, 127);
  const uint8_t data2 = std::min<uint8_t>(msg.mSecondData, 127);

  command = {};
  command.mTarget.mZone = IsUpperMember(channel) ? 1 : 0;
  command.mTarget.mChannel = static_cast<uint8_t>(channel);
  command.mTarget.mKey = kind < 0xB0 ? data1 : kVoiceAny;
  // Earlier messages went with earlier chunks, so the offset is not before this chunk's start.
  command.mSampleOffset = msg.mFrameOffset - chunkStart;

  switch (kind)
  {
    case 0x80:
      command.mAction = kVoiceNoteOff;
      command.mValue = mVelocityTable[data2];
      return true;
    case 0x90:
      command.mAction = data2 ? kVoiceNoteOn : kVoiceNoteOff;
      command.mValue = mVelocityTable[data2];
      return true;
    case 0xA0:
      command.mAction = kVoicePressure;
      return Expression(channel, &ChannelState::mPressure, mPressureTable[data2], command);
    case 0xB0:
      if (data1 == 74)
      {
        command.mAction = kVoiceTimbre;
        return Expression(channel, &ChannelState::mTimbre, data2 / 127.f, command);
      }
      command.mAction = data1 == 123 ? kVoiceNoteOff : kVoiceControlChange;
      command.mTarget.mFlags = data1 == 123 ? kVoiceZoneOnly : 0;
      command.mController = data1;
      command.mValue = data2 / 127.f;
      // The sustain pedal (64) reaches the voices as ChangeControl(64, value) like any other
      // controller; the allocator's own sustain command is for plug-ins that push it themselves.
      return true;
    case 0xC0:
      // Members of an MPE zone do not change programs on their own; the master channel does.
      if (IsLowerMember(channel) || IsUpperMember(channel))
        return false;
      command.mAction = kVoiceProgramChange;
      command.mController = data1;
      return true;
    case 0xD0:
      command.mAction = kVoicePressure;
      return Expression(channel, &ChannelState::mPressure, mPressureTable[data1], command);
    case 0xE0:
    {
      command.mAction = kVoicePitchBend;
      const float bend = (data1 + data2 * 128 - 8192) / 8192.f;
      const float octaves = bend * mChannels[channel].mPitchBendRange / 12.f;
      return Expression(channel, &ChannelState::mPitchBend, octaves, command);
    }
    default:
      return false;
  }
}

bool MidiVoiceDriver::Expression(int channel, float ChannelState::*last, float value,
                                 IVoiceCommand& command)
{
  mChannels[channel].*last = value;
  command.mValue = value;
  if (!mMPE)
    return true;
  // A master channel's value applies through its members' next messages.
  if (IsMaster(channel))
    return false;
  if (IsLowerMember(channel))
    command.mValue += mChannels[kLowerMaster].*last;
  else if (IsUpperMember(channel))
    command.mValue += mChannels[kUpperMaster].*last;
  return true;
}

void MidiVoiceDriver::HandleRPN(int channel, uint8_t controller, uint8_t value)
{
  ChannelState& state = mChannels[channel];
  switch (controller)
  {
    case 101:
      state.mRPNMSB = value;
      state.mDataMSB = state.mDataLSB = 255;
      return;
    case 100:
      state.mRPNLSB = value;
      state.mDataMSB = state.mDataLSB = 255;
      return;
    case 38:
      state.mDataLSB = value;
      return;
    default:
      break;
  }
  state.mDataMSB = value;
  const int param = state.mRPNMSB * 128 + state.mRPNLSB;
  // The line shows the combined value; the two parameters handled here take whole numbers from
  // the MSB alone, so a stale or early LSB cannot turn a bend range of 12 into 12 * 128.
  const int combined = state.mDataLSB != 255 ? value * 128 + state.mDataLSB : value;
  std::printf("RPN received: channel %d, param %d, value %d\n", channel, param, combined);
  if (param == 0)
    SetZonePitchBendRange(channel, std::min(value, kMaxPitchBendRange));
  else if (param == 6 && (channel == kLowerMaster || channel == kUpperMaster))
    SetMPEZone(channel, value);
}

void MidiVoiceDriver::SetZonePitchBendRange(int channel, uint8_t semitones)
{
  // From a member channel the range applies to every member of its zone; from any other channel
  // (a master, or any channel without MPE) to that channel alone.
  int first = channel;
  int last = channel;
  if (IsLowerMember(channel))
  {
    first = 1;
    last = mLowerMembers;
  }
  else if (IsUpperMember(channel))
  {
    first = kUpperMaster - mUpperMembers;
    last = kUpperMaster - 1;
  }
  for (int i = first; i <= last; ++i)
    mChannels[i].mPitchBendRange = semitones;
}

bool MidiVoiceDriver::SetMPEZone(int channel, int memberCount)
{
  if (channel != kLowerMaster && channel != kUpperMaster)
    return false;
  const int count = std::clamp(memberCount, 0, 15);
  const bool lower = channel == kLowerMaster;
  int& zone = lower ? mLowerMembers : mUpperMembers;
  int& other = lower ? mUpperMembers : mLowerMembers;
  zone = count;
  // A zone of c members covers c + 1 channels; the two zones share 16. A zone left without a
  // member has no channels at all.
  if (zone > 0 && other > 0 && zone + other + 2 > kNumChannels)
    other = std::max(kNumChannels - 2 - zone, 0);
  mMPE = mLowerMembers > 0 || mUpperMembers > 0;

  if (!mMPE)
  {
    for (ChannelState& state : mChannels)
      state.mPitchBendRange = kDefaultPitchBendRange;
  }
  else if (zone > 0)
  {
    mChannels[channel].mPitchBendRange = kMPEMasterPitchBendRange;
    const int first = lower ? 1 : kUpperMaster - zone;
    for (int i = first; i < first + zone; ++i)
      mChannels[i].mPitchBendRange = kMPEMemberPitchBendRange;
  }
  std::printf("MPE mode: %s\n", mMPE ? "ON" : "OFF");
  std::printf("MPE channels: \n    lo: %d hi %d\n", mLowerMembers, mUpperMembers);
  return true;
}

bool MidiVoiceDriver::IsMaster(int channel) const
{
  return (channel == kLowerMaster && mLowerMembers > 0) ||
         (channel == kUpperMaster && mUpperMembers > 0);
}

bool MidiVoiceDriver::IsLowerMember(int channel) const
{
  return channel >= 1 && channel <= mLowerMembers;
}

bool MidiVoiceDriver::IsUpperMember(int channel) const
{
  return channel <= kUpperMaster - 1 && channel >= kUpperMaster - mUpperMembers;
}

}  // namespace iplug
