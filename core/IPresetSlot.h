#pragma once
// One preset slot: a name and, once stored, a copy of the plug-in's state chunk.

#include "IDataChunk.h"

namespace iplug
{

struct IPresetSlot
{
  static constexpr int kNameCapacity = 256;  // 255 characters and the terminator

  bool mStored = false;
  char mPresetName[kNameCapacity] = "empty";
  IDataChunk mStateChunk;
};

}  // namespace iplug
