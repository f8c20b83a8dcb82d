#pragma once
// What the vector knob and the vector slider share on top of their drag base: a label, a widget and
// a value box showing the bound parameter's text with its unit. When the value is editable a click
// in the box opens the value entry instead of starting a drag. Everything runs on the main thread.

#include <utility>

#include "IControl.h"
#include "IGraphics.h"
#include "IPlugParameter.h"
#include "IVectorBase.h"

namespace iplug::igraphics
{

// [main-thread] The value box and commit of a vector drag control over DragBase.
template <class DragBase>
class IVValueControl : public DragBase, public IVectorBase
{
public:
  // baseArgs go to the drag base (bounds, parameter or action, direction, gearing, ...).
  template <class... BaseArgs>
  IVValueControl(const char* label, const IVStyle& style, bool valueIsEditable, bool valueInWidget,
                 float trackSize, BaseArgs&&... baseArgs)
      : DragBase(std::forward<BaseArgs>(baseArgs)...), IVectorBase(style, false, valueInWidget)
  {
    mShapeKind = kShapeEllipse;
    mTrackThickness = trackSize;
    this->mNoValuePrompt = !valueIsEditable;
    this->mTextStyle = style.valueStyle;
    this->mConcealPointer = style.hideCursorOnDrag;
    mOwnerControl = this;
    mLabelText.Set(label ? label : "");
  }

  // The action runs once more at the end of a drag.
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override
  {
    DragBase::OnMouseReleased(x, y, mod);
    this->MarkDirty(true, -1);
  }
  void OnMouseDoubleClicked(float x, float y, const IMouseMod&) override
  {
    this->ResetToDefault(this->ValueIndexAt(x, y));
  }
  void OnMouseHover(float x, float y, const IMouseMod& mod) override
  {
    if (mVStyle.valueVisible && !this->mNoValuePrompt)
      mValueBoxHovered = mValueRect.Contains(x, y);
    DragBase::OnMouseHover(x, y, mod);
    this->MarkDirty(false, -1);
  }
  void OnMouseExited() override
  {
    mValueBoxHovered = false;
    DragBase::OnMouseExited();
  }
  // The value text, measured by the first layout, and the parameter's name for a missing label.
  void OnPrepare() override
  {
    if (const IParam* param = this->LinkedParam(0))
    {
      if (mLabelText.GetLength() == 0)
        mLabelText.Set(param->NameString());
      param->WriteValueTextWithLabel(mValueText);
    }
  }
  void DrawSelf(IGraphics& g) override
  {
    DrawBackdrop(g, this->mBounds);
    DrawLabelText(g);
    DrawBody(g);
    DrawValueText(g, mValueBoxHovered);
  }
  // The widget, and the value box when a value can be typed there.
  bool HitTest(float x, float y) const override
  {
    return (!this->mNoValuePrompt && mValueRect.Contains(x, y)) || mWidgetRect.Contains(x, y);
  }
  // The base commit for all values, then the value text of the bound parameter.
  void MarkDirty(bool triggerAction, int = -1) override
  {
    IGraphics* g = this->GetUI();
    DragBase::MarkDirty(triggerAction, -1);
    // The action may have removed (deleted) this control.
    if (g && !g->HoldsControl(this))
      return;
    if (const IParam* param = this->LinkedParam(0))
      param->WriteValueTextWithLabel(mValueText);
  }

  bool mValueBoxHovered = false;

protected:
  // [main-thread] A press in the box of an editable value opens the entry there (nothing for an
  // unbound value); true when the press belonged to the box. A box that cannot be typed into
  // leaves the press to the drag, also when it lies over the widget.
  bool PressValueBox(float x, float y)
  {
    if (!mVStyle.valueVisible || this->mNoValuePrompt || !mValueRect.Contains(x, y))
      return false;
    this->PromptForValue(mValueRect, 0);
    return true;
  }
};

}  // namespace iplug::igraphics
