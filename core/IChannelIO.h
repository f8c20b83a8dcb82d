#pragma once
// Channel I/O configurations: the layouts a plug-in accepts, parsed from a text such as "0-2"
// (no input, one stereo output) or "1-1 2-2" (mono or stereo effect). Layouts are separated by
// spaces, the input side comes before "-" and the output side after it, and each side lists its
// buses separated by "." ("2.2-2": two stereo input buses). A bus "*" is a wildcard.

#include "WDLPointerList.h"

namespace iplug
{

enum ERoute
{
  kInput = 0,
  kOutput = 1
};

constexpr int kWildcardChannels = -64;  // the channel count a "*" bus stands for
constexpr int kMaxBusChannels = 128;    // larger counts in a configuration text are refused

struct IBusSpec
{
  int mSide = kInput;     // ERoute
  int mChannelCount = 0;  // kWildcardChannels for "*"
};

struct IIOLayout
{
  IIOLayout() = default;
  ~IIOLayout();
  IIOLayout(const IIOLayout&) = delete;
  IIOLayout& operator=(const IIOLayout&) = delete;

  WDL_PointerList<IBusSpec>& Buses(int side) { return side == kInput ? mInBusSpecs : mOutBusSpecs; }
  const WDL_PointerList<IBusSpec>& Buses(int side) const
  {
    return side == kInput ? mInBusSpecs : mOutBusSpecs;
  }
  int ChannelSum(int side) const;  // [any-thread] wildcard buses add kWildcardChannels

  WDL_PointerList<IBusSpec> mInBusSpecs;   // owned, text order
  WDL_PointerList<IBusSpec> mOutBusSpecs;  // owned, text order
};

}  // namespace iplug
