#pragma once
// CoreAudio's basic records: time stamps, buffer lists, stream formats, channel layout tags.
// Plain data; sizes and field offsets are those of a 64-bit Mac.
#include "MacTypes.h"

struct SMPTETime
{
  SInt16 mSubframes;
  SInt16 mSubframeDivisor;
  UInt32 mCounter;
  UInt32 mType;
  UInt32 mFlags;
  SInt16 mHours;
  SInt16 mMinutes;
  SInt16 mSeconds;
  SInt16 mFrames;
};

typedef UInt32 AudioTimeStampFlags;
enum : AudioTimeStampFlags
{
  kAudioTimeStampNothingValid = 0,
  kAudioTimeStampSampleTimeValid = 1u << 0,
  kAudioTimeStampHostTimeValid = 1u << 1,
  kAudioTimeStampRateScalarValid = 1u << 2,
  kAudioTimeStampWordClockTimeValid = 1u << 3,
  kAudioTimeStampSMPTETimeValid = 1u << 4,
  kAudioTimeStampSampleHostTimeValid =
      kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid,
};

struct AudioTimeStamp
{
  Float64 mSampleTime;  // position in samples; valid when flags has bit 0
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  AudioTimeStampFlags mFlags;
  UInt32 mReserved;
};
static_assert(sizeof(AudioTimeStamp) == 64);

struct AudioBuffer
{
  UInt32 mNumberChannels;  // interleaved channels in this buffer (1 for non-interleaved audio)
  UInt32 mDataByteSize;
  void* mData;  // may be NULL: the callee then supplies the memory
};

// A variable-length record: mNumberBuffers buffers follow, of which one is declared.
struct AudioBufferList
{
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[1];
};
static_assert(sizeof(AudioBufferList) == 24);

// Bytes needed for a buffer list of n buffers.
constexpr size_t AudioBufferListSize(UInt32 n)
{
  return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (n > 0 ? n : 1);
}

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;
enum : AudioFormatID
{
  kAudioFormatLinearPCM = FourCC("lpcm")
};
enum : AudioFormatFlags
{
  kAudioFormatFlagIsFloat = 1u << 0,
  kAudioFormatFlagIsBigEndian = 1u << 1,
  kAudioFormatFlagIsSignedInteger = 1u << 2,
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsAlignedHigh = 1u << 4,
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
  kAudioFormatFlagIsNonMixable = 1u << 6,
  kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
};

struct AudioStreamBasicDescription
{
  Float64 mSampleRate;
  AudioFormatID mFormatID;
  AudioFormatFlags mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// (layout code << 16) | channel count.
typedef UInt32 AudioChannelLayoutTag;
