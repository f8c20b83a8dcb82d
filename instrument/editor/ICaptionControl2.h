#pragma once
// The instrument's caption: the stock caption (its parameter's display text and unit, a
// drop-down mark for enumerations, a value prompt on click) that also reports its parameter to
// the plug-in's information area while the mouse is over it. Main thread only.

#include "ITextControls.h"

class Quillotron;

namespace iplug::igraphics
{

// [main-thread]
class ICaptionControl2 : public ICaptionControl
{
public:
  ICaptionControl2(const IRECT& bounds, int paramIdx, const IText& style, const IColor& background,
                   Quillotron* plug);

  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;

  Quillotron* mPlug;  // borrowed, outlives the editor
};

}  // namespace iplug::igraphics
