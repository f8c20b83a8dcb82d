#pragma once
// The instrument's slide switch: the stock slide switch (a handle that glides to the next
// position in 100 ms) whose hover shows its parameter in the plug-in's information area instead
// of the hovered look. Main thread only.

#include "IVButtonControls.h"

class Quillotron;

namespace iplug::igraphics
{

// [main-thread]
class IVSlideSwitchControl2 : public IVSlideSwitchControl
{
public:
  IVSlideSwitchControl2(const IRECT& bounds, Quillotron* plug, int paramIdx, const char* label,
                        const IVStyle& style, bool valueInButton, EDirection direction);

  // Neither passes to the base: the handle never shows its mouse-over look.
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;

  Quillotron* mPlug;  // borrowed, outlives the editor
};

}  // namespace iplug::igraphics
