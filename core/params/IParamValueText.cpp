#include "IPlugParameter.h"

#include "NumberText.h"

#include <cmath>

namespace iplug
{

void IParam::WriteValueText(double value, bool valueIsNormalized, WDL_StringBuf& text,
                            bool useDisplayTexts) const
{
  if (valueIsNormalized)
    value = FromNormalized(value);
  if (mFormatter)
  {
    text.Set("");
    mFormatter(value, text);
    return;
  }
  if (useDisplayTexts)
  {
    if (const char* shown = FindDisplayText(value); *shown)
    {
      text.Set(shown, kMaxValueTextLength);
      return;
    }
  }
  double v = HasFlag(kFlagNegateDisplay) ? -value : value;
  if (mDecimals == 0)
  {
    // "%.0f" of the rounded value reads like "%d" without its overflow; + 0.0 turns -0 into 0.
    text.SetPrintf(kMaxValueTextLength, "%.0f", std::round(v) + 0.0);
    return;
  }
  v += 0.0;
  if (HasFlag(kFlagSignDisplay) && v != 0.0)
    text.SetPrintf(kMaxValueTextLength, "%+.*f", mDecimals, v);
  else
    text.SetPrintf(kMaxValueTextLength, "%.*f", mDecimals, v);
}

void IParam::WriteValueTextWithLabel(WDL_StringBuf& text, bool useDisplayTexts) const
{
  WriteValueText(Value(), false, text, useDisplayTexts);
  if (const char* label = ShownLabel(); *label)
  {
    text.Append(" ");
    text.Append(label);
  }
}

double IParam::ParseValueText(const char* text) const
{
  double value = 0.0;
  if (LookupDisplayText(text, value))
    return value;
  // Every kind, two-state and enumerated ones too, then takes a number: a host sending "1" for a
  // switch means on.
  value = 0.0;
  ReadDecimal(text, value);
  if (HasFlag(kFlagNegateDisplay))
    value = -value;
  return Constrain(value);
}

const char* IParam::ShownLabel() const
{
  const double shown = std::trunc(Value());
  for (int i = 0; i < CountDisplayTexts(); ++i)
  {
    const NamedValue& entry = mValueTexts.Get()[i];
    if (entry.value == shown && entry.text[0])
      return "";
  }
  return mUnitText;
}

}  // namespace iplug
