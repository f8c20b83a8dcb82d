// The about box as the information area: the parameter under the mouse, or the value being
// dragged, shown by the custom controls' hover and drag handlers.

#include <cstdio>

#include "ITextControls.h"
#include "IPlugParameter.h"
#include "ParamTable.h"
#include "Quillotron.h"

using iplug::igraphics::ITextControl;

namespace
{
void ShowText(ITextControl* control, const char* text)
{
  if (!control)
    return;
  control->ReplaceText(text ? text : "");
  control->SetHidden(false);
}

void Hide(ITextControl* control)
{
  if (control)
    control->SetHidden(true);
}

void ShowNumber(ITextControl* control, double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  ShowText(control, text);
}
}  // namespace

void Quillotron::ShowParamInfo(int paramIdx)
{
  const iplug::IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  // The parameter's own atomic value: the engine's copy may be written by another thread.
  if (IsParamDoubleType(paramIdx))
    ShowNumber(mValueCaption, param->Value());
  ShowText(mVersionText, GetParamDisplayName(paramIdx));
  ShowText(mCreditText, GetParamHelpText(paramIdx));
}

void Quillotron::HideParamInfo()
{
  Hide(mVersionText);
  Hide(mCreditText);
  Hide(mValueCaption);
}

void Quillotron::ShowValueText(float value) { ShowNumber(mValueCaption, value); }
