/*
 * Passes hover and mouse exit to the plug-in's information area, using the switch's own linked
 * parameter. Both handlers call through mPlug directly, so the constructor must be given a live
 * plug-in.
 */
#include "IVSlideSwitchControl2.h"

#include "Quillotron.h"

namespace iplug::igraphics
{

IVSlideSwitchControl2::IVSlideSwitchControl2(const IRECT& bounds, Quillotron* plug, int paramIdx,
                                             const char* label, const IVStyle& style,
                                             bool valueInButton, EDirection direction)
    : IVSlideSwitchControl(bounds, paramIdx, label, style, valueInButton, direction), mPlug(plug)
{
}

void IVSlideSwitchControl2::OnMouseHover(float, float, const IMouseMod&)
{
  mPlug->ShowParamInfo(LinkedParamIdx(0));
}

void IVSlideSwitchControl2::OnMouseExited() { mPlug->HideParamInfo(); }

}  // namespace iplug::igraphics
