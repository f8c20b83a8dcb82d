#pragma once
// A stand-in graphics object with controls, enough to drive the delegate's open-editor branches:
// it records what the delegate asks of it.

#include <memory>
#include <tuple>
#include <vector>

#include "IGraphicsLink.h"

namespace iplug
{
struct
    IKeyPress  // the key record belongs to the graphics subsystem; the delegate only passes it on
{
  int mVirtualKey = 0;
};
}  // namespace iplug

namespace iplug::igraphics
{

class IControl
{
public:
  IControl(int tag, std::vector<int> paramIdxs, bool receivesMidi = false)
      : mTag(tag), mParamIdxs(std::move(paramIdxs)), mValues(mParamIdxs.size(), -1.0),
        mReceivesMidi(receivesMidi)
  {
  }

  int mTag;
  std::vector<int> mParamIdxs;
  std::vector<double> mValues;  // -1 until the delegate sends one
  bool mReceivesMidi;
  std::vector<int> mMidiStatus;
  std::vector<int> mMessageTags;
};

class IGraphics
{
public:
  static inline int sLiving = 0;

  IGraphics() { ++sLiving; }
  ~IGraphics() { --sLiving; }

  IControl& Add(int tag, std::vector<int> paramIdxs, bool receivesMidi = false)
  {
    mControls.push_back(std::make_unique<IControl>(tag, std::move(paramIdxs), receivesMidi));
    return *mControls.back();
  }

  std::vector<std::unique_ptr<IControl>> mControls;
  int mWidth = 928;
  int mHeight = 683;
  float mScale = 1.f;
  bool mViewOpen = false;
  std::vector<std::tuple<int, int, float>> mResizes;  // every SetSizeAndScale, in order
  float mScreenScale = 0.f;
  std::vector<bool> mKeys;  // isUp of every key dispatched
};

}  // namespace iplug::igraphics
