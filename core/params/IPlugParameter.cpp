#include "IPlugParameter.h"

#include "FixedText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace iplug
{

IParam::IParam() : mMapping(std::make_unique<ShapeLinear>()) {}

// ---- values ----

double IParam::Snap(double value) const
{
  if (!HasFlag(kFlagStepped) || !(mIncrement > 0.0))
    return value;
  // A value too far out for its count of steps to be a number is already as whole as a double
  // can show; snapping it would turn it into an infinity.
  const double steps = std::round(value / mIncrement);
  return std::isfinite(steps) ? steps * mIncrement : value;
}

double IParam::Constrain(double value) const
{
  if (!std::isfinite(value))
    return Value();
  return std::clamp(Snap(value), mLowest, mHighest);
}

void IParam::Set(double value)
{
  if (std::isfinite(value))
    mCurrent.exchange(Constrain(value));
}

double IParam::FromNormalized(double position) const
{
  if (!std::isfinite(position))
    return Value();
  // Every shape rises over 0..1, so clamping the position first gives the clamped value without
  // handing the shape positions it cannot map (a fractional power of a negative number).
  return Constrain(mMapping->ValueAt(*this, std::clamp(position, 0.0, 1.0)));
}

void IParam::SetNormalized(double position)
{
  if (std::isfinite(position))
    Set(FromNormalized(position));
}

double IParam::ToNormalized(double value) const
{
  const double position = mMapping->PositionOf(*this, Constrain(value));
  return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
}

void IParam::SetToDefault()
{
  // The value set-up stored: a default off the step grid or outside the range is snapped and
  // clamped like every other stored value, so a reset never leaves an enumeration past its last
  // entry.
  mCurrent.exchange(Constrain(mInitial));
}

// ---- description ----

void IParam::GetBounds(double& min, double& max) const
{
  min = mLowest;
  max = mHighest;
}

void IParam::SetDecimals(int digits) { mDecimals = std::clamp(digits, 0, 15); }

// ---- display texts ----

const char* IParam::FindDisplayText(double value) const
{
  const NamedValue* entries = mValueTexts.Get();
  for (int i = 0; i < CountDisplayTexts(); ++i)
  {
    if (entries[i].value == value)
      return entries[i].text;
  }
  return "";
}

bool IParam::LookupDisplayText(const char* text, double& value) const
{
  if (!text)
    return false;
  const NamedValue* entries = mValueTexts.Get();
  for (int i = 0; i < CountDisplayTexts(); ++i)
  {
    if (std::strcmp(entries[i].text, text) == 0)
    {
      value = entries[i].value;
      return true;
    }
  }
  return false;
}

void IParam::AddDisplayText(double value, const char* text)
{
  const int count = CountDisplayTexts();
  mValueTexts.Resize(count + 1);
  if (CountDisplayTexts() != count + 1)
    return;
  NamedValue& entry = mValueTexts.Get()[count];
  entry.value = value;
  CopyFixedText(entry.text, text);
}

int IParam::CountDisplayTexts() const { return mValueTexts.GetSize(); }

const char* IParam::DisplayTextAt(int index, double* value) const
{
  if (index < 0 || index >= CountDisplayTexts())
    return nullptr;
  const NamedValue& entry = mValueTexts.Get()[index];
  if (value)
    *value = entry.value;
  return entry.text;
}

}  // namespace iplug
