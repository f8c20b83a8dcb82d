// Bulk operations on ranges and groups of parameters.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "IPluginBase.h"

namespace iplug
{
namespace
{
constexpr int kNameLength = 32;

bool InGroup(const IParam& param, const char* group)
{
  return group && std::strcmp(param.GroupString(), group) == 0;
}

// rand() in 32-bit float arithmetic scaled by 2^-31, so that it can reach 1 exactly.
double RandomPosition()
{
  const float scaled = static_cast<float>(std::rand()) * (1.f / 2147483648.f);
  return static_cast<double>(scaled);
}
}  // namespace

bool IPluginBase::IsValidRange(int first, int last) const
{
  return first >= 0 && first <= last && last < NParams();
}

// first + count is taken in 64 bits: callers may pass any int.
bool IPluginBase::IsValidSpan(int first, int count) const
{
  return count > 0 && first >= 0 && static_cast<int64_t>(first) + count <= NParams();
}

bool IPluginBase::SetupParamRange(int first, int last, int firstNumber, const char* nameFormat,
                                  double defaultValue, double minValue, double maxValue,
                                  double step, const char* label, int optionBits, const char* group,
                                  const IParam::Shape& shape, IParam::EUnitCode unit,
                                  const IParam::DisplayFunc& formatter)
{
  if (!IsValidRange(first, last) || !nameFormat ||
      static_cast<int64_t>(firstNumber) + (last - first) > INT32_MAX)
    return false;
  for (int i = first; i <= last; ++i)
  {
    WDL_StringBuf name;
    // Numbered names longer than the parameter's name field are cut by SetupDouble.
    name.SetPrintf(kNameLength, nameFormat, firstNumber + (i - first));
    // Only the name differs from one parameter to the next, so arguments the first refuses are
    // refused by all: nothing has changed when this returns false.
    if (!GetParam(i)->SetupDouble(name.Get(), defaultValue, minValue, maxValue, step, label,
                                  optionBits, group, shape, unit, formatter))
      return false;
  }
  return true;
}

bool IPluginBase::CloneParamRange(int firstSource, int lastSource, int firstDestination,
                                  const char* searchText, const char* replacementText,
                                  const char* newGroup)
{
  if (!IsValidRange(firstSource, lastSource))
    return false;
  const int count = lastSource - firstSource + 1;
  if (!IsValidSpan(firstDestination, count))
    return false;
  // Walk away from the overlap, as memmove does, so no source is overwritten before it is read.
  const bool backwards = firstDestination > firstSource;
  for (int k = 0; k < count; ++k)
  {
    const int offset = backwards ? count - 1 - k : k;
    const IParam& source = *GetParam(firstSource + offset);
    IParam& destination = *GetParam(firstDestination + offset);
    if (&source == &destination)
      continue;
    destination.SetupFromParam(source, searchText, replacementText, newGroup);
    destination.Set(source.Value());
  }
  return true;
}

bool IPluginBase::CopyParamRange(int firstSource, int firstDestination, int count)
{
  if (!IsValidSpan(firstSource, count) || !IsValidSpan(firstDestination, count))
    return false;
  const bool backwards = firstDestination > firstSource;
  for (int k = 0; k < count; ++k)
  {
    const int offset = backwards ? count - 1 - k : k;
    GetParam(firstDestination + offset)->Set(GetParam(firstSource + offset)->Value());
  }
  return true;
}

void IPluginBase::CopyParamGroup(const char* sourceGroup, const char* destinationGroup)
{
  std::vector<IParam*> sources;
  std::vector<IParam*> destinations;
  for (int i = 0; i < NParams(); ++i)
  {
    IParam* param = GetParam(i);
    if (InGroup(*param, sourceGroup))
      sources.push_back(param);
    if (InGroup(*param, destinationGroup))
      destinations.push_back(param);
  }
  // Values are taken first, so a parameter in both groups still passes on its old value.
  std::vector<double> values;
  for (const IParam* param : sources)
    values.push_back(param->Value());
  const size_t pairs = std::min(values.size(), destinations.size());
  for (size_t k = 0; k < pairs; ++k)
    destinations[k]->Set(values[k]);
}

bool IPluginBase::ForEachParamInRange(int first, int last, const ParamFunction& function)
{
  if (!IsValidRange(first, last) || !function)
    return false;
  for (int i = first; i <= last; ++i)
    function(i, *GetParam(i));
  return true;
}

void IPluginBase::ForEachParamInGroup(const char* group, const ParamFunction& function)
{
  if (!function)
    return;
  for (int i = 0; i < NParams(); ++i)
  {
    if (InGroup(*GetParam(i), group))
      function(i, *GetParam(i));
  }
}

void IPluginBase::DefaultParamValues()
{
  if (NParams() > 0)
    DefaultParamValues(0, NParams() - 1);
}

bool IPluginBase::DefaultParamValues(int first, int last)
{
  return ForEachParamInRange(first, last, [](int, IParam& param) { param.SetToDefault(); });
}

void IPluginBase::DefaultParamValues(const char* group)
{
  ForEachParamInGroup(group, [](int, IParam& param) { param.SetToDefault(); });
}

void IPluginBase::RandomiseParamValues()
{
  if (NParams() > 0)
    RandomiseParamValues(0, NParams() - 1);
}

bool IPluginBase::RandomiseParamValues(int first, int last)
{
  return ForEachParamInRange(first, last,
                             [](int, IParam& param) { param.SetNormalized(RandomPosition()); });
}

void IPluginBase::RandomiseParamValues(const char* group)
{
  ForEachParamInGroup(group, [](int, IParam& param) { param.SetNormalized(RandomPosition()); });
}

// Trace output is not part of this system.
void IPluginBase::PrintParamValues() {}

}  // namespace iplug
