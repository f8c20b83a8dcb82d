// Value prompts (a menu for enumerated parameters, a text field otherwise), context menus and the
// result paths of menus and text fields.
//
// A result may reach a control that its own handler, or an earlier one, has removed: the targets
// are taken into locals and cleared before the control is called (so a control that prompts again
// from its handler keeps the new prompt), and the gestures handed to a menu are ended from the
// gesture ledger, never from the control. A native menu is a nested loop in which the host may
// dispose of the plug-in: an orphaned object applies no answer.

#include <cstring>

#include "IControl.h"
#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug::igraphics
{

IParam* IGraphics::PromptForValue(IControl& control, const IRECT& bounds, int valIdx)
{
  IParam* param = control.LinkedParam(valIdx);
  if (!param)
    return nullptr;
  const bool enumerated = param->Kind() == IParam::kKindEnum ||
                          (param->Kind() == IParam::kKindBool && param->CountDisplayTexts() > 0);
  if (enumerated)
  {
    mValueMenu.Clear();
    WDL_StringBuf current;
    param->WriteValueText(param->Value(), false, current, true);
    for (int i = 0; i < param->CountDisplayTexts(); ++i)
    {
      const char* text = param->DisplayTextAt(i);
      const int flags = std::strcmp(text, current.Get()) == 0 ? IPopupMenuEntry::kChecked : 0;
      mValueMenu.AddItem(text, -1, flags);
    }
    mValueMenu.SetTitle(param->NameString());
    OpenMenuFor(control, mValueMenu, bounds, valIdx, false);
  }
  else
  {
    WDL_StringBuf text;
    param->WriteValueText(param->Value(), false, text, false);
    if (control.mEntryShowsUnit)
    {
      text.Append(" ");
      text.Append(param->Label());
    }
    OpenTextEntry(control, control.mTextStyle, bounds, text.Get(), valIdx);
  }
  return param;
}

void IGraphics::OpenTextEntry(IControl& control, const IText& style, const IRECT& bounds,
                              const char* text, int valIdx)
{
  mEntryTarget = &control;
  mEntryValueIndex = valIdx;
  const int paramIdx = valIdx < 0 ? -1 : control.LinkedParamIdx(valIdx);
  if (mEntryControl)
  {
    if (mCanvasEntryOpen)
      mCanvasEntryOpen(paramIdx, style, bounds, control.mEntryMaxChars, text);
  }
  else
  {
    OpenNativeTextField(paramIdx, style, bounds, control.mEntryMaxChars, text);
  }
  if (HoldsControl(&control))
    control.MarkDirty(false, -1);
}

void IGraphics::OpenPopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx)
{
  OpenMenuFor(control, menu, bounds, valIdx, false);
}

IPopupMenu* IGraphics::OpenMenuFor(IControl& control, IPopupMenu& menu, const IRECT& bounds,
                                   int valIdx, bool isContext)
{
  // The target is set before the captures go, so the gestures of its press pass to the menu.
  mMenuTarget = &control;
  mMenuValueIndex = valIdx;
  mMenuIsContext = isContext;
  ClearMouseCapture();  // the host hears of the ended gestures
  if (mOrphaned)
    return nullptr;

  if (mMenuControl)
  {
    // A canvas menu that is busy refuses: the prompt ends at once, as if dismissed, so the target
    // and the gestures of its press do not wait for a result that never comes.
    if (!mCanvasMenuOpen || !mCanvasMenuOpen(menu, bounds))
      ApplyMenuResult(nullptr);
    return nullptr;
  }

  bool isAsync = false;
  IPopupMenu* chosen = OpenNativeMenu(menu, bounds, isAsync);
  if (isAsync || mOrphaned)
    return nullptr;
  if (mMenuTarget == &control)
    ApplyMenuResult(chosen);
  return chosen;
}

void IGraphics::OpenContextMenuAt(int index, float x, float y)
{
  OpenContextMenuFor(mControlList.Get(index), x, y);
}

void IGraphics::OpenContextMenuFor(IControl* control, float x, float y)
{
  mValueMenu.Clear();
  if (!control)
    return;
  control->FillContextMenu(mValueMenu);
  if (mValueMenu.NEntries() > 0 && HoldsControl(control))
    OpenMenuFor(*control, mValueMenu, IRECT(x, y, x, y), -1, true);
}

void IGraphics::ApplyTextEntryResult(const char* text)
{
  IControl* target = mEntryTarget;
  if (!target)
    return;
  const int valIdx = mEntryValueIndex;
  mEntryTarget = nullptr;
  if (!text)
    text = "";
  const IParam* param = valIdx < 0 ? nullptr : target->LinkedParam(valIdx);
  if (!param)
  {
    target->OnTextEntryDone(text, valIdx);
    return;
  }
  // The text's value, snapped to the step (halves away from zero) and clamped; then its position.
  target->ApplyUserValue(param->ToNormalized(param->ParseValueText(text)), valIdx);
}

void IGraphics::ApplyMenuResult(IPopupMenu* chosen)
{
  IControl* target = mMenuTarget;
  if (!target)
    return;
  const int valIdx = mMenuValueIndex;
  const bool isContext = mMenuIsContext;
  mMenuTarget = nullptr;
  // A dismissed menu gives no menu at all; a menu without a chosen entry counts as dismissed.
  const int chosenIdx = chosen ? chosen->GetChosenIndex() : -1;
  if (isContext)
    target->OnContextMenuChoice(chosenIdx);
  else
    target->OnMenuChoice(chosenIdx == -1 ? nullptr : chosen, valIdx);
  // Only the gestures its press began (a context menu's press began none). A target removed by
  // its handler had its gestures ended with it.
  EndGestures([target](const IOpenGesture& g) { return g.control == target; });
}

}  // namespace iplug::igraphics
