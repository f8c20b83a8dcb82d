#pragma once
// The preset strip: three vector buttons "<", "Preset..." and ">" that step through the plug-in's
// preset slots or pick one from a menu of their names; the middle button's label shows the preset
// chosen through it. The control itself is mouse-transparent and draws nothing; it attaches the
// buttons beside itself. Main thread only.

#include "IPopupMenu.h"
#include "IVButtonControls.h"

namespace iplug
{
class IPluginBase;
}

namespace iplug::igraphics
{

// [main-thread]
class IVBakedPresetManagerControl2 : public IControl
{
public:
  IVBakedPresetManagerControl2(const IRECT& bounds, const IVStyle& style);

  void OnAttached() override;
  // A choice that names no entry is ignored.
  void OnMenuChoice(IPopupMenu* menu, int valIdx) override;
  void DrawSelf(IGraphics&) override {}

  IPopupMenu mPresetMenu;
  IVButtonControl* mPresetButton = nullptr;  // owned by the graphics object
  IVStyle mButtonStyle;

private:
  IPluginBase* Plugin() const;  // null when the delegate is no plug-in
  // Loads the slot and shows its name on the middle button (empty for a slot that does not exist).
  void SelectSlot(int index);
  void OpenPresetMenu();
};

}  // namespace iplug::igraphics
