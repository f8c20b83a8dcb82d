#include "ICaptionControl2.h"

#include "Quillotron.h"

namespace iplug::igraphics
{

ICaptionControl2::ICaptionControl2(const IRECT& bounds, int paramIdx, const IText& style,
                                   const IColor& background, Quillotron* plug)
    : ICaptionControl(bounds, paramIdx, style, background, true), mPlug(plug)
{
}

// The mark keeps its plain look: the hover flag of the stock caption is never set.
void ICaptionControl2::OnMouseHover(float, float, const IMouseMod&)
{
  mPlug->ShowParamInfo(LinkedParamIdx(0));
}

void ICaptionControl2::OnMouseExited() { mPlug->HideParamInfo(); }

}  // namespace iplug::igraphics
