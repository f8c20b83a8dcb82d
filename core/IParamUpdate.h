#pragma once

#include <cstdint>

namespace iplug
{

// A parameter value on its way to the editor: the real value, not normalised.
struct IParamUpdate
{
  int32_t mParamIndex = 0;
  double mNewValue = 0.0;
};

}  // namespace iplug
