/*
 * Routes three buttons and a popup menu into one preset change. OnAttached creates the buttons,
 * whose actions either work out a neighbouring slot or open the menu, and a menu choice comes back
 * through OnMenuChoice. All paths end in SelectSlot, which loads the preset and then relabels the
 * middle button.
 */
#include "IVBakedPresetManagerControl2.h"

#include "IGraphics.h"
#include "IPluginBase.h"

namespace iplug::igraphics
{

IVBakedPresetManagerControl2::IVBakedPresetManagerControl2(const IRECT& bounds,
                                                           const IVStyle& style)
    : IControl(bounds, -1), mPresetMenu(""), mButtonStyle(style)
{
  mMouseTransparent = true;
}

IPluginBase* IVBakedPresetManagerControl2::Plugin() const
{
  return dynamic_cast<IPluginBase*>(GetDelegate());
}

void IVBakedPresetManagerControl2::OnAttached()
{
  IGraphics* ui = GetUI();
  const IRECT& b = mBounds;
  // Each button's action runs when its 100 ms press ripple ends.
  auto add = [&](const IRECT& r, const char* label, IActionFunction onEnd)
  {
    auto* button =
        new IVButtonControl(r, RippleClickAction, label, mButtonStyle, true, true, kShapeRect);
    button->mOnAnimationEnd = std::move(onEnd);
    ui->AddControl(button);
    return button;
  };
  add(IRECT(b.L, b.T, b.L + 30.f, b.B), "<",
      [this](IControl*)
      {
        if (IPluginBase* plug = Plugin())
        {
          const int c = plug->mActivePreset;
          // Wraps backwards, also when no preset is active: with 32 slots, both 0 and -1 lead to
          // 31.
          SelectSlot(c <= 0 ? plug->NPresets() - 1 : c - 1);
        }
      });
  add(IRECT(b.R - 30.f, b.T, b.R, b.B), ">",
      [this](IControl*)
      {
        if (IPluginBase* plug = Plugin())
        {
          const int c = plug->mActivePreset;
          // Wraps forwards: with 32 slots, 31 leads to 0.
          SelectSlot(c + 1 >= plug->NPresets() ? 0 : c + 1);
        }
      });
  mPresetButton = add(IRECT(b.L + 30.f, b.T, b.R - 30.f, b.B), "Preset...",
                      [this](IControl*) { OpenPresetMenu(); });
}

void IVBakedPresetManagerControl2::OpenPresetMenu()
{
  IPluginBase* plug = Plugin();
  IGraphics* ui = GetUI();
  if (!plug || !ui || !mPresetButton)
    return;
  mPresetMenu.Clear();
  // Entries are appended in slot order, so the chosen index can be used as the slot number without
  // a lookup.
  for (int i = 0; i < plug->NPresets(); ++i)
    mPresetMenu.AddItem(plug->PresetNameAt(i), IPopupMenu::kAppend,
                        i == plug->mActivePreset ? IPopupMenuEntry::kChecked : 0);
  ui->OpenPopupMenu(*this, mPresetMenu, mPresetButton->mBounds, 0);
}

void IVBakedPresetManagerControl2::OnMenuChoice(IPopupMenu* menu, int)
{
  if (!menu)
    return;
  const int chosen = menu->GetChosenIndex();
  if (chosen < 0 || chosen >= menu->NEntries() || !menu->GetEntry(chosen))
    return;
  SelectSlot(chosen);
}

void IVBakedPresetManagerControl2::SelectSlot(int index)
{
  IPluginBase* plug = Plugin();
  if (!plug)
    return;
  plug->SelectPreset(index);
  if (mPresetButton)
  {
    // The name goes through "%s" so that a percent sign in it is shown as text and not read as a
    // format.
    mPresetButton->mLabelText.SetPrintf(32, "%s", plug->PresetNameAt(index));
    mPresetButton->MarkDirty(false, -1);
  }
}

}  // namespace iplug::igraphics
